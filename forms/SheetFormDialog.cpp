/*
 * Joins the job setup window to the SheetForm that holds its values. Control events go to the
 * form's handlers, and the form comes back through the adapter to have controls read into its
 * fields, its fields shown, or the enabling and the reason for a greyed OK brought up to date. The
 * three exchange methods do nothing until OnInitDialog has bound the controls, set the ready flag
 * and attached the view, in that order and before the form's Start. The timer belongs to the
 * window, but the form says when it runs.
 */
#include "forms/SheetFormDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "document/uiFormShell.h"

#include "util/utStringTable.h"

namespace {
constexpr int shWidth = 1073, shHeight = 1074, shThickness = 1050, shOffsetX = 1082, shOffsetY = 1084;
constexpr int shUseOffset = 1119, shCentre = 1118, shScale = 1120;
constexpr int shInches = 1075, shMillimetres = 1086, shUnitsLabel = 1085;
// The datum radios are five consecutive ids, 1090 to 1094, and a button's place among them is the
// form's xyDatum: 1092 stands for datum 2. The inch and millimetre radios, 1075 and 1086, do not
// adjoin, so each is read and set by itself.
constexpr int shSurface = 1048, shTable = 1049, shDatumFirst = 1090;
constexpr int shFlatJob = 1576, shDiameter = 1087, shSurfaceCentre = 1579, shProblem = 1991;
}  // namespace

// The timer sends its events to this window under TimerId, where BindControls catches them. The
// form gets no view yet, since the controls are only there once OnInitDialog runs.
SheetFormDialog::SheetFormDialog(BramlexCadDoc* job, mcMaterialBlock* block, const SheetForm::Options& options)
    : m_form(std::make_unique<SheetForm>(job, block, options)), m_timer(this, SheetForm::TimerId)
{
}

// Members go in reverse order of declaration, so the timer and the adapter are destroyed before
// the form. Detaching the view first keeps the form's own destructor from reaching an adapter that
// is gone.
SheetFormDialog::~SheetFormDialog()
{
    m_timer.Stop();
    m_form->SetView(nullptr);
}

bool SheetFormDialog::Create(wxWindow* parent)
{
    return CreateFromTemplate(parent, SheetForm::TemplateId);
}

void SheetFormDialog::Adapter::FocusWidth()
{
    if (wxWindow* width = m_dialog.FindWindow(shWidth))
        width->SetFocus();
}

bool SheetFormDialog::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    BindControls();
    // From here ReadControls, ShowValues and UpdateControls act. The flag has to be up before
    // Start, whose first loading of the controls would otherwise show nothing.
    m_ready = true;
    m_form->SetView(&m_adapter);
    const SheetForm::Options& options = m_form->GetOptions();
    if (!options.unitsMayChange)
        for (int id : {shUnitsLabel, shInches, shMillimetres})
            EnableControl(id, false);
    // A file opened into a job without material gets no Cancel, as ForOpenedFile clears
    // cancelAllowed.
    if (!options.cancelAllowed)
        EnableControl(2, false);
    m_form->Start();
    return true;
}

// Each lambda that needs its control's id captures a copy, because the loop variable is gone by
// the time the event arrives.
void SheetFormDialog::BindControls()
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_form->OnTimer(); }, SheetForm::TimerId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnOK(); }, 1);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnCancel(); }, 2);
    // The thickness too, so that one OK cannot take is greyed and said as it is typed.
    for (int id : {shWidth, shHeight, shThickness, shOffsetX, shOffsetY, shDiameter})
        Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { m_form->OnEditChanged(id); }, id);
    for (int id : {shSurface, shTable})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnZZeroClicked(); }, id);
    for (int i = 0; i < 5; ++i)
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnDatumClicked(); }, shDatumFirst + i);
    for (int id : {shInches, shMillimetres})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnUnitsClicked(); }, id);
    for (int id : {shCentre, shScale})
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->OnFitClicked(); }, id);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_form->OnOffsetClicked(); }, shUseOffset);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_form->OnJobTypeClicked(); }, shFlatJob);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_form->OnSurfaceCentreClicked(); }, shSurfaceCentre);
    // A number is written in the job's format when its field loses the focus, never while typed.
    for (int id : {shWidth, shHeight, shThickness, shOffsetX, shOffsetY})
        if (wxTextCtrl* edit = GetEdit(id))
            edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& event) {
                // Skipping lets the text control finish its own focus handling, which wxWidgets
                // needs for this event.
                event.Skip();
                // Only text the person changed is rewritten, so tabbing through a field leaves its
                // digits alone. DiscardEdits clears the mark, so the next loss of focus does not
                // write again without new typing.
                if (wxTextCtrl* field = GetEdit(id); field && field->IsModified()) {
                    SetDouble(id, GetDouble(id), m_form->GetEditedBlock().IsMetric());
                    field->DiscardEdits();
                }
            });
}

// The form gets this through the adapter's NumberProblem, and UpdateControls asks it too, so both
// judge the same five fields.
std::wstring SheetFormDialog::GetSizesProblem()
{
    return GetNumberProblem({shWidth, shHeight, shThickness, shOffsetX, shOffsetY});
}

