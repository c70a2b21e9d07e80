/*
 * Connects the controls of the distortion form to its presenter and paints the presenter's state
 * back onto them. Clicks go to the presenter; the adapter, registered as its view, leads back to
 * UpdateControls, which copies the Controls record and the edit mode to the window. OnInitDialog
 * has to register the view and set m_ready before it starts the presenter.
 */
#include "forms/uiDistortComponentDialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "util/controls/utXPGroupBox.h"

uiDistortComponentDialog::uiDistortComponentDialog(BramlexCadDoc& job)
    : m_presenter(std::make_unique<uiDistortComponentPresenter>(job))
{
}

uiDistortComponentDialog::~uiDistortComponentDialog()
{
    // The adapter is declared after the presenter and so is destroyed first; without this the
    // presenter would hold a dangling view while it is torn down.
    m_presenter->SetView(nullptr);
}

bool uiDistortComponentDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    // The base styles only its own group box, 1986; this form's frame has another id.
    if (auto* box = dynamic_cast<utXPGroupBox*>(FindWindow(uiDistortComponentPresenter::GroupBox))) {
        box->SetStyle(utXPGroupBox::StyleWindowSquareHeader);
        box->SetBackgroundColours(wxColour(240, 240, 240), wxColour(255, 255, 255));
        box->SetBold(true);
    }
    using P = uiDistortComponentPresenter;
    for (int type = 0; type < 3; ++type)
        Bind(wxEVT_RADIOBUTTON, [this, type](wxCommandEvent&) { m_presenter->SetEnvelopeType(type); },
             P::TypeButtons[type]);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_presenter->OnTransformMode(); }, P::TransformModeButton);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_presenter->OnEditEnvelopeMode(); }, P::EditModeButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter->OnConvert(); }, P::ConvertButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter->ApplyDistortion(); }, P::ApplyButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_presenter->OnClose(); }, 2);
    m_presenter->SetWindow(this);
    m_presenter->SetView(&m_adapter);
    // Matches the presenter's initial type 0. Setting a wxRadioButton from code sends no event, so
    // SetEnvelopeType does not run.
    SetRadio(P::TypeButtons[0], 3, 0);
    // Has to precede Start, because UpdateControls refuses to touch the controls until it is set.
    m_ready = true;
    m_presenter->Start();
    return true;
}

bool uiDistortComponentDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    using P = uiDistortComponentPresenter;
    const P::Controls& c = m_presenter->GetControls();
    for (int id : P::TypeButtons)
        EnableControl(id, c.typesEnabled);
    EnableControl(P::ApplyButton, c.applyEnabled);
    EnableControl(P::TransformModeButton, c.modesEnabled);
    EnableControl(P::EditModeButton, c.modesEnabled);
    EnableControl(P::ConvertButton, c.convertEnabled);
    // The mode also changes without a click: a successful Apply switches to editing, a conversion
    // back to transforming.
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(P::EditModeButton)))
        radio->SetValue(m_presenter->IsEditMode());
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(P::TransformModeButton)))
        radio->SetValue(!m_presenter->IsEditMode());
    // The message's lines end in "\r\n"; a static text wants plain line breaks.
    wxString text(c.message);
    text.Replace("\r\n", "\n");
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(P::MessageText))) {
        // Taken before SetLabel, which may resize the label to its new text.
        const int width = label->GetSize().GetWidth();
        label->SetLabel(text);
        // Long lines break at the control's width, which the label keeps.
        label->Wrap(width);
        label->SetSize(width, -1);
    }
    ShowImage(P::PictureUsable, c.picture == P::PictureUsable);
    ShowImage(P::PictureUnusable, c.picture == P::PictureUnusable);
    return true;
}
