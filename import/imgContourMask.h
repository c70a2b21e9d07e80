// Drawing closed contours into a cell mask over a model's grid, the inverse of tracing: the
// active-component operations learn from it which cells a selection of vectors covers.
#pragma once

class geBox2;
class vdContourGroup;
struct cmCellMask;

// Fills the group's closed contours into the mask, which covers box (cell (0, 0) at the box's
// minimum corner). Several contours fill alternately: a cell covered an even number of times keeps
// its bit. The rule for a cell: its bit is set when its centre lies inside (odd coverage), or when
// the one-cell-wide outline drawn between the rounded corner cells of a contour passes through it.
// Bits outside the contours are left as they were. False, and the mask unchanged, when there is
// nothing to draw: no bits, an empty box, no group, or no closed contour of three points or more.
bool RasteriseContoursToMask(cmCellMask& mask, const geBox2& box, const vdContourGroup* group);
