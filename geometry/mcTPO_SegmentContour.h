// The cut-ordering optimiser's view of one contour: where cutting it starts and ends, and its
// extents. The contour is borrowed.
#pragma once
#include "geometry/gePoint3.h"
#include "geometry/mcTPO_Segment.h"

class vdContour;

// A geometry point as the optimiser sees it (single precision, fourth component 0).
inline mcTPO_Point mcTPO_ToPoint(const gePoint3& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0.0f};
}

class mcTPO_SegmentContour : public mcTPO_Segment {
public:
    explicit mcTPO_SegmentContour(vdContour* contour);
    vdContour* GetContour() const { return static_cast<vdContour*>(m_item); }
};
