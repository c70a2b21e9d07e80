// An 8-bit indexed image: one block of width x height bytes with a pointer to each row, and a
// palette of 256 BGRA entries. The outline tracer walks it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class imgIndexedImage {
public:
    // The palette starts as a grey ramp, the first paletteCount entries then come from palette
    // (four bytes each). A non-positive size or more than 256 entries gives an image without pixels.
    imgIndexedImage(int width, int height, const uint8_t* palette = nullptr, int paletteCount = 0);
    virtual ~imgIndexedImage() = default;
    imgIndexedImage(const imgIndexedImage&) = delete;
    imgIndexedImage& operator=(const imgIndexedImage&) = delete;

    bool HasPixels() const { return !m_rows.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint8_t* Row(int row) { return m_rows[static_cast<size_t>(row)]; }
    const uint8_t* Row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    uint8_t GetPixel(int x, int y) const { return m_rows[static_cast<size_t>(y)][x]; }
    void SetPixel(int x, int y, uint8_t value) { m_rows[static_cast<size_t>(y)][x] = value; }
    const uint8_t* GetPaletteEntry(int index) const { return &m_palette[static_cast<size_t>(index) * 4]; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t*> m_rows;
    uint8_t m_palette[256 * 4] = {};
};
