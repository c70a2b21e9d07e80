// Rules shared by the readers of the sibling products' files (single 3D model files ".b3m", 3D
// design files ".b3d", photo-carving files ".qlt"): which reader a path goes to, the names their
// toolpaths get, whether a file's material fits the job, and the scrambling of packed reliefs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cmMeshModel;
class mcMaterialBlock;
class utImage;
class vcCadToolpathOutline;
struct gePoint2;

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
