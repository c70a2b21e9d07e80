/*
 * Flattens both contour groups into clipper polygons at the tolerance, clips them and turns the
 * result back into contours. Each step that fails ends the call with null, and the unique pointers
 * free whatever was converted.
 */
#include "toolpath/vrContourGroupBoolean.h"

#include <memory>

#include "geometry/gpcPolygon.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdPolygonClip.h"

namespace {
// The clipper's own operation codes, in the order of vrBooleanOp.
constexpr gpcOp kClipperOp[] = {gpcUnion, gpcDifference, gpcIntersection, gpcXor};
}  // namespace

vdContourGroup* vrContourGroupBoolean(const vdContourGroup* subject, const vdContourGroup* clip, int operation,
                                      double tolerance)
{
    // The tolerance test is negated so that a NaN is refused too.
    if (!subject || !clip || subject->IsEmpty() || clip->IsEmpty() || !(tolerance > 0.0))
        return nullptr;
    if (operation < vrUnion || operation > vrXor)
        return nullptr;
    const std::unique_ptr<gpcPolygon> a(vdContourGroupToPolygon(subject, tolerance));
    const std::unique_ptr<gpcPolygon> b(vdContourGroupToPolygon(clip, tolerance));
    if (!a || !b)
        return nullptr;
    gpcPolygon result;
    if (!gpcPolygonClip(kClipperOp[operation], *a, *b, result))
        return nullptr;
    return vdPolygonToContourGroup(&result, tolerance);
}
