/*
 * Reads the group's outer ends and extents at construction; travel between its own contours stays
 * out of the optimiser's distances.
 */
#include "geometry/mcTPO_SegmentContourGroup.h"

#include "geometry/mcTPO_SegmentContour.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

mcTPO_SegmentContourGroup::mcTPO_SegmentContourGroup(vdContourGroup* group)
{
    m_item = group;
    m_start = mcTPO_ToPoint(group->GetFirstContour()->GetStartPoint());
    m_end = mcTPO_ToPoint(group->GetLastContour()->GetEndPoint());
    group->AddExtentsTo(m_extents);
}
