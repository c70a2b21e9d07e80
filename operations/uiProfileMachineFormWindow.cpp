/*
 * Connects the controls of the profile form to its presenter m_form, which holds the fields, the
 * tool and the settings. ShowFields writes the presenter's fields into the controls and
 * ReadControls brings them back. A handler that needs current values reads first, lets the
 * presenter act, shows the fields again if needed and ends with UpdateControls, which takes
 * pictures, enabling and visibility from the presenter's state. The functions at the end build
 * presenter and window for a new or an existing toolpath.
 */
#include "operations/uiProfileMachineFormWindow.h"

#include <wx/textctrl.h>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "operations/uiPassDepthDialog.h"
#include "operations/uiProfileAdvancedTabs.h"
#include "operations/uiTabFormWindow.h"
#include "operations/uiToolpathDialogData.h"
#include "operations/uiMachiningShell.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utStringTable.h"

namespace {
constexpr int idStart = 1182, idCut = 1183, idAllowance = 1133, idAllowanceLabel = 1238;
constexpr int idOutside = 1001, idInside = 1003, idOn = 1004, idDir0 = 1194, idDir1 = 1195;
constexpr int idKeepStart = 1237, idUseTabs = 1886, idTabLength = 1186, idTabThickness = 1189;
constexpr int idEditTabs = 1235, idRamping = 1460, idRampDistance = 1005, idInlayWidth = 1006;
constexpr int idInlayDepthLabel = 1843, idInlayWidthLabel = 1844, idSelectTool = 1177, idEditTool = 1178;
constexpr int idToolName = 1188, idPassDepths = 1179, idProject = 1000, idName = 1047, idSafeZ = 1058;
constexpr int idHome = 1054, idTabsControl = 1327, idRampLabel = 1464, idRampUnit = 1328;
constexpr int idTabLengthLabel = 1233, idTabThicknessLabel = 1234, idTabLengthUnit = 1190, idTabThicknessUnit = 1191;
constexpr int kUnitLabels[] = {1085, 1184, 1190, 1191, 1328, 1201};
}  // namespace

// The base is built before m_form, so form still owns the presenter when GetDocument is called;
// the move that empties it comes after. form must not be null.
uiProfileMachineFormWindow::uiProfileMachineFormWindow(std::unique_ptr<uiProfileMachineForm> form)
    : uiMachiningFormWindow(form->GetDocument(), true), m_form(std::move(form))
{
}

uiProfileMachineFormWindow::~uiProfileMachineFormWindow() = default;

// Gives null when the layout has no such control or it is of another type, so callers test the
// result.
uiProfileAdvancedTabs* uiProfileMachineFormWindow::Tabs() const
{
    return dynamic_cast<uiProfileAdvancedTabs*>(FindWindow(idTabsControl));
}

