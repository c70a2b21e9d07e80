/*
 * Gives a task panel a flat background and lets PaintInformation draw over it, using colours and
 * pixel sizes that the constructor works out once.
 */
#include "app/uiBramlexInfoTaskPanelPaintManager.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include "app/BramlexTaskPanel.h"

uiBramlexInfoTaskPanelPaintManager::uiBramlexInfoTaskPanelPaintManager(int style, bool blend, int offset,
                                                                       bool information)
    : m_style(style), m_offset(offset), m_information(information)
{
    // The fixed background colours; blended they give one flat colour.
    m_top = wxColour(215, 222, 249);
    m_bottom = wxColour(83, 111, 211);
    if (blend) {
        // Each channel is averaged in whole numbers: red (215 + 83) / 2 = 149, and the result is
        // 149, 166, 230.
        const wxColour flat((m_top.Red() + m_bottom.Red()) / 2, (m_top.Green() + m_bottom.Green()) / 2,
                            (m_top.Blue() + m_bottom.Blue()) / 2);
        m_top = m_bottom = flat;
    }
    const int dpi = wxGetDisplayPPI().x > 0 ? wxGetDisplayPPI().x : 96;
    // Multiplying before dividing keeps the fraction: 120 dpi gives 25, where 120 / 96 first would
    // give 20.
    m_lineHeight = 20 * dpi / 96;
    m_e = 10 * dpi / 96;
}

void uiBramlexInfoTaskPanelPaintManager::FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area)
{
    dc.SetBrush(wxBrush(m_top));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(area);
    // The fill has to come first, as it would cover the text.
    if (m_information && !panel.GetGroups().empty())
        PaintInformation(dc, panel);
}
