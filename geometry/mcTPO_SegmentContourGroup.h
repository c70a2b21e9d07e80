// The cut-ordering optimiser's view of one group of contours cut together: it starts where the
// first contour starts, ends where the last one ends and covers all of them. The group is borrowed
// and must not be empty.
#pragma once
#include "geometry/mcTPO_Segment.h"

class vdContourGroup;

class mcTPO_SegmentContourGroup : public mcTPO_Segment {
public:
    explicit mcTPO_SegmentContourGroup(vdContourGroup* group);
    vdContourGroup* GetGroup() const { return static_cast<vdContourGroup*>(m_item); }
};
