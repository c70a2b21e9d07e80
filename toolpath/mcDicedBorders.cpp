/*
 * Copies and archives six border and overlap values, each with its own switch. Serialize writes a
 * version number, the values and then the switches, and reads them back in that order, so both
 * halves must change together.
 */
#include "toolpath/mcDicedBorders.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(mcDicedBorders, CObject, 1)

mcDicedBorders& mcDicedBorders::operator=(const mcDicedBorders& o)
{
    m_left = o.m_left;
    m_right = o.m_right;
    m_top = o.m_top;
    m_bottom = o.m_bottom;
    m_columnOverlap = o.m_columnOverlap;
    m_rowOverlap = o.m_rowOverlap;
    m_leftOn = o.m_leftOn;
    m_rightOn = o.m_rightOn;
    m_topOn = o.m_topOn;
    m_bottomOn = o.m_bottomOn;
    m_columnOverlapOn = o.m_columnOverlapOn;
    m_rowOverlapOn = o.m_rowOverlapOn;
    return *this;
}

void mcDicedBorders::Serialize(CArchive& ar)
{
    constexpr int32_t version = 2;
    if (ar.IsStoring()) {
        ar << version << m_left << m_right << m_top << m_bottom << m_columnOverlap << m_rowOverlap;
        ar << m_leftOn << m_rightOn << m_topOn << m_bottomOn << m_columnOverlapOn << m_rowOverlapOn;
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    // Data from a newer version is refused before any member is changed.
    if (stored > version)
        throw PersistError(L"mcDicedBorders::Serialize - wrong version");
    ar >> m_left >> m_right >> m_top >> m_bottom >> m_columnOverlap >> m_rowOverlap;
    // Version 1 data ends after the values, so the switches keep what the object already held.
    if (stored >= 2)
        ar >> m_leftOn >> m_rightOn >> m_topOn >> m_bottomOn >> m_columnOverlapOn >> m_rowOverlapOn;
}
