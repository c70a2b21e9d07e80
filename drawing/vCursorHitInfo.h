// What a hit test found: the kind of hit, the object hit (a group passing on a member's hit puts
// itself here), the point hit and its squared distance from the cursor. Subclasses add what the
// kind of object needs.
#pragma once
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class geMatrix3;
class vcCadObject;
class vdContour;

class vCursorHitInfo : public CObject {
    DECLARE_SERIAL(vCursorHitInfo)
public:
    enum Kind { none = 0, node = 1, outline = 2 };

    vCursorHitInfo() = default;
    vCursorHitInfo(int kind, vcCadObject* object, const gePoint2& hitPoint, const gePoint2& cursor);

    virtual void ForgetObject() { object = nullptr; }
    // The contour and the index of the span hit, with the matrix that places the contour in the
    // drawing (none: it lies there as it is); false for a hit on no contour's span.
    virtual bool GetHitSpan(const vdContour*& /*contour*/, int& /*spanIndex*/, const geMatrix3*& /*placement*/) const
    {
        return false;
    }

    int kind = none;
    vcCadObject* object = nullptr;
    gePoint2 hitPoint;
    double distanceSquared = 0.0;
};
