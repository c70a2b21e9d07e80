// How a task panel looks: the panel's fill, the colours of its groups, and the caption bar of a
// form group (a 32-pixel picture, the caption, and a rounded frame when the form asks for one).
// The information themes derive from it and paint their area after the fill.
#pragma once
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;
class BramlexTaskPanel;
class BramlexTaskPanelGroup;

class BramlexTaskPanelPaintManager {
public:
    virtual ~BramlexTaskPanelPaintManager() = default;

    // The fill's top and bottom colours; equal for a flat fill.
    virtual wxColour GetBackgroundTop() const { return m_top; }
    virtual wxColour GetBackgroundBottom() const { return m_bottom; }
    // The colour behind a group's items and the forms' background: the custom colour when set.
    wxColour GetClientColour() const { return m_custom.IsOk() ? m_custom : GetDefaultClientColour(); }
    virtual wxColour GetDefaultClientColour() const { return m_client; }
    void SetCustomClientColour(const wxColour& colour) { m_custom = colour; }
    wxColour GetCaptionColour() const { return m_caption; }
    wxColour GetCaptionTextColour() const { return m_captionText; }
    wxColour GetHotColour() const { return m_hot; }

    // Height of a group's caption bar: form groups 36 (38 around a framed form), others 25, none
    // without caption text or picture.
    virtual int CaptionHeight(const BramlexTaskPanelGroup& group) const;

    // Fills the panel (virtual height at least the client height), then the information area.
    virtual void FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area);
    virtual void PaintInformation(wxDC& /*dc*/, BramlexTaskPanel& /*panel*/) {}
    virtual void DrawCaption(wxDC& dc, BramlexTaskPanelGroup& group, const wxRect& bar, bool hot);
    // Whether the group's client area is filled with the client colour (a framed form paints itself).
    virtual bool PaintsGroupClient(const BramlexTaskPanelGroup& group) const;

protected:
    wxColour m_top{215, 222, 249};
    wxColour m_bottom{170, 186, 236};
    wxColour m_client{214, 223, 247};
    wxColour m_caption{66, 98, 186};
    wxColour m_captionText{255, 255, 255};
    wxColour m_hot{255, 230, 150};
    wxColour m_custom;  // not ok: none
};
