/*
 * Connects the controls of the text window to the uiTextAutoLayoutForm it owns, which holds the
 * values and makes the text. Control handlers write into the form's Controls or call the form's
 * methods, and the form answers through the adapter, which leads back to the exchange methods
 * here. The flag m_ready holds back the exchange of values until OnInitDialog has found and
 * prepared the controls. Both variants run through this code and differ in template, caption and
 * the fields exchanged.
 */
#include "forms/uiTextAutoLayoutFormDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "forms/uiFontFaces.h"
#include "forms/uiFontPreviewCombo.h"
#include "document/uiFormShell.h"
#include "forms/uiLargeEditDialog.h"
#include "util/utAppServices.h"

namespace {
constexpr int tfText = 1000, tfLargeText = 1252, tfTrueType = 1035, tfSingleLine = 1287;
constexpr int tfFonts = 1246, tfSingleLineList = 1254, tfBold = 1202, tfItalic = 1203, tfJustify = 1021;
constexpr int tfHeight = 1074, tfUnit = 1201, tfWidth = 1073, tfWidthUnit = 1200, tfSpacing = 1004;
constexpr int tfVertical = 1247, tfHorizontal = 1248, tfAnchorX = 1075, tfAnchorY = 1076;
}  // namespace

uiTextAutoLayoutFormDialog::uiTextAutoLayoutFormDialog(BramlexCadDoc& job, bool autoLayout)
    : m_form(std::make_unique<uiTextAutoLayoutForm>(job, autoLayout))
{
    SetFullHeight(m_form->IsFullHeight());
}

uiTextAutoLayoutFormDialog::~uiTextAutoLayoutFormDialog()
{
    // m_adapter is declared after m_form and is therefore destroyed before it. Taking the view
    // away here keeps the form from holding a pointer to a dead adapter.
    m_form->SetView(nullptr);
}

int uiTextAutoLayoutFormDialog::GetTemplateId() const
{
    return m_form->IsAutoLayout() ? uiTextAutoLayoutForm::TemplateAutoLayout : uiTextAutoLayoutForm::TemplatePlain;
}

unsigned uiTextAutoLayoutFormDialog::GetCaptionId() const
{
    if (m_form->IsAutoLayout())
        return uiTextAutoLayoutForm::IdsCaptionAutoLayout;
    // Opened over a selected text, the form edits it.
    const bool editing = uiTextAutoLayoutForm::IsSelectedTextAutoLayout(m_form->GetDoc(), nullptr);
    return editing ? uiTextAutoLayoutForm::IdsEditText : uiTextAutoLayoutForm::IdsCaptionPlain;
}

bool uiTextAutoLayoutFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, GetTemplateId());
}

bool uiTextAutoLayoutFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    uiTextAutoLayoutForm& f = *m_form;
    m_fonts = dynamic_cast<uiFontPreviewCombo*>(FindWindow(tfFonts));
    m_singleLine = dynamic_cast<wxChoice*>(FindWindow(tfSingleLineList));
    if (m_fonts) {
        m_fonts->SetFaceSource(m_faceSource);
        m_fonts->SetVerticalFacesAllowed(f.AllowsVerticalFaces());
        m_fonts->SetFontHeight(uiTextAutoLayoutForm::PreviewHeight, false);
        m_fonts->Fill();
        // The form's face list is copied from the filled combo item by item, so that
        // controls.trueTypeItem is the same index in both. It has to be there before Start, which
        // selects the fonts.
        std::vector<std::wstring> faces;
        for (unsigned i = 0; i < m_fonts->GetCount(); ++i)
            faces.push_back(m_fonts->GetString(i).ToStdWstring());
        f.SetTrueTypeFaces(std::move(faces));
        // Used when no face source was set. Its address may be taken in the next statement, so it
        // must live until that call is done.
        uiFontconfigFaces installed;
        f.SetDefaultTrueTypeFace((m_faceSource ? m_faceSource : &installed)->GetSerifFamily());
    }
    const wxString unit(GetAppServices().GetUnitLabel());
    SetControlText(tfUnit, unit);
    SetControlText(tfWidthUnit, unit);
    {
        // In a box the height and width may be left 0 (the box decides); a plain text needs a
        // height, and its own message says so.
        const bool metric = GetAppServices().IsJobMetric();
        utNumberRange height = utNumberRange::Size(uiFieldName::Get(uiFieldName::TextHeight), metric, m_form->IsAutoLayout());
        height.lowReasonId = uiTextAutoLayoutForm::IdsHeightNotPositive;
        SetNumberRange(tfHeight, height);
        SetNumberField(tfWidth, uiNumberKind::SizeOrZero, uiFieldName::Width);
        SetNumberField(tfAnchorX, uiNumberKind::Position, uiFieldName::AnchorX);
        SetNumberField(tfAnchorY, uiNumberKind::Position, uiFieldName::AnchorY);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Apply(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->Close(); }, 2);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditLargeText(); }, tfLargeText);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetUseTrueType(true); }, tfTrueType);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->SetUseTrueType(false); }, tfSingleLine);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { m_form->SingleLineChosen(e.GetSelection()); }, tfSingleLineList);
    // Text and height share one handler, because both bear on whether Apply is enabled. The two
    // values go straight into the form's controls before the button is judged again, without a
    // full ReadControls.
    for (int id : {tfText, tfHeight})
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (!m_ready)
                return;
            if (wxTextCtrl* text = GetEdit(tfText))
                m_form->controls.text = text->GetValue().ToStdWstring();
            m_form->controls.height = GetDouble(tfHeight);
            UpdateControls();
        }, id);
    if (wxTextCtrl* height = GetEdit(tfHeight))
        height->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            m_form->HeightFieldLeft(GetDouble(tfHeight));
            // The native control needs the focus event too, so it is passed on.
            e.Skip();
        });
    // The order matters: the exchange methods do nothing before m_ready, and Start works through
    // the view. The defaults are shown first, then Start may replace them with those of a selected
    // block, and the Apply button is judged last.
    m_ready = true;
    m_form->SetView(&m_adapter);
    ShowValues();
    m_form->Start();
    UpdateControls();
    return true;
}

