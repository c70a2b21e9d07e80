/*
 * Paints a task panel's background and sets its caption heights. A flag shared by all instances,
 * together with the instance's own startup setting, picks a flat fill or a gradient, and the
 * pictures go on top.
 */
#include "app/StartupTaskPanelPaintManager.h"

#include <wx/dc.h>

#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"

namespace {
bool s_plainBackground = true;
}

StartupTaskPanelPaintManager::StartupTaskPanelPaintManager(Picture top, int topY, bool startup, Picture bottom)
    : m_topPicture(top), m_topY(topY), m_startup(startup), m_bottomPicture(bottom)
{
    m_top = wxColour(215, 222, 249);
    m_bottom = wxColour(83, 111, 211);
}

void StartupTaskPanelPaintManager::SetPlainBackground(bool on)
{
    s_plainBackground = on;
}

bool StartupTaskPanelPaintManager::IsPlainBackground()
{
    return s_plainBackground;
}

int StartupTaskPanelPaintManager::CaptionHeight(const BramlexTaskPanelGroup& group) const
{
    if (group.IsFormGroup())
        return BramlexTaskPanelPaintManager::CaptionHeight(group);
    // Text or a picture alone is enough for the full 25 pixels.
    return group.GetCaption().empty() && group.GetPicture() <= 0 ? 0 : 25;
}

void StartupTaskPanelPaintManager::FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area)
{
    // The flat fill needs both the flag cleared and a startup instance.
    if (!s_plainBackground && m_startup) {
        dc.SetBrush(wxBrush(m_top));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(area);
    } else {
        dc.GradientFillLinear(area, m_top, m_bottom, wxSOUTH);
    }
    const auto draw = [&](const Picture& picture, int y) {
        const wxBitmap* bitmap = panel.GetPicture(picture.id);
        // A picture wider than the area overhangs both sides equally: 240 in 200 starts at -20.
        if (bitmap && bitmap->IsOk())
            dc.DrawBitmap(*bitmap, area.x + (area.width - bitmap->GetWidth()) / 2, y, true);
    };
    draw(m_topPicture, area.y + m_topY);
    // GetBottom() is the last row inside: with y 0 and height 600 it is 599, so a 100-pixel
    // picture starts at 500.
    if (const wxBitmap* bottom = panel.GetPicture(m_bottomPicture.id); bottom && bottom->IsOk())
        draw(m_bottomPicture, area.GetBottom() + 1 - bottom->GetHeight());
}
