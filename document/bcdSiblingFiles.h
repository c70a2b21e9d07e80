// The sibling products' files (single 3D model files ".b3m", 3D design files ".b3d",
// photo-carving files ".qlt") and other projects' models as components: their readers into the
// job (bcdSiblingFiles, bcdSiblingFilesReaders.cpp), and the rules they share (here and in
// bcdSiblingFiles.cpp): which reader a path goes to, the names their toolpaths get, whether a
// file's material fits the job, the scrambling of packed reliefs and the grey pictures a relief is
// shown by.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BramlexCadDoc;
class CArchive;
class cmMeshModel;
class cmModelNode;
class mcMaterialBlock;
class utImage;
class vcCadToolpathOutline;
struct gePoint2;
struct vcPixel;

// Reads the files into the document it is given: their toolpaths become imported toolpaths of the
// job (named by bcdImportedToolpathName, in the job's units), the outline of their relief (or, for
// a photo-carving file, its picture) a toolpath outline object on the active layer. Messages 283,
// 284 and 289 are the readers' only reports; every other failure adds nothing and says nothing.
class bcdSiblingFiles {
public:
    explicit bcdSiblingFiles(BramlexCadDoc& doc) : m_doc(doc) {}

    // The reader of the path's extension, whatever its case; false for any other file. dropPoint
    // (a pixel of the view, may be null) centres a single 3D model file's relief outline there,
    // with its toolpaths.
    bool Import(const std::wstring& path, const vcPixel* dropPoint);
    bool ReadModelFile(const std::wstring& path, const vcPixel* dropPoint);
    bool ReadDesignFile(const std::wstring& path);
    bool ReadPhotoCarvingFile(const std::wstring& path);
    // The composite model of a project file, cropped to its cells with heights, as a model node of
    // that name; none (each failure reported once, load codes 1, 2, 102, 203, 501 to 504, 2002,
    // 2003) without a model manager or when nothing loads. An empty model gives none quietly.
    std::unique_ptr<cmModelNode> ReadComponentModel(const std::wstring& path, const std::wstring& name);
    // Reads only the head of a "DocumentData" stream: its version (out) and reserved fields.
    static void IsValidForLoadingComponent(CArchive& ar, int32_t& version);

private:
    BramlexCadDoc& m_doc;
};

enum class bcdSiblingKind { None, ModelFile, DesignFile, PhotoCarvingFile };

// By the path's extension alone, whatever its case: ".b3m", ".b3d", ".qlt"; None for any other
// (a folder named "x.qlt" does not make its files photo-carving files).
bcdSiblingKind bcdSiblingKindOf(const std::wstring& path);

// The name of a toolpath taken from a sibling file: the file's name without folder and extension,
// cut to 12 characters, " - " and the first character of the toolpath's name; when a toolpath of
// that name exists (isUsed answers, without regard to case), " - 0", " - 1", ... is added, as far
// as it takes to find a free name. "Error" without a path or a toolpath name.
std::wstring bcdImportedToolpathName(const std::wstring& path, const std::wstring& toolpathName,
                                     const std::function<bool(const std::wstring&)>& isUsed);

// Whether the toolpaths of a file made for the file's block can be cut in the job's: the Z zero
// must lie alike, and with Z zero on the table the thicknesses (in the job's units) must agree to
// within 0.001.
enum class bcdMaterialFit { Fits, ZOriginDiffers, ThicknessDiffers };
bcdMaterialFit bcdCompareSiblingMaterial(const mcMaterialBlock& file, const mcMaterialBlock& job);

// The sibling products scramble a packed relief with a one-byte key that nothing records. A zlib
// block begins with 0x78 and a second byte that makes the first two a multiple of 31, so the key
// is the one that turns the first byte into 0x78, provided the second then passes that check.
// Unscrambles the bytes in place and answers true; false (bytes unchanged) when no key fits.
bool bcdUnscrambleRelief(std::vector<uint8_t>& bytes);

// The relief of a single 3D model file: columns x rows cells over width x height from its packed
// bytes (scrambled: first unscrambled), a zlib block that must inflate to exactly 8 + 2 x columns
// x rows bytes, a float base, a float range and one 16-bit value per cell, row after row: 0 no
// height, v the base + range x (v - 1) / 65000. The grid is allocated only once the bytes can fill
// it, and inflating stops at its size. None for counts out of range or bytes that do not decode.
std::unique_ptr<cmMeshModel> bcdDecodeSiblingRelief(int columns, int rows, float width, float height, bool scrambled,
                                                    std::vector<uint8_t> bytes);

// The picture shown in place of an outline's contours over width x height from corner; the picture
// is freed when the outline refuses it (none, an unset corner, an empty size).
void bcdGiveOutlinePicture(vcCadToolpathOutline& outline, std::unique_ptr<utImage> picture, const gePoint2& corner,
                           double width, double height, bool usePicture);

// The grey picture a relief is shown by, one pixel per cell: its heights from the darkest grey up
// (a relief of one height all the darkest), pure green (the transparent colour) where a cell has no
// height. None for a model without a grid or a picture that cannot be made.
std::unique_ptr<utImage> bcdReliefPicture(cmMeshModel& model);
// Whether the picture has a pixel for each of the model's cells.
bool bcdPictureFitsRelief(const utImage& picture, const cmMeshModel& model);
// Turns a picture of the model's size grey by its brightness, and pure green where the model has
// no height.
void bcdMaskPictureByRelief(utImage& picture, const cmMeshModel& model);
