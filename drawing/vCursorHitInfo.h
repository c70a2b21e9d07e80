// What a hit test found: the kind of hit, the object hit (a group passing on a member's hit puts
// itself here), the point hit and its squared distance from the cursor. Subclasses add what the
// kind of object needs.
#pragma once
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadObject;

class vCursorHitInfo : public CObject {
    DECLARE_SERIAL(vCursorHitInfo)
public:
    enum Kind { none = 0, node = 1, outline = 2 };

    vCursorHitInfo() = default;
    vCursorHitInfo(int kind, vcCadObject* object, const gePoint2& hitPoint, const gePoint2& cursor);

    virtual void ForgetObject() { object = nullptr; }

    int kind = none;
    vcCadObject* object = nullptr;
    gePoint2 hitPoint;
    double distanceSquared = 0.0;
};
