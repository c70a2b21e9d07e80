/*
 * Fills the segment from the node's contour; without one, or with an empty one, the start and end
 * stay unset.
 */
#include "geometry/mcTPO_SegmentContourTreeNode.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourTreeNode.h"

mcTPO_SegmentContourTreeNode::mcTPO_SegmentContourTreeNode(vdContourTreeNode* node)
{
    m_item = node;
    if (const vdContour* c = node->GetContour(); c && !c->IsEmpty()) {
        m_start = mcTPO_ToPoint(c->GetStartPoint());
        m_end = mcTPO_ToPoint(c->GetEndPoint());
        m_extents = c->GetExtents();
    }
}
