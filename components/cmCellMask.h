// A one-bit-per-cell mask over a model's grid, laid out as a monochrome bitmap record: rows of
// bytes, the leftmost cell in the high bit, each row padded to an even number of bytes. Contours
// are filled into it (RasteriseContoursToMask) to say which cells an operation touches.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct cmCellMask {
    // Zeroed mask of columns x rows cells; a non-positive size gives a mask without bits.
    cmCellMask(int columns, int rows);

    bool GetBit(int column, int row) const;
    void SetBit(int column, int row);
    bool HasData() const { return !bits.empty(); }

    // The bitmap record's fields: kind 0, width, height, bytes per row, one plane, one bit per
    // pixel, then the owned bits that the record's pointer names.
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 1;
    std::vector<uint8_t> bits;
};
