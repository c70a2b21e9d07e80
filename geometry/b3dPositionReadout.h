// Where the 3D view's hover read-out goes: the main frame's status bar. The scene writes to it
// while the pointer moves over a surface and clears it elsewhere.
#pragma once
#include "geometry/gePoint3.h"

class b3dPositionReadout {
public:
    virtual ~b3dPositionReadout() = default;
    // show false clears the read-out; xyOnly leaves Z out (a point off the surfaces).
    virtual void Set3dPositionText(bool show, double x, double y, double z, bool xyOnly) = 0;
};

// The surface kinds whose read-out says more than the point: a height grid's normal at a cell and
// the height its grid values are measured from.
class b3dSurfaceReadout {
public:
    virtual ~b3dSurfaceReadout() = default;
    // False when the cell has no normal.
    virtual bool GetReadoutNormal(int column, int row, gePoint3& normal) const = 0;
    virtual double GetReadoutOriginZ() const = 0;
};
