/*
 * Draws a captioned box with rounded corners in one of three styles. The setters store a value and
 * call Changed, which asks for a repaint; Draw then works out the whole layout afresh from the
 * stored values. With a form set, the box paints nothing on its own: Changed invalidates the
 * form's area instead, and Draw waits to be called from outside. Without a form, OnPaint calls
 * Draw.
 */
#include "util/controls/utXPGroupBox.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "util/controls/utTaskPanelDlg.h"

wxIMPLEMENT_DYNAMIC_CLASS(utXPGroupBox, wxWindow);

utXPGroupBox::utXPGroupBox(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size)
{
    Create(parent, id, caption, pos, size);
}

bool utXPGroupBox::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size)
{
    // No native border, as Draw makes its own. A failure returns before the paint handler is
    // bound.
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_NONE | wxTRANSPARENT_WINDOW))
        return false;
    m_border = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    m_captionBack = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_clientBack = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    SetLabel(caption);
    m_font = parent ? parent->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!m_font.IsOk())
        m_font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    Bind(wxEVT_PAINT, &utXPGroupBox::OnPaint, this);
    return true;
}

void utXPGroupBox::Changed()
{
    // Redrawn at once, and the parent behind the rounded corners too.
    if (m_form) {
        // GetRect is in the coordinates of the box's parent, so this repaints the right area only
        // when the form is that parent.
        m_form->RefreshRect(GetRect());
    } else {
        Refresh();
        if (GetParent())
            GetParent()->RefreshRect(GetRect());
    }
}

utXPGroupBox& utXPGroupBox::SetBorderColour(const wxColour& c) { m_border = c; Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetTextColour(const wxColour& c) { m_text = c; Changed(); return *this; }

utXPGroupBox& utXPGroupBox::SetBackgroundColours(const wxColour& caption, const wxColour& client)
{
    m_captionBack = caption;
    m_clientBack = client;
    // The colours are stored first, so a form that reads them back here gets the new ones.
    if (m_form)
        m_form->OnGroupBoxColourChanged(this);
    Changed();
    return *this;
}

bool utXPGroupBox::SetBackgroundColour(const wxColour& both)
{
    m_captionBack = m_clientBack = both;
    Changed();
    return true;
}

utXPGroupBox& utXPGroupBox::SetStyle(int style)
{
    m_style = (style >= StyleFrame && style <= StyleWindowSquareHeader) ? style : StyleFrame;
    Changed();
    return *this;
}

utXPGroupBox& utXPGroupBox::SetText(const wxString& text)
{
    m_caption = " " + text + " ";
    Changed();
    return *this;
}

// m_font is the box's own: wxFont copies on write, so the parent's font it came from stays as it
// was.
utXPGroupBox& utXPGroupBox::SetBold(bool bold) { m_font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL); Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetFontName(const wxString& face) { m_font.SetFaceName(face); Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetUnderline(bool u) { m_font.SetUnderlined(u); Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetItalic(bool i) { m_font.SetStyle(i ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL); Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetFontSize(int points) { m_font.SetPointSize(points); Changed(); return *this; }
utXPGroupBox& utXPGroupBox::SetGroupFont(const wxFont& font) { m_font = font; Changed(); return *this; }

utXPGroupBox& utXPGroupBox::SetAlignment(int align)
{
    m_align = (align == AlignCentre || align == AlignRight) ? align : AlignLeft;
    Changed();
    return *this;
}

int utXPGroupBox::Draw(wxDC& dc, const wxPoint& origin)
{
    wxRect r(origin, GetClientSize());
    r.Deflate(1);
    dc.SetFont(m_font);
    // The label stands in only while no caption is set; once m_caption is filled, label changes
    // are not looked at.
    if (m_caption.empty() && !GetLabel().empty())
        m_caption = " " + GetLabel() + " ";
    wxSize text = m_caption.empty() ? wxSize(0, 0) : dc.GetTextExtent(m_caption);
    const int w = text.x, h = text.y;
    wxRect caption;
    int frameTop = r.y;
    dc.SetPen(wxPen(m_border, 1));
    if (m_style == StyleFrame) {
        int left = m_align == AlignCentre ? (r.x + r.GetRight() - w) / 2
                 : m_align == AlignRight  ? r.GetRight() - 10 - w
                                          : r.x + 10;
        caption = wxRect(left, r.y, w, h);
        // The frame line meets the caption at half its height: at origin 0 with a caption 16 high,
        // r.y is 1 and the frame starts at 9.
        frameTop = r.y + h / 2;
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(wxRect(r.x, frameTop, r.width, r.GetBottom() - frameTop + 1), 2.5);
        if (w > 0) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(m_captionBack));
            dc.DrawRectangle(caption);  // hides the frame line behind the caption
        }
    } else {
        // Without a caption the top moves down 6 and the height shrinks by 6, so the bottom edge
        // stays put.
        if (m_caption.empty())
            r.y += 6, r.height -= 6;
        frameTop = r.y;
        dc.SetBrush(wxBrush(m_caption.empty() ? m_clientBack : m_captionBack));
        dc.DrawRoundedRectangle(r, 2.5);
        if (!m_caption.empty()) {
            // The header band is the text height plus 4: with r.y 1 and text 16 high, the client
            // area starts at 21.
            wxRect client(r.x, r.y + h + 4, r.width, r.GetBottom() - (r.y + h + 4) + 1);
            dc.SetBrush(wxBrush(m_clientBack));
            if (m_style == StyleWindow) {
                dc.DrawRectangle(client);
            } else {
                dc.DrawRoundedRectangle(client, 2.5);
                // Fills over the rounded top corners to square them; the inset of 1 leaves the
                // side borders visible.
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(client.x + 1, client.y, client.width - 2, std::min(10, client.height));
            }
            int left = m_align == AlignCentre ? (r.x + r.GetRight() - w) / 2
                     : m_align == AlignRight  ? r.GetRight() - 2 - w
                                              : r.x + 2;
            caption = wxRect(left, r.y + 2, w, h);
        }
    }
    if (w > 0) {
        dc.SetTextForeground(m_text);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(m_caption, caption.x, caption.y + (caption.height - h) / 2);
    }
    // Comes last so that the pictures lie over the fill.
    if (m_form)
        m_form->DrawGroupBoxImages(this, dc, origin);
    return frameTop - origin.y;
}

void utXPGroupBox::OnPaint(wxPaintEvent&)
{
    // wxWidgets wants a wxPaintDC made in a paint handler even when nothing is drawn.
    wxPaintDC dc(this);
    if (!m_form)
        Draw(dc, wxPoint(0, 0));
}
