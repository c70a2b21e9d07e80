// Boolean operations on two contour groups through the polygon clipper, numbered the way the raster
// code numbers them: 0 union, 1 difference (subject minus clip), 2 intersection, 3 exclusive or.
#pragma once

class vdContourGroup;

enum vrBooleanOp { vrUnion = 0, vrDifference = 1, vrIntersection = 2, vrXor = 3 };

// A new owning group of closed line contours (outlines and holes alike, at the tolerance), or none
// when either group is missing or empty, the tolerance is 0 or less, the operation is unknown, a
// conversion or the clipper fails, or nothing comes out. The input groups are not changed.
vdContourGroup* vrContourGroupBoolean(const vdContourGroup* subject, const vdContourGroup* clip, int operation,
                                      double tolerance);