void SheetFormDialog::ReadControls()
{
    if (!m_ready)
        return;
    SheetForm& f = *m_form;
    // Inches only when that radio is set; with neither set the units read as millimetres.
    f.units = GetRadio(shInches, 1) == 0 ? 0 : 1;
    f.zZero = GetRadio(shTable, 1) == 0 ? 1 : 0;
    // With no datum radio set the index is negative and the form keeps the datum it had.
    if (const int datum = GetRadio(shDatumFirst, 5); datum >= 0)
        f.xyDatum = datum;
    f.width = GetDouble(shWidth);
    f.height = GetDouble(shHeight);
    f.thickness = GetDouble(shThickness);
    f.useOffset = GetCheck(shUseOffset);
    f.offsetX = GetDouble(shOffsetX);
    f.offsetY = GetDouble(shOffsetY);
    f.centreDrawing = GetCheck(shCentre);
    f.scaleDrawing = GetCheck(shScale);
}

void SheetFormDialog::ShowValues()
{
    if (!m_ready)
        return;
    const SheetForm& f = *m_form;
    // Numbers are written in the units of the edited block, not of the radio, which after a click
    // can hold the new units before the block has been converted.
    const bool metric = f.GetEditedBlock().IsMetric();
    SetRadio(f.units == 0 ? shInches : shMillimetres, 1, 0);
    SetRadio(f.zZero == 0 ? shSurface : shTable, 1, 0);
    SetRadio(shDatumFirst, 5, f.xyDatum);
    SetRadio(shFlatJob, 1, 0);
    SetDouble(shWidth, f.width, metric);
    SetDouble(shHeight, f.height, metric);
    SetDouble(shThickness, f.thickness, metric);
    SetCheck(shUseOffset, f.useOffset);
    SetDouble(shOffsetX, f.offsetX, metric);
    SetDouble(shOffsetY, f.offsetY, metric);
    SetCheck(shCentre, f.centreDrawing);
    SetCheck(shScale, f.scaleDrawing);
    const wxString unit = utGetString(f.GetUnitLabelId());
    for (int id : {1069, 1071, 1072})
        SetControlText(id, unit);
    ShowImage(SheetForm::PictureSurface, f.zZero == 0, false);
    ShowImage(SheetForm::PictureTable, f.zZero != 0, false);
    Refresh();
}

bool SheetFormDialog::UpdateControls()
{
    if (!m_ready)
        return false;
    const SheetForm& f = *m_form;
    // The sizes in the units of the edited block (they change with the units radio); above 100 m
    // OK asks, so only sizes no number field holds are refused here.
    const bool metric = f.GetEditedBlock().IsMetric();
    const std::pair<int, unsigned> sizes[] = {{shWidth, uiFieldName::Width},
                                              {shHeight, uiFieldName::Height},
                                              {shThickness, uiFieldName::Thickness}};
    const unsigned ownReasons[] = {SheetForm::IdsMaterialWidthNotPositive, SheetForm::IdsMaterialHeightNotPositive,
                                   SheetForm::IdsMaterialThicknessNotPositive};
    for (size_t i = 0; i < 3; ++i) {
        // Size gives the usual limits for the units; only the upper limit and the message for too
        // low a size are replaced.
        utNumberRange range = utNumberRange::Size(uiFieldName::Get(sizes[i].second), metric);
        range.high = utLargestPlainNumber;
        range.lowReasonId = ownReasons[i];
        SetNumberRange(sizes[i].first, range);
    }
    uiSetNumberField(this, shOffsetX, uiNumberKind::Position, uiFieldName::DatumOffsetX, metric);
    uiSetNumberField(this, shOffsetY, uiNumberKind::Position, uiFieldName::DatumOffsetY, metric);
    for (int id : {shCentre, shScale})
        EnableControl(id, f.GetOptions().fitOptions);
    // Without the offset box ticked both fields are greyed and show 0, so an offset of 5 typed
    // before is gone from its field and the next ReadControls finds 0 there.
    for (int id : {shOffsetX, shOffsetY}) {
        EnableControl(id, f.AreOffsetsEnabled());
        if (!f.AreOffsetsEnabled())
            SetDouble(id, 0.0, f.GetEditedBlock().IsMetric());
    }
    // Why OK is greyed, in the status bar and under the sizes: the first new job of a session
    // shows no status bar.
    std::wstring problem = GetSizesProblem();
    // A field's refusal of its text comes first: the form's own reason judges only the numbers
    // read, which mean little while a text is refused.
    if (problem.empty())
        problem = f.GetProblem();
    uiShowApplyState(this, 1, f.IsOkEnabled(), problem, {shWidth, shHeight, shThickness, shOffsetX, shOffsetY});
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(shProblem)); label && label->GetLabel() != problem) {
        // Wrap breaks the text the label already holds, so it has to follow SetLabel.
        label->SetLabel(problem);
        label->Wrap(200);
        label->Show(!problem.empty());
    }
    // Rotary output asks for the cylinder itself when the toolpaths are saved.
    EnableControl(shDiameter, false);
    ShowImage(SheetForm::PictureSurface, f.zZero == 0, false);
    ShowImage(SheetForm::PictureTable, f.zZero != 0, false);
    Refresh();
    return true;
}
