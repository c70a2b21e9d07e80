// Borders of tiling panels: the outer borders of the whole job and the overlaps between columns
// and rows (on the manager), or the four borders of one panel. A border counts only when its
// switch is on.
#pragma once
#include "platform/CObject.h"

class mcDicedBorders : public CObject {
    DECLARE_SERIAL(mcDicedBorders)
public:
    mcDicedBorders() = default;
    mcDicedBorders(const mcDicedBorders& o) : CObject() { *this = o; }
    mcDicedBorders& operator=(const mcDicedBorders& o);

    double GetLeft() const { return m_leftOn ? m_left : 0.0; }
    double GetRight() const { return m_rightOn ? m_right : 0.0; }
    double GetTop() const { return m_topOn ? m_top : 0.0; }
    double GetBottom() const { return m_bottomOn ? m_bottom : 0.0; }
    double GetColumnOverlap() const { return m_columnOverlapOn ? m_columnOverlap : 0.0; }
    double GetRowOverlap() const { return m_rowOverlapOn ? m_rowOverlap : 0.0; }

    // Version 2: the six values, then the six switches; version 1 leaves the switches alone.
    void Serialize(CArchive& ar) override;

    double m_left = 0.0, m_right = 0.0, m_top = 0.0, m_bottom = 0.0;
    double m_columnOverlap = 0.0, m_rowOverlap = 0.0;
    bool m_leftOn = false, m_rightOn = false, m_topOn = false, m_bottomOn = false;
    bool m_columnOverlapOn = false, m_rowOverlapOn = false;
};
