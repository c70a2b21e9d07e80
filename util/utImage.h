// A raster picture as the drawing objects keep it: 8 bits per pixel with a palette of up to 256
// colours, or 24-bit colour. Rows are counted from the bottom, as a BMP file holds them. A picture
// may name a transparent palette index (8-bit) or, with an index of 0 or more, a transparent colour
// (24-bit). It reads and writes BMP files of its own making byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class utImage {
public:
    // The largest picture kept: 256 MB of pixels.
    static constexpr size_t MaxPixelBytes = size_t{256} << 20;

    utImage() = default;

    // A black picture of that size; 8-bit pictures get a palette of 256 black entries. False, and
    // no picture, for another depth or a size outside 1..65535 or beyond MaxPixelBytes.
    bool Create(int width, int height, int bitsPerPixel);
    void Clear() { *this = utImage(); }

    bool IsValid() const { return m_width > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBpp() const { return m_bpp; }

    // The palette: four bytes per entry in the order blue, green, red, reserved.
    int GetPaletteSize() const { return static_cast<int>(m_palette.size() / 4); }
    const std::vector<uint8_t>& GetPalette() const { return m_palette; }
    // Takes count entries (at most 256) from bgra; 8-bit pictures only.
    bool SetPalette(const uint8_t* bgra, int count);
    // An entry as 0x00BBGGRR; black outside the palette.
    uint32_t GetPaletteColour(int index) const;
    void SetPaletteColour(int index, uint32_t colour);

    // Pixels by column and row (row 0 at the bottom); nothing or 0 outside the picture.
    uint8_t GetPixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, uint8_t index);
    // The colour shown at the pixel as 0x00BBGGRR.
    uint32_t GetPixelColour(int x, int y) const;
    // 24-bit pictures only.
    void SetPixelColour(int x, int y, uint32_t colour);
    // The bytes of one row: one per pixel, or blue, green, red per pixel.
    const uint8_t* GetRow(int y) const { return m_pixels.data() + static_cast<size_t>(y) * RowSize(); }
    uint8_t* GetRow(int y) { return m_pixels.data() + static_cast<size_t>(y) * RowSize(); }

    int GetTransparentIndex() const { return m_transparentIndex; }
    void SetTransparentIndex(int index) { m_transparentIndex = index < 0 ? -1 : index; }
    uint32_t GetTransparentColour() const { return m_transparentColour; }
    void SetTransparentColour(uint32_t colour) { m_transparentColour = colour & 0xFFFFFF; }
    bool IsTransparent(int x, int y) const;

    // Swaps the pixels of each row (left to right), or of each column (top to bottom).
    void MirrorColumns();
    void MirrorRows();
    // A quarter turn to the left (anticlockwise) or right.
    bool RotateLeft() { return QuarterTurn(true); }
    bool RotateRight() { return QuarterTurn(false); }
    // The picture turned anticlockwise by the angle in degrees into a picture holding all of it;
    // uncovered pixels are transparent (index 0 or black without a transparent index of its own).
    bool Rotate(double degrees, utImage& out) const;

    // Maps a 24-bit picture onto the palette (at most 256 entries, blue, green, red, reserved)
    // with Floyd-Steinberg error diffusion, making it an 8-bit picture. False for other pictures.
    bool ReduceToPalette(const std::vector<uint8_t>& bgra);

    // The picture as a BMP file (8-bit pictures with their palette); false without a picture.
    bool EncodeBmp(std::vector<uint8_t>& out) const;
    // Reads an uncompressed BMP file of 1, 4, 8, 24 or 32 bits (pictures of 8 bits or fewer become
    // 8-bit, 32-bit ones 24-bit). False, the picture unchanged, when the file's header disagrees
    // with its length or its fields.
    bool DecodeBmp(const uint8_t* data, size_t size);

    bool operator==(const utImage&) const = default;

private:
    bool QuarterTurn(bool left);
    size_t RowSize() const { return static_cast<size_t>(m_width) * (m_bpp / 8); }

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::vector<uint8_t> m_palette;
    std::vector<uint8_t> m_pixels;
    int m_transparentIndex = -1;
    uint32_t m_transparentColour = 0;
    int32_t m_xPelsPerMeter = 0;
    int32_t m_yPelsPerMeter = 0;
};
