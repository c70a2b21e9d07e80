/*
 * Opens a modal dialog that fades one bitmap live. A slider move goes through OnSliderMoved
 * straight into the bitmap and redraws the view, so the closing code carries no value back and Run
 * does not read it. The constructor stops early when the layout cannot be built, which is why
 * IsReady has to be asked before showing.
 */
#include "forms/uiBitmapPropertiesDialog.h"

#include <wx/stattext.h>

#include <algorithm>

#include "drawing/vcCadBitmap.h"
#include "drawing/vcViewHost.h"
#include "forms/uiLayerDialogBody.h"
#include "util/controls/utNiceSlider.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utWxWindowHandle.h"

int uiBitmapPropertiesDialog::PercentOfFade(int fade)
{
    // Multiplying first keeps the integer division meaningful: 200 gives 20000 / 230 = 86. The
    // clamp holds levels outside the range, so 300 gives 130 and then 100.
    return std::clamp(fade * 100 / FullFade, 0, 100);
}

int uiBitmapPropertiesDialog::FadeOfPercent(int percent)
{
    return percent * FullFade / 100;
}

uiBitmapPropertiesDialog::uiBitmapPropertiesDialog(wxWindow* parent, vcViewHost& job, vcCadBitmap& bitmap)
    : wxDialog(parent, wxID_ANY, "Bitmap Properties", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      m_job(job), m_bitmap(bitmap)
{
    m_body = uiMakeLayerDialogBody(this, TemplateId, [this] { End(wxID_CANCEL); });
    if (!m_body)
        return;
    // The layout's slider gives way to ours, whose thumb jumps to the clicked point.
    wxWindow* placeholder = Control(IdSlider);
    // The rectangle is read before Destroy, after which the pointer is dead. Our slider takes over
    // the same id, so the placeholder has to go first.
    const wxRect place = placeholder ? placeholder->GetRect() : wxRect(12, 40, 210, 30);
    if (placeholder)
        placeholder->Destroy();
    m_slider = new utNiceSlider(m_body, IdSlider, 0, 0, 100, place.GetPosition(), place.GetSize());
    m_body->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(wxID_OK); }, IdOK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { End(wxID_CANCEL); });
    m_job.GetSelectionList().Clear();
    m_job.RedrawView(true);
    const int percent = PercentOfFade(m_bitmap.GetFadeLevel());
    // Set before the handlers are bound, so opening does not write a truncated level back: 116
    // shows as 50 %, which would store 115.
    m_slider->SetValue(percent);
    if (auto* text = dynamic_cast<wxStaticText*>(Control(IdPercent)))
        text->SetLabel(wxString::Format("%d %%", percent));
    // Moves while dragging and the final position alike; the release itself adds nothing.
    m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& event) { OnSliderMoved(event.GetPosition()); });
    m_slider->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& event) { OnSliderMoved(event.GetPosition()); });
}

wxWindow* uiBitmapPropertiesDialog::Control(int id) const
{
    return m_body ? m_body->FindWindow(id) : nullptr;
}

void uiBitmapPropertiesDialog::OnSliderMoved(int position)
{
    if (auto* text = dynamic_cast<wxStaticText*>(Control(IdPercent)))
        text->SetLabel(wxString::Format("%d %%", position));
    m_bitmap.SetFadeLevel(FadeOfPercent(position));
    m_job.RedrawView(true);
}

void uiBitmapPropertiesDialog::End(int code)
{
    // EndModal is valid only while the modal loop runs.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void uiBitmapPropertiesDialog::Run(vcViewHost& job, vcCadBitmap& bitmap)
{
    uiBitmapPropertiesDialog dialog(GetMainWindow(), job, bitmap);
    if (!dialog.IsReady())
        return;
    dialog.CentreOnParent();
    dialog.ShowModal();
}
