// The receiver of the paths that the offset and Voronoi walkers trace. vdContour implements it.
#pragma once
#include "geometry/gePoint3.h"

class vdVoronoiPathBuilder {
public:
    virtual ~vdVoronoiPathBuilder() = default;
    virtual bool AddLine(const gePoint3& start, const gePoint3& end) = 0;
    // extra: a further value of the walker's; receivers may ignore it.
    virtual bool AddArc(const gePoint3& start, const gePoint3& end, double bulge, double extra) = 0;
    // Whether a path from point would continue what was built so far.
    virtual bool ContinuesAt(const gePoint3& point) = 0;
    virtual bool MoveTo(const gePoint3& point) = 0;
};