// The order matters: the presenter opens first so that its fields are there to show, the controls
// are filled and read back, the handlers are bound, and m_ready goes up last.
bool uiProfileMachineFormWindow::OnInitDialog()
{
    m_form->Open();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    const bool inlayMode = m_form->GetProfileMode() != 0;
    for (int id : {idOutside, idInside, idOn})
        Controls().Show(id, !inlayMode);
    Controls().Show(idProject, false);
    SetNumberField(idStart, uiNumberKind::SignedSize, uiFieldName::StartDepth);
    SetNumberField(idCut, uiNumberKind::Depth, uiFieldName::CutDepth);
    SetNumberField(idAllowance, uiNumberKind::SignedSize, uiFieldName::Allowance);
    SetNumberField(idTabLength, uiNumberKind::SizeOrZero, uiFieldName::Length);
    SetNumberField(idTabThickness, uiNumberKind::SizeOrZero, uiFieldName::Thickness);
    SetNumberField(idRampDistance, uiNumberKind::SizeOrZero, uiFieldName::RampDistance);
    // An empty tab control shows nothing.
    if (uiProfileAdvancedTabs* tabs = Tabs())
        tabs->Show(tabs->GetOptionPageCount() > 0);
    ShowFields(m_form->GetFields());
    ReadControls();
    const wxString unit = m_form->GetJob().GetUnitLabel();
    for (int id : kUnitLabels)
        Controls().SetText(id, unit);

    OnClick(1, [this] { OnCalculate(); });
    OnClick(2, [this] { OnClose(); });
    const int sides[] = {idOutside, idInside, idOn};
    // The index doubles as the profile type, so the order in sides counts: outside is 0, inside 1
    // and on 2, as in the GetRadio and SetRadio lists. i is captured by value because the handler
    // runs after the loop has ended.
    for (int i = 0; i < 3; ++i)
        OnClick(sides[i], [this, i] {
            m_form->SetProfileType(i);
            ReadControls();
            UpdateControls();
        });
    // Either direction radio brings its picture at once.
    for (int id : {idDir0, idDir1})
        OnClick(id, [this] {
            ReadControls();
            UpdateControls();
        });
    OnClick(idKeepStart, [this] {
        ReadControls();
        UpdateControls();
        // ReadControls has to come first, because the switch is taken from the presenter's record
        // and not from the check box. The switch is static, so it is not tied to this window.
        vcCadContour::SetStartPointDisplay(m_form->Settings().record.m_keepStartPoints);
        Refresh2dView();
    });
    OnClick(idUseTabs, [this] {
        ReadControls();
        UpdateControls();
        Refresh2dView();
    });
    OnClick(idRamping, [this] {
        ReadControls();
        UpdateControls();
    });
    OnClick(idEditTabs, [this] { EditTabs(); });
    OnClick(idPassDepths, [this] { EditPassDepths(); });
    // Typed values go to the presenter before the tool is chosen; otherwise ShowFields would
    // overwrite them with older ones.
    OnClick(idSelectTool, [this] {
        ReadControls();
        if (m_form->SelectTool(this))
            ShowFields(m_form->GetFields());
        UpdateControls();
    });
    OnClick(idEditTool, [this] {
        ReadControls();
        if (m_form->EditTool(this))
            ShowFields(m_form->GetFields());
        UpdateControls();
    });
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent&) {
            // Only the user's own typing is meant for the presenter: m_ready keeps out text events
            // before set-up is complete, and m_guard those caused when ShowFields writes the cut
            // depth.
            if (m_ready && !m_guard)
                m_form->OnCutDepthChanged(Controls().GetDouble(idCut));
        },
        idCut);

    UpdateControls();
    if (m_form->Settings().record.m_keepStartPoints) {
        vcCadContour::SetStartPointDisplay(true);
        Refresh2dView();
    }
    m_ready = true;
    return true;
}

void uiProfileMachineFormWindow::SetTaskPanelGroup(utTaskPanelGroup* group)
{
    uiMachiningFormWindow::SetTaskPanelGroup(group);
    if (uiProfileAdvancedTabs* tabs = Tabs()) {
        tabs->SetTaskPanelGroupAll(group);
        tabs->SetBackColour(GetPanelColour());
    }
}

void uiProfileMachineFormWindow::SelectionChanged()
{
    uiMachiningFormWindow::SelectionChanged();
    // The suppression test tells the form's own selection changes from the user's, so that the
    // form does not clear its own filter flag.
    if (m_form && !IsSelectionChangeSuppressed())
        m_form->Settings().filter.m_filterUsed = false;
}

// Starts from the presenter's fields and overwrites what the controls supply, so values without a
// usable control survive: the profile type in a nonzero mode, and the inlay steps outside mode 2.
// The const_cast is there because uiFormControls takes a non-const window; this method only reads
// through it.
uiProfileFormFields uiProfileMachineFormWindow::ReadFields() const
{
    uiFormControls c(const_cast<uiProfileMachineFormWindow*>(this));
    uiProfileFormFields f = m_form->GetFields();
    f.startDepth = c.GetDouble(idStart);
    f.cutDepth = c.GetDouble(idCut);
    f.allowance = c.GetDouble(idAllowance);
    f.profileType = m_form->GetProfileMode() == 0 ? c.GetRadio({idOutside, idInside, idOn}) : f.profileType;
    const int direction = c.GetRadio({idDir0, idDir1});
    // A negative result means neither radio is on; the earlier direction is then kept.
    if (direction >= 0)
        f.cutDirection = direction;
    f.keepStartPoints = c.GetCheck(idKeepStart);
    f.useTabs = c.GetCheck(idUseTabs);
    f.tabLength = c.GetDouble(idTabLength);
    f.tabThickness = c.GetDouble(idTabThickness);
    f.ramping = c.GetCheck(idRamping);
    f.rampDistance = c.GetDouble(idRampDistance);
    if (m_form->GetProfileMode() == 2) {
        f.inlayStepDepth = c.GetDouble(IdInlayStepDepth);
        f.inlayStepWidth = c.GetDouble(idInlayWidth);
    }
    f.projectToolpath = c.GetCheck(idProject);
    f.name = c.GetText(idName).ToStdWstring();
    return f;
}

