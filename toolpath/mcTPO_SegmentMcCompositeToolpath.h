// The ordering segment by which a composite toolpath hands one of its children to the cut-ordering
// driver: the child's first cutting position, its end position and its cut extents.
#pragma once
#include "geometry/mcTPO_Segment.h"

class mcToolpath;

class mcTPO_SegmentMcCompositeToolpath : public mcTPO_Segment {
public:
    mcTPO_SegmentMcCompositeToolpath() = default;
    ~mcTPO_SegmentMcCompositeToolpath() override;

    mcToolpath* m_toolpath = nullptr;  // not owned
};
