// A hit on a contour object: a node (kind 1, parameter 0 at a span's start, 1 at the end of the last
// span) or a point of the outline (kind 2, the span parameter of the closest point), with the span.
// The contour object stays here when a group puts itself into the base's object field.
#pragma once
#include "drawing/vCursorHitInfo.h"

class vcCadContour;
class vdSpan;

class vcCadContourHitInfo : public vCursorHitInfo {
    DECLARE_DYNAMIC(vcCadContourHitInfo)
public:
    vcCadContourHitInfo(int kind, vcCadContour* contour, const gePoint2& hitPoint, const gePoint2& cursor,
                        double parameter, vdSpan* span, int spanIndex);

    void ForgetObject() override;
    bool GetHitSpan(const vdContour*& contour, int& index, const geMatrix3*& placement) const override;

    vcCadContour* contourObject = nullptr;
    double parameter = 0.0;
    vdSpan* span = nullptr;
    int spanIndex = -1;
};
