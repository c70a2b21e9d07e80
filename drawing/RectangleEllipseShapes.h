// Builders and recognisers of the axis-parallel rectangles and ellipses that the rectangle and ellipse
// form and the drawing tools make. Rectangles come out as polylines (four lines, or four lines and four
// quarter arcs for rounded or inverted corners), ellipses as four cubic Béziers, both counter-clockwise
// and with the job's default tolerance.
#pragma once
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class vcCadContour;
class vcCadPolyline;
class vdContour;

// The bulge of a quarter circle: tan(pi / 8).
inline constexpr double reQuarterBulge = 0.41421356237309515;
// Distance of a quarter ellipse's Bézier control points from the node, as a share of the full width
// or height (half of the cubic circle constant 0.5522847498308).
inline constexpr double reEllipseKappa = 0.2761423749154;

// The rectangle with its bottom-left corner at corner; a positive radius rounds the corners, a
// negative one cuts them inward, 0 keeps them square. A radius above half the width, or one above
// half the height, gives square corners. Null when width or height is not above zero or the corner
// is unset. The caller owns the result.
vcCadPolyline* CreateRectangleObject(double width, double height, const gePoint2& corner, double cornerRadius);
// The ellipse filling the box width x height with its bottom-left corner at corner, starting at the
// top. Null under the rectangle's conditions.
vcCadContour* CreateEllipseObject(double width, double height, const gePoint2& corner);

// Anchors name a point of the shape's box: 0 top left, 1 top right, 2 bottom right, 3 bottom left,
// 4 centre.
// The bottom-left corner of a width x height box whose anchor point is at anchor; (0, 0) for an
// unknown index.
gePoint2 CornerFromAnchor(int anchorIndex, const gePoint2& anchor, double width, double height);
// The anchor point of a box; unset for an unknown index.
gePoint2 AnchorOfBox(const geBox2& box, int anchorIndex);

// Shape tests at the contour's own tolerance. They need a non-empty closed contour.
// Four straight spans with equal diagonals and a first edge along an axis.
bool IsRectangleContour(const vdContour& contour);
// Four lines along the axes, pairwise equal, and four equal arcs; radius gets the arcs' radius,
// negative for inward corners.
bool IsRoundedRectangleContour(const vdContour& contour, double* radius);
// Four Béziers forming an axis-parallel ellipse as CreateEllipseObject builds it.
bool IsEllipseContour(const vdContour& contour);