int uiTextAutoLayoutFormDialog::GetChoice(int id) const
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(id));
    return choice ? choice->GetSelection() : -1;
}

// An item outside the list clears the selection: with three items, 3 and -1 both end as
// wxNOT_FOUND.
void uiTextAutoLayoutFormDialog::SetChoice(int id, int item)
{
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(id)))
        choice->SetSelection(item >= 0 && item < static_cast<int>(choice->GetCount()) ? item : wxNOT_FOUND);
}

// Copies the window into the form's controls. The font kind is not read here; the two radio
// handlers hand it over through SetUseTrueType.
void uiTextAutoLayoutFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    uiTextAutoLayoutForm::Controls& c = m_form->controls;
    if (wxTextCtrl* text = GetEdit(tfText))
        c.text = text->GetValue().ToStdWstring();
    c.trueTypeItem = m_fonts ? m_fonts->GetSelection() : -1;
    c.singleLineItem = m_singleLine ? m_singleLine->GetSelection() : -1;
    c.bold = GetCheck(tfBold);
    c.italic = GetCheck(tfItalic);
    c.justifyRadio = GetRadio(tfJustify, 3);
    c.height = GetDouble(tfHeight);
    // The fields of the other variant are not read, so their values in the controls stay as they
    // were.
    if (m_form->IsAutoLayout()) {
        c.width = GetDouble(tfWidth);
        c.spacingRadio = GetRadio(tfSpacing, 3);
        c.verticalItem = GetChoice(tfVertical);
        c.horizontalItem = GetChoice(tfHorizontal);
    } else {
        c.anchorX = GetDouble(tfAnchorX);
        c.anchorY = GetDouble(tfAnchorY);
    }
}

// Shows the form's controls in the window, the reverse of ReadControls. The text itself is left to
// ShowText.
void uiTextAutoLayoutFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const uiTextAutoLayoutForm::Controls& c = m_form->controls;
    const bool metric = GetAppServices().IsJobMetric();
    // The two ids, 1035 and 1287, lie apart, so each radio is handled as a group of one: item 0
    // for the chosen one, -1 for the other.
    SetRadio(tfTrueType, 1, c.useTrueType ? 0 : -1);
    SetRadio(tfSingleLine, 1, c.useTrueType ? -1 : 0);
    if (m_fonts) {
        // One of the two font lists is visible at a time, the one that belongs to the chosen font
        // kind.
        m_fonts->Show(c.useTrueType);
        m_fonts->SetSelection(c.trueTypeItem >= 0 && c.trueTypeItem < static_cast<int>(m_fonts->GetCount())
                                  ? c.trueTypeItem
                                  : wxNOT_FOUND);
    }
    if (m_singleLine) {
        m_singleLine->Show(!c.useTrueType);
        SetChoice(tfSingleLineList, c.singleLineItem);
    }
    EnableControl(tfBold, c.useTrueType);
    EnableControl(tfItalic, c.useTrueType);
    SetCheck(tfBold, c.bold);
    SetCheck(tfItalic, c.italic);
    SetRadio(tfJustify, 3, c.justifyRadio);
    SetDouble(tfHeight, c.height, metric);
    if (m_form->IsAutoLayout()) {
        SetDouble(tfWidth, c.width, metric);
        SetRadio(tfSpacing, 3, c.spacingRadio);
        SetChoice(tfVertical, c.verticalItem);
        SetChoice(tfHorizontal, c.horizontalItem);
    } else {
        SetDouble(tfAnchorX, c.anchorX, metric);
        SetDouble(tfAnchorY, c.anchorY, metric);
    }
}

void uiTextAutoLayoutFormDialog::ShowText()
{
    if (!m_ready)
        return;
    // ChangeValue sends no text event, so showing the form's text does not come back through the
    // edit handler.
    if (wxTextCtrl* text = GetEdit(tfText))
        text->ChangeValue(m_form->controls.text);
}

void uiTextAutoLayoutFormDialog::ShowSingleLineList()
{
    if (!m_singleLine)
        return;
    // Clearing also drops the selection; ShowValues sets it again from controls.singleLineItem.
    // The items keep the order of singleLineFaces, so an item number is an index into that list.
    m_singleLine->Clear();
    for (const std::wstring& name : m_form->singleLineFaces)
        m_singleLine->Append(name);
}

void uiTextAutoLayoutFormDialog::EditLargeText()
{
    // The field's present content wins; the form's copy serves when the layout has no text field.
    std::wstring text = m_form->controls.text;
    if (wxTextCtrl* field = GetEdit(tfText))
        text = field->GetValue().ToStdWstring();
    // The editor works on this local copy, so leaving it without OK changes neither the field nor
    // the form.
    if (uiRunLargeEditDialog(this, text))
        m_form->SetTextFromEditor(text);
}

// Returns false as long as the window is not ready, when there is no button state to show yet.
bool uiTextAutoLayoutFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    uiShowApplyState(this, 1, m_form->IsApplyEnabled(), m_form->GetProblem());
    return true;
}
