// The theme of the drawing and toolpath toolboxes: a flat fill (the two background colours
// blended), groups with the information themes' margins, and an information area that the
// subclass paints after the fill.
#pragma once
#include "app/BramlexTaskPanelPaintManager.h"

class uiBramlexInfoTaskPanelPaintManager : public BramlexTaskPanelPaintManager {
public:
    // style: 1 in every use; blend: one flat colour; offset: the subclass's information offset;
    // information: paint the information area.
    uiBramlexInfoTaskPanelPaintManager(int style, bool blend, int offset, bool information);

    void FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area) override;
    // Text metrics of the information area, scaled to the screen.
    int GetLineHeight() const { return m_lineHeight; }
    int GetOffset() const { return m_offset; }
    // 10 pixels scaled to the screen.
    int GetE() const { return m_e; }

protected:
    int m_style;
    int m_offset;
    bool m_information;
    int m_lineHeight = 20;
    int m_e = 10;
};
