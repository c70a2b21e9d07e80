// A raster picture on the drawing (a scan to trace over, or the shaded picture of a component): an
// 8-bit palette picture placed by a rectangular frame, drawn beneath the vectors in a lightened
// (faded) palette and in its own colours while selected. Selection swaps palettes, never pixels.
// The picture is stored LZMA-packed inside the job.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/vcCadObject.h"
#include "drawing/vcCanvas.h"
#include "util/utImage.h"

class cmMeshModel;
class vcCadContour;
class vcSelectionList;
class vcCadBitmap;
class vcViewHost;

// The bitmap properties dialog over the job that holds the bitmap, installed by the forms; without
// one ShowProperties does nothing.
using vcBitmapPropertiesDialog = void (*)(vcViewHost& drawing, vcCadBitmap& bitmap);
vcBitmapPropertiesDialog vcSetBitmapPropertiesDialog(vcBitmapPropertiesDialog dialog);

class vcCadBitmap : public vcCadObject {
    DECLARE_SERIAL(vcCadBitmap)
public:
    static constexpr int DefaultFadeLevel = 120;
    // Colour bytes at or above this stay as they are when faded; the rest rise towards it.
    static constexpr int FadeCeiling = 230;

    // The packer the picture is stored with (the tests put a failing one in its place).
    using Compressor = int (*)(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t& destSize,
                               uint8_t properties[5]);
    static Compressor SetCompressor(Compressor compressor);

    vcCadBitmap();
    // Takes the image, also when it is refused; the file name is kept when given.
    vcCadBitmap(utImage* image, const gePoint2& corner, double width, double height, const std::wstring& fileName);
    ~vcCadBitmap() override;

    // Replaces picture and frame: false, and no picture, for a missing image, an unset corner, a
    // size of 0 or less, or a picture that cannot be brought to 8 bits.
    bool SetImage(utImage* image, const gePoint2& corner, double width, double height);
    // Clamped to 0..255; applies the faded palette. Nothing without a picture.
    void SetFadeLevel(int level);
    int GetFadeLevel() const { return m_fadeLevel; }
    int GetPixelWidth() const { return m_picture ? m_picture->GetWidth() : 0; }
    int GetPixelHeight() const { return m_picture ? m_picture->GetHeight() : 0; }
    // Redraws the model's heights into the picture, one pixel a cell (the model's first row at
    // the picture's bottom): index 0 where there is no height, firstIndex to lastIndex over the
    // height range, the palette the colour shaded by index on the transparent pure green (see
    // cmMeshModel::MakeHeightImage). False, the picture untouched, without a picture or a model,
    // or when the model's columns and rows are not the picture's width and height.
    bool CopyToMeshModel(cmMeshModel* model, int firstIndex, int lastIndex, uint32_t colour);
    // Brings the applied palette in line with the selection; false when selected without a document.
    bool UpdateDisplayPalette(vcCadView* view);
    // The client rectangle of the frame's bounds (mapped by the matrix when given).
    bool GetPixelRect(vcCadView* view, int& left, int& top, int& width, int& height,
                      const geMatrix3* matrix = nullptr) const;

    utImage* GetImage() const { return m_picture.get(); }
    vcCadContour* GetFrame() const { return m_frame.get(); }
    int GetPaletteState() const { return m_paletteState; }
    void SetPaletteState(int state) { m_paletteState = state; }
    const std::array<uint8_t, 1024>& GetTruePalette() const { return m_truePalette; }
    const std::wstring& GetFileName() const { return m_fileName; }
    bool GetOutlineWhenSelected() const { return m_outlineWhenSelected; }
    void SetOutlineWhenSelected(bool on) { m_outlineWhenSelected = on; }
    // Deletes picture and frame.
    void DeletePicture();

    // Version 5.
    void Serialize(CArchive& ar) override;
    bool SupportsOperation(uint32_t mask) const override;
    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    bool HasProperties() const override { return true; }
    void ShowProperties(vcViewHost& drawing) override;
    void BeginDrag(vcCadView* view) override;
    void EndDrag(vcCadView* view) override;
    bool IsBitmapObject() const override { return true; }
    void RecomputeBounds() override;

protected:
    void ApplyPalette(const uint8_t* bgra);

    std::unique_ptr<utImage> m_picture;
    std::unique_ptr<vcCadContour> m_frame;
    uint8_t m_creationMark = 1;
    bool m_outlineWhenSelected = true;
    int32_t m_paletteState = 0;
    int32_t m_fadeLevel = DefaultFadeLevel;
    std::array<uint8_t, 1024> m_truePalette{};
    std::wstring m_fileName;
    std::unique_ptr<utImage> m_rotated;
    double m_dragScaleX = 1.0;
    double m_dragScaleY = 1.0;
    int m_dragCentreX = 0;
    int m_dragCentreY = 0;
};

// The frame of a picture: the closed rectangle from corner over width and height; null when it
// cannot be made. Shared with the toolpath outline.
vcCadContour* vcMakePictureFrame(const gePoint2& corner, double width, double height);
// The pixel of a picture under a world point inside the frame's bounds (rows from the bottom);
// false outside the picture or on a transparent pixel.
bool vcPictureHit(const utImage& picture, const geBox2& frame, const gePoint2& point);
// The client rectangle of a frame's bounds (left, top, width and height), mapped by the matrix
// when given.
bool vcFramePixelRect(vcCadView* view, const vcCadContour* frame, const geMatrix3* matrix, int& left, int& top,
                      int& width, int& height);
// What a selected picture shows: 2 while the select tool is active in a mode other than 0, else 1;
// 0 without a document.
int vcSelectedPictureState(vcCadView* view);
// The picture when the selection is exactly one (a component's preview is no picture); else none.
vcCadBitmap* vcSelectedPicture(const vcSelectionList* selection);
