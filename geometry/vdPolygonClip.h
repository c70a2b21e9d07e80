// Boolean operations on areas: contour groups go into clipper polygons (closed contours flattened at a
// tolerance), the clipper combines them, and the result comes back as contours of lines, whose curves
// vdSpanEndTable restores.
#pragma once
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/gpcPolygon.h"

class vdContour;
class vdContourGroup;

// Flattens the contour at tol into points (a scratch array the caller may reuse) and adds it to the
// polygon as an outline. A contour too small to enclose anything (fewer than three distinct points)
// adds nothing and answers true; false when the flattening fails or gives a point that is not finite.
bool vdContourToPolygon(const vdContour* contour, gpcPolygon& polygon, std::vector<gePoint2>& points, double tol);
// Every closed contour of the group, in order; open ones are left out. Null for a null or empty group
// or when a contour cannot be added. Owned by the caller.
gpcPolygon* vdContourGroupToPolygon(const vdContourGroup* group, double tol);
// A new owning group of closed line contours (z 0, id -1, tolerance tol), one per polygon contour;
// holes come back as ordinary closed contours. Null when nothing comes back.
vdContourGroup* vdPolygonToContourGroup(const gpcPolygon* polygon, double tol);

// The whole boolean operation: subject op clip, with the curves of both inputs restored in the result
// when restoreCurves is set. Null when the result is empty or the clipper refuses the input; the input
// groups are left as they are.
vdContourGroup* vdClipContourGroups(gpcOp op, const vdContourGroup* subject, const vdContourGroup* clip, double tol,
                                    bool restoreCurves);
