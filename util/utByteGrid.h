// A rectangle of bytes with a flood fill, laid out like utFloatGrid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class utByteGrid {
public:
    // width x height bytes, all 0 (no bytes when either is 0 or less).
    utByteGrid(int width, int height);

    void Clear();
    // Gives new value to the 4-connected region of cells holding the value at (x, y). Nothing
    // when (x, y) lies outside or already holds the new value.
    void FloodFill(int x, int y, uint8_t value);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint8_t* GetBytes() { return m_bytes.data(); }
    const uint8_t* GetBytes() const { return m_bytes.data(); }
    uint8_t& At(int x, int y) { return m_bytes[static_cast<size_t>(y) * m_width + x]; }
    uint8_t At(int x, int y) const { return m_bytes[static_cast<size_t>(y) * m_width + x]; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_bytes;
};
