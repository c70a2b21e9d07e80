// The cut-ordering optimiser's view of one node of a nesting tree: its contour's start, end and
// extents, and the contour's position in a reference group for pre-sorting (-1 without one).
#pragma once
#include "geometry/mcTPO_SegmentContour.h"
#include "geometry/mcTPO_Segment.h"

class vdContourTreeNode;

class mcTPO_SegmentContourTreeNode : public mcTPO_Segment {
public:
    explicit mcTPO_SegmentContourTreeNode(vdContourTreeNode* node);
    vdContourTreeNode* GetNode() const { return static_cast<vdContourTreeNode*>(m_item); }

    int m_index = -1;
};