void uiProfileMachineFormWindow::ShowFields(const uiProfileFormFields& f)
{
    const bool metric = m_form->GetJob().IsMetric();
    // The guard is a plain bool lowered at the end of the method, so an early return added in
    // between would leave later typing in the cut depth ignored.
    m_guard = true;
    uiFormControls& c = Controls();
    c.SetDouble(idStart, f.startDepth, metric);
    c.SetDouble(idCut, f.cutDepth, metric);
    c.SetDouble(idAllowance, f.allowance, metric);
    c.SetRadio({idOutside, idInside, idOn}, f.profileType);
    c.SetRadio({idDir0, idDir1}, f.cutDirection);
    c.SetCheck(idKeepStart, f.keepStartPoints);
    c.SetText(idSafeZ, m_form->SafeZText());
    c.SetText(idHome, m_form->HomeText());
    c.SetText(idName, f.name);
    c.SetCheck(idProject, f.projectToolpath);
    if (m_form->GetProfileMode() == 2) {
        c.SetDouble(IdInlayStepDepth, f.inlayStepDepth, metric);
        c.SetDouble(idInlayWidth, f.inlayStepWidth, metric);
    }
    c.SetCheck(idRamping, f.ramping);
    c.SetDouble(idRampDistance, f.rampDistance, metric);
    c.SetCheck(idUseTabs, f.useTabs);
    c.SetDouble(idTabLength, f.tabLength, metric);
    c.SetDouble(idTabThickness, f.tabThickness, metric);
    if (uiProfileAdvancedTabs* tabs = Tabs())
        tabs->ExchangeAll(false);
    m_guard = false;
}

void uiProfileMachineFormWindow::ReadControls()
{
    m_form->SetFields(ReadFields());
    // The tab pages are exchanged apart from uiProfileFormFields: true reads them in, and false in
    // ShowFields writes them out.
    if (uiProfileAdvancedTabs* tabs = Tabs())
        tabs->ExchangeAll(true);
}

void uiProfileMachineFormWindow::RefreshForm()
{
    ReadControls();
    if (m_form->RereadTool())
        ShowFields(m_form->GetFields());
    UpdateControls();
}

bool uiProfileMachineFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    if (!m_form)
        return false;
    const uiProfileFormState st = m_form->UpdateControls();
    // The six picture controls have consecutive ids. With st.picture equal to FirstPicture + 2,
    // the third is shown with image 1 and the other five are hidden with image 0.
    for (int id = uiProfileMachineForm::FirstPicture; id < uiProfileMachineForm::FirstPicture + 6; ++id) {
        ShowImage(id, id == st.picture, false);
        SetImageIndex(id, id == st.picture ? 1 : 0);
    }
    uiFormControls& c = Controls();
    c.Enable(idAllowance, st.allowanceEnabled);
    c.Enable(idAllowanceLabel, st.allowanceEnabled);
    c.SetText(idToolName, st.toolName);
    c.Enable(idToolName, st.toolNameEnabled);
    c.Enable(idSelectTool, true);
    c.Enable(idEditTool, st.editToolEnabled);
    if (uiProfileAdvancedTabs* tabs = Tabs())
        tabs->UpdateAll();
    // ShowFields and ReadFields still exchange the tick of this hidden box, so the presenter's
    // setting is carried through.
    c.Show(idProject, false);
    for (int id : {idRampDistance, idRampLabel, idRampUnit})
        c.Enable(id, st.rampFieldsEnabled);
    const bool calculate = ShowCalculateState(1, st.calculateEnabled);
    c.Enable(idUseTabs, true);
    for (int id : {idTabLength, idTabThickness, idEditTabs, idTabLengthLabel, idTabThicknessLabel, idTabLengthUnit,
                   idTabThicknessUnit})
        c.Enable(id, st.tabFieldsEnabled);
    for (int id : {IdInlayStepDepth, idInlayWidth, idInlayDepthLabel, idInlayWidthLabel})
        c.Show(id, st.inlayFieldsShown);
    Refresh();
    return calculate;
}

