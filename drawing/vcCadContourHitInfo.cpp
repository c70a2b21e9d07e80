/*
 * Carries the details of a hit on a contour object, and hands out its contour and span index on
 * request.
 */
#include "drawing/vcCadContourHitInfo.h"

#include "drawing/vcCadContour.h"

IMPLEMENT_DYNAMIC(vcCadContourHitInfo, vCursorHitInfo)

vcCadContourHitInfo::vcCadContourHitInfo(int k, vcCadContour* contour, const gePoint2& hit, const gePoint2& cursor,
                                         double t, vdSpan* s, int index)
    : vCursorHitInfo(k, contour, hit, cursor), contourObject(contour), parameter(t), span(s), spanIndex(index)
{
}

void vcCadContourHitInfo::ForgetObject()
{
    vCursorHitInfo::ForgetObject();
    contourObject = nullptr;
}

bool vcCadContourHitInfo::GetHitSpan(const vdContour*& contour, int& index, const geMatrix3*& placement) const
{
    // After ForgetObject the contour comes back null although the answer is still true, so callers
    // must test it.
    contour = contourObject ? contourObject->GetContour() : nullptr;
    index = spanIndex;
    placement = nullptr;
    return true;
}
