/*
 * Writes the job material's title and three dimension lines at the foot of a task panel. The
 * labels are fetched and padded once, in the constructor. Each paint clears the record of what was
 * shown, leaves early if a form, missing material or lack of room rules the text out, and
 * otherwise draws the text and records it.
 */
#include "app/uiModelSizeTaskPanelPaintManager.h"

#include <wx/dc.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexInfoArea.h"
#include "app/BramlexTaskPanel.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utStringTable.h"

uiModelSizeTaskPanelPaintManager::uiModelSizeTaskPanelPaintManager(int style, bool blend, int offset, bool information)
    : uiBramlexInfoTaskPanelPaintManager(style, blend, offset, information),
      m_title(utGetString(165)),
      m_labels(BramlexInfoArea::PadLabels({utGetString(166), utGetString(167), utGetString(168)}))
{
}

void uiModelSizeTaskPanelPaintManager::PaintInformation(wxDC& dc, BramlexTaskPanel& panel)
{
    // Cleared before the early returns, so that the getters do not report text from an earlier
    // paint.
    m_paintedTitle.clear();
    m_paintedLines = {};
    // A form that leaves the icons shown covers the area; so does a job without material.
    BramlexAppToolbox* toolbox = panel.GetToolbox();
    if (toolbox && toolbox->HasForm() && !toolbox->GetForm()->IsFullHeight())
        return;
    const mcMaterialBlock& block = GetJobMaterialBlock();
    if (block.IsEmpty())
        return;
    // Content 400 high in a pane of 600 anchors the text to 600; content 900 high anchors it to
    // 900.
    const int bottom = std::max(panel.GetVirtualSize().y, panel.GetClientSize().y);
    const auto titleY = BramlexInfoArea::ModelSizeTitleY(bottom, m_e, m_offset);
    if (!titleY)
        return;
    const wxColour text = m_bottom.ChangeLightness(75);
    dc.SetTextForeground(text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxFont font = dc.GetFont();
    dc.SetFont(font.Bold());
    m_paintedTitle = m_title;
    dc.DrawText(m_title, m_e, *titleY);
    // The padded labels line up only in a fixed-width font.
    dc.SetFont(wxFont(font.GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_paintedLines = BramlexInfoArea::ModelSizeLines(m_labels, block.GetWidth(), block.GetHeight(), block.GetThickness(),
                                                     block.IsMetric(), GetBramlexApp().GetUnitLabel());
    // With m_e 10 and bottom 600 the lines start at y 530, 550 and 570.
    for (int i = 0; i < 3; ++i)
        dc.DrawText(m_paintedLines[static_cast<size_t>(i)], 2 * m_e, bottom - (7 - 2 * i) * m_e);
}
