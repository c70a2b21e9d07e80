// A point mapping of artwork: a point given by its relative position (u, v) in the artwork's box is
// mapped into some shape. The envelope distorter is the program's one non-linear mapper.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

class CObject;

class vdMapper {
public:
    virtual ~vdMapper() = default;
    virtual gePoint3 MapPoint(const gePoint3& p) const = 0;
    virtual gePoint2 MapXY(double u, double v) const = 0;
    virtual bool IsNonLinear() const { return false; }
    // The stored object behind the mapping, when there is one.
    virtual CObject* GetOwnerObject() { return nullptr; }
};
