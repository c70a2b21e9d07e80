/*
 * Supplies the sizes and drawing that task panel groups share: the panel's fill, the caption bar
 * and the choice of filling a group's client area. CaptionHeight feeds both the layout and the
 * painting of a group, so the two agree on where the items begin. A framed form changes the bar's
 * height, width, outline and text colour, and leaves its client area unfilled.
 */
#include "app/BramlexTaskPanelPaintManager.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"

namespace {
constexpr int kPictureWidth = 32;
constexpr int kTextLeftWithPicture = 46;
constexpr int kTextLeftWithout = 26;
constexpr int kTextDown = 3;
constexpr int kTextRightGap = 13;
}  // namespace

int BramlexTaskPanelPaintManager::CaptionHeight(const BramlexTaskPanelGroup& group) const
{
    if (group.GetCaption().empty() && group.GetPicture() <= 0)
        return 0;
    if (group.IsFormGroup())
        return group.IsFramedForm() ? 38 : 36;
    return 25;
}

bool BramlexTaskPanelPaintManager::PaintsGroupClient(const BramlexTaskPanelGroup& group) const
{
    return !group.IsFramedForm();
}

void BramlexTaskPanelPaintManager::FillPanel(wxDC& dc, BramlexTaskPanel& panel, const wxRect& area)
{
    const wxColour top = GetBackgroundTop();
    const wxColour bottom = GetBackgroundBottom();
    // Equal colours mean a flat fill, drawn as a plain rectangle; otherwise the gradient runs from
    // top to bottom.
    if (top == bottom) {
        dc.SetBrush(wxBrush(top));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(area);
    } else {
        dc.GradientFillLinear(area, top, bottom, wxSOUTH);
    }
    // Drawn after the fill so that it lies on top, and skipped while the panel has no groups.
    if (!panel.GetGroups().empty())
        PaintInformation(dc, panel);
}

void BramlexTaskPanelPaintManager::DrawCaption(wxDC& dc, BramlexTaskPanelGroup& group, const wxRect& bar, bool hot)
{
    wxRect rect = bar;
    if (group.IsFramedForm()) {
        // The bar over a framed form is as wide as the form and outlined with rounded corners.
        const int formWidth = group.GetFormWidth();
        // The outline sits one pixel inside the form on each side: a 200-pixel form gives a bar
        // from x 1, 198 wide. With no usable form width the full bar is kept.
        if (formWidth > 2) {
            rect.x += 1;
            rect.width = formWidth - 2;
        }
        dc.SetBrush(wxBrush(GetClientColour()));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1));
        dc.DrawRoundedRectangle(rect, 5);
    } else {
        wxRect left = rect;
        // The left third is solid and the rest fades to a lighter shade. The rest takes the
        // division's remainder, so a 301-pixel bar splits into 100 and 201 with no column left
        // bare.
        left.width = rect.width / 3;
        dc.SetBrush(wxBrush(m_caption));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(left);
        wxRect rest = rect;
        rest.x += left.width;
        rest.width -= left.width;
        dc.GradientFillLinear(rest, m_caption, m_caption.ChangeLightness(140), wxEAST);
    }
    int textLeft = kTextLeftWithout;
    if (const wxBitmap* picture = group.GetPanel()->GetPicture(group.GetPicture());
        picture && picture->IsOk() && rect.width > kPictureWidth) {
        wxBitmap shown = *picture;
        if (shown.GetWidth() != kPictureWidth && shown.GetWidth() > 0) {
            // Scales to 32 pixels wide in proportion: 64 by 48 becomes 32 by 24. A very flat
            // picture such as 100 by 2 would round to height 0, so at least 1 is used below.
            const int height = shown.GetHeight() * kPictureWidth / shown.GetWidth();
            shown = wxBitmap(shown.ConvertToImage().Scale(kPictureWidth, std::max(1, height), wxIMAGE_QUALITY_HIGH));
        }
        // A picture taller than the bar starts at its top edge rather than above it.
        const int y = rect.y + std::max(0, (rect.height - shown.GetHeight()) / 2);
        dc.DrawBitmap(shown, rect.x + 2, y, true);
        textLeft = kTextLeftWithPicture;
    }
    wxFont font = dc.GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(hot ? m_hot : (group.IsFramedForm() ? wxColour(40, 50, 90) : m_captionText));
    // With a picture in a 200-pixel bar the text gets 200 - 46 - 13 = 141 pixels. Longer captions
    // are clipped there, and a bar too narrow for text shows none.
    wxRect text(rect.x + textLeft, rect.y + kTextDown, rect.width - textLeft - kTextRightGap, rect.height - kTextDown);
    if (text.width > 0) {
        dc.SetClippingRegion(text);
        dc.DrawLabel(group.GetCaption(), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        dc.DestroyClippingRegion();
    }
}