wxString uiProfileMachineFormWindow::GetToolTipText(int controlId)
{
    if (controlId == idToolName)
        return m_form->GetToolGroupPath();
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

void uiProfileMachineFormWindow::Refresh2dView()
{
    if (BramlexCadDoc* doc = m_form->GetDocument())
        doc->RedrawView();
}

void uiProfileMachineFormWindow::OnCalculate()
{
    if (IsAppWorking() || RefusesTypedNumber())
        return;
    ReadControls();
    switch (m_form->OnCalculate()) {
    case uiProfileMachineForm::CalcReplaced:
        // The simulation form takes the form's place in front of the 3D view.
        uiGetMachiningShell().BringUp3dView();
        if (!uiGetMachiningShell().ShowSimulationForm())
            CloseForm();
        // The steps below are skipped because this form has been closed or has given way to the
        // simulation form.
        return;
    case uiProfileMachineForm::CalcKeptOpen:
    case uiProfileMachineForm::CalcNotBuilt:
        // The presenter's fields may differ from the controls after the attempt, so they are shown
        // again. A refused calculation leaves the typed text alone.
        ShowFields(m_form->GetFields());
        break;
    case uiProfileMachineForm::CalcRefused:
        break;
    }
    UpdateControls();
    Refresh2dView();
}

void uiProfileMachineFormWindow::OnClose()
{
    if (IsAppWorking())
        return;
    m_form->OnClose();
    CloseForm();
}

void uiProfileMachineFormWindow::EditTabs()
{
    ReadControls();
    // The snapshot is moved into the tab form, which then owns it. On null no tab form opens, and
    // this one just refreshes its control states.
    std::unique_ptr<uiToolpathDialogData> snapshot = m_form->EditTabs();
    if (!snapshot) {
        UpdateControls();
        return;
    }
    BramlexCadDoc* doc = m_form->GetDocument();
    if (!doc)
        return;
    auto* tabs = new uiTabFormWindow(std::make_unique<uiTabForm>(*doc, std::move(snapshot)));
    ShowToolpathForm(tabs, uiTabForm::TemplateId, static_cast<int>(uiTabForm::CaptionId), uiTabForm::IconId);
}

void uiProfileMachineFormWindow::EditPassDepths()
{
    ReadControls();
    double cutDepth = 0.0;
    // GetTool also sets cutDepth through its reference parameter. The controls were read before
    // this, so the dialog gets the presenter's current depth and not one from before the typing.
    const mcTool* tool = m_form->GetTool(cutDepth);
    uiRunPassDepthDialog(this, m_form->GetJob(), cutDepth, tool, m_form->Settings().depths);
}

bool OpenProfileMachineForm(std::unique_ptr<uiProfileMachineForm> form)
{
    // Both ids are fetched before the move, after which form is null and can no longer be asked.
    const unsigned caption = form->GetCaptionId();
    const int icon = form->GetIconId();
    auto* window = new uiProfileMachineFormWindow(std::move(form));
    return ShowToolpathForm(window, uiProfileMachineForm::TemplateId, static_cast<int>(caption), icon);
}

bool OpenNewProfileMachineForm(BramlexCadDoc& doc)
{
    return OpenProfileMachineForm(std::make_unique<uiProfileMachineForm>(doc, nullptr, 0));
}

bool EditProfileToolpath(BramlexCadDoc& doc, mcToolpath& toolpath)
{
    auto form = std::make_unique<uiProfileMachineForm>(doc, nullptr, 0);
    // The window is created after the toolpath has loaded; on failure the unique_ptr frees the
    // presenter and nothing is shown.
    if (!form->LoadToolpath(&toolpath))
        return false;
    return OpenProfileMachineForm(std::move(form));
}
