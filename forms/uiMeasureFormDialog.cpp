/*
 * Connects the measure layout to a uiMeasureForm. The two mode radio buttons and button 2 call the
 * form, and the form answers through the adapter, whose two methods both end in UpdateControls.
 * That method copies the form's field states, texts, pictures and mode into the controls; no field
 * text goes back to the form. It does nothing until OnInitDialog has set m_ready.
 */
#include "forms/uiMeasureFormDialog.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

uiMeasureFormDialog::uiMeasureFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<uiMeasureForm>(job))
{
    SetFullHeight(m_form->IsFullHeight());
}

uiMeasureFormDialog::~uiMeasureFormDialog()
{
    // m_adapter is declared after m_form and so destroyed before it. Without this the form would
    // hold a dead view while its own destructor runs.
    m_form->SetView(nullptr);
}

bool uiMeasureFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, uiMeasureForm::TemplateId);
}

bool uiMeasureFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnTwoPointMode(); }, uiMeasureForm::ModeTwoPoints);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnObjectMode(); }, uiMeasureForm::ModeObject);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    // Set before the view is attached and the form started, because UpdateControls drops calls
    // that come earlier.
    m_ready = true;
    m_form->SetView(&m_adapter);
    m_form->Start();
    return true;
}

bool uiMeasureFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const uiMeasureForm& f = *m_form;
    for (int id : uiMeasureForm::CaptionIds())
        if (wxWindow* control = FindWindow(id)) {
            const uiMeasureForm::Field& field = f.GetField(id);
            control->Enable(field.enabled);
            control->Show(field.shown);
        }
    for (int id : uiMeasureForm::ReadoutIds()) {
        const uiMeasureForm::Field& field = f.GetField(id);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
            // An equal text is not written again, which leaves the caret alone, and ChangeValue
            // sends no text event.
            if (edit->GetValue() != field.text)
                edit->ChangeValue(field.text);
            edit->Enable(field.enabled);
            edit->Show(field.shown);
        }
    }
    for (int id : {uiMeasureForm::PictureLine, uiMeasureForm::PictureBezier, uiMeasureForm::PictureArc,
                   uiMeasureForm::PictureCommon})
        ShowImage(id, f.IsPictureShown(id));
    if (auto* radio = dynamic_cast<wxRadioButton*>(
            FindWindow(f.GetMode() == 0 ? uiMeasureForm::ModeTwoPoints : uiMeasureForm::ModeObject)))
        radio->SetValue(true);
    return true;
}
