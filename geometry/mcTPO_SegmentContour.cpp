/*
 * Copies the contour's ends and extents at construction, so later contour changes do not reach the
 * segment.
 */
#include "geometry/mcTPO_SegmentContour.h"

#include "geometry/vdContour.h"

mcTPO_SegmentContour::mcTPO_SegmentContour(vdContour* contour)
{
    m_item = contour;
    m_start = mcTPO_ToPoint(contour->GetStartPoint());
    m_end = mcTPO_ToPoint(contour->GetEndPoint());
    m_extents = contour->GetExtents();
}
