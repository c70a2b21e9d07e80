// One contour's run of records inside a toolpath's move buffer, as the cut-ordering optimiser
// sees it: the offsets of its contour-start and contour-end records, where the tool enters and
// leaves it, and its extents in the plane.
#pragma once
#include "geometry/mcTPO_Segment.h"

class mcTPO_SegmentMcToolpath : public mcTPO_Segment {
public:
    mcTPO_SegmentMcToolpath(int startRecord, int endRecord) : m_startRecord(startRecord), m_endRecord(endRecord) {}
    ~mcTPO_SegmentMcToolpath() override;

    int GetStartRecord() const { return m_startRecord; }
    int GetEndRecord() const { return m_endRecord; }

private:
    int m_startRecord;  // offset of the contour-start record
    int m_endRecord;    // offset of the matching contour-end record
};
