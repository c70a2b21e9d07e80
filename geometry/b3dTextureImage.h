// A 24-bit colour image stretched over a target grid: the simulation paints one texel per height
// cell into one, the relief shows it, and the component models keep their colour images in it.
//
// The pixels are kept as a device-independent bitmap block (the 40-byte information header, then
// the rows bottom-up, blue, green, red, each row padded to a multiple of 4 bytes), the form the
// archive stores, so a texture read and written again is byte-identical. Pixel rows are counted
// from the bottom as the block holds them. Colours are 0x00BBGGRR (red in the low byte).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CObject.h"

class b3dTextureImage : public CObject {
    DECLARE_SERIAL(b3dTextureImage)
public:
    static constexpr int HeaderSize = 40;

    // No image.
    b3dTextureImage() = default;
    // A black image of that size (when both are above 0) stretched over a grid of the same size.
    b3dTextureImage(int width, int height);
    // The picture file, when both are given and it loads; else no image.
    b3dTextureImage(const std::wstring& path, const std::wstring& name);

    // The grid the image is stretched over. With an image the scale becomes the smaller of image
    // height / target height and image width / target width (1 for a target without area).
    void SetTargetSize(int width, int height);

    // The colour at a target position, the image repeating with a period of its width - 1 and
    // height - 1 pixels (at least 1).
    uint32_t GetColourAt(double x, double y) const;
    // The colour at a target position without wrapping; black outside the image.
    uint32_t GetPixel(double x, double y) const;
    // Writes at a target position; nothing outside the image.
    void SetPixel(double x, double y, uint32_t colour);
    void FillWithColour(uint32_t colour);
    // For every pixel (j, i) of the other image: this texture's GetColourAt(j, i) into the other's
    // pixel (j, i) x its scale. False when either has no image.
    bool CopyColoursTo(b3dTextureImage& other) const;

    // False when the file does not exist or is no picture; else the image is replaced, the path
    // kept and the target size applied again.
    bool LoadImageFile(const std::wstring& path);
    // False for an empty path; true without reloading for the current path (any case).
    bool SetImageFile(const std::wstring& path);

    void Serialize(CArchive& ar) override;

    bool HasImage() const { return m_width > 0; }
    int GetImageWidth() const { return m_width; }
    int GetImageHeight() const { return m_height; }
    // An image pixel by column and row (row 0 at the bottom); black outside.
    uint32_t GetImagePixel(int column, int row) const;
    void SetImagePixel(int column, int row, uint32_t colour);
    // The whole bitmap block (empty without an image).
    const std::vector<uint8_t>& GetBitmapBlock() const { return m_block; }

    const std::wstring& GetPath() const { return m_path; }
    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    int GetLastColumn() const { return m_lastColumn; }
    int GetLastRow() const { return m_lastRow; }
    int GetTargetWidth() const { return m_targetWidth; }
    int GetTargetHeight() const { return m_targetHeight; }
    float GetScale() const { return m_scale; }

    // Bytes per stored row of a 24-bit image of that width.
    static int64_t RowBytes(int64_t width) { return (width * 3 + 3) / 4 * 4; }

private:
    bool CreateImage(int width, int height);
    void DropImage();
    bool LoadRgbFile(const std::wstring& path);
    size_t PixelOffset(int column, int row) const;

    std::wstring m_path;
    std::wstring m_name;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_block;
    int32_t m_lastColumn = -1;
    int32_t m_lastRow = -1;
    int32_t m_targetWidth = -1;
    int32_t m_targetHeight = -1;
    float m_scale = 1.0f;
};
