#include "components/cmCellMask.h"

cmCellMask::cmCellMask(int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return;
    width = columns;
    height = rows;
    bytesPerRow = ((columns + 7) / 8 + 1) & ~1;
    bits.assign(static_cast<size_t>(bytesPerRow) * static_cast<size_t>(rows), 0);
}

bool cmCellMask::GetBit(int column, int row) const
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return false;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(column / 8);
    return (bits[at] & (0x80 >> (column % 8))) != 0;
}

void cmCellMask::SetBit(int column, int row)
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(column / 8);
    bits[at] = static_cast<uint8_t>(bits[at] | (0x80 >> (column % 8)));
}
