/*
 * Connects the join layout's controls to a JoinForm. Typing in the tolerance field starts a
 * recount, button 1 applies and button 2 closes; the form calls back through the adapter to read
 * the field, show the tolerance or refresh counts and Apply. Until m_ready is set, those callbacks
 * do nothing.
 */
#include "forms/JoinFormDialog.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
constexpr int jfTolerance = 1014, jfUnit = 1069;
constexpr int jfOpenNow = 1124, jfClosedNow = 1129, jfOpenAfter = 1130, jfClosedAfter = 1125;

wxString Count(int n)
{
    // A negative count gives an empty text, while 0 is shown as "0".
    return n < 0 ? wxString() : wxString::Format("%d", n);
}
}  // namespace

JoinFormDialog::JoinFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<JoinForm>(job))
{
    SetFullHeight(m_form->IsFullHeight());
}

JoinFormDialog::~JoinFormDialog()
{
    // Members are destroyed in reverse order, so m_adapter goes before m_form; the form must let
    // go of it first.
    m_form->SetView(nullptr);
}

bool JoinFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, JoinForm::TemplateId);
}

bool JoinFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    SetControlText(jfUnit, utGetString(JoinForm::GetUnitLabelId()));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnClose(); }, 2);
    SetNumberField(jfTolerance, uiNumberKind::Size, uiFieldName::Tolerance);
    // Counting again on every key is cheap next to typing; the field itself is left as typed.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Text events raised while the field is being set up are ignored.
        if (m_ready)
            m_form->Recount();
    }, jfTolerance);
    m_form->SetView(&m_adapter);
    // Must precede Start, whose ShowValues and Recount would otherwise neither fill nor read the
    // field.
    m_ready = true;
    m_form->Start();
    return true;
}

void JoinFormDialog::ReadControls()
{
    if (m_ready)
        m_form->tolerance = GetDouble(jfTolerance);
}

void JoinFormDialog::ShowValues()
{
    if (m_ready)
        SetDouble(jfTolerance, m_form->tolerance, GetAppServices().IsJobMetric());
}

bool JoinFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const JoinForm& f = *m_form;
    SetControlText(jfOpenNow, Count(f.openNow));
    SetControlText(jfClosedNow, Count(f.closedNow));
    SetControlText(jfOpenAfter, Count(f.openAfter));
    SetControlText(jfClosedAfter, Count(f.closedAfter));
    uiShowApplyState(this, 1, f.applyEnabled);
    return true;
}
