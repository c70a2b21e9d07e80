// A one-bit-per-cell mask over a model's grid, laid out as a monochrome bitmap record: rows of
// bytes, the leftmost cell in the high bit, each row padded to an even number of bytes. Contours
// are filled into it (RasteriseContoursToMask) to say which cells an operation touches.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cmMeshModel;
class geBox2;
class utProgressBar;
class vdContour;
class vdContourGroup;

struct cmCellMask {
    // Zeroed mask of columns x rows cells; a non-positive size gives a mask without bits.
    cmCellMask(int columns, int rows);

    bool GetBit(int column, int row) const;
    void SetBit(int column, int row);
    bool HasData() const { return !bits.empty(); }

    // Marks every cell whose point (its lower corner, as the grid places heights) lies on the
    // positive side of the open contour, gePoint2::Orientation > 0 against the span nearest to it;
    // cells on the contour stay clear. Near a vertex the side is taken against the mean of the two
    // spans' directions, which agrees with either span away from it; beyond the contour's ends the
    // end span's line decides. The contour is flattened at tolerance (10 x the job's default
    // tolerance in the program). Progress after each row. False when the mask's size is not the
    // model's, the contour is empty, closed or a single point, or on a cancel (bits set so far stay).
    bool MarkSideOfContour(const cmMeshModel& model, const vdContour& contour, utProgressBar* progress,
                           double tolerance);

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

// Fills the group's closed contours into the mask, which covers box (cell (0, 0) at the box's
// minimum corner). Several contours fill alternately: a cell covered an even number of times keeps
// its bit. The rule for a cell: its bit is set when its centre lies inside (odd coverage), or when
// the one-cell-wide outline drawn between the rounded corner cells of a contour passes through it.
// Bits outside the contours are left as they were. False, and the mask unchanged, when there is
// nothing to draw: no bits, an empty box, no group, or no closed contour of three points or more.
bool RasteriseContoursToMask(cmCellMask& mask, const geBox2& box, const vdContourGroup* group);
