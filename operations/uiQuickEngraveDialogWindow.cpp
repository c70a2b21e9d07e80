#include "operations/uiQuickEngraveDialogWindow.h"

#include <wx/spinbutt.h>

#include "document/BramlexCadDoc.h"
#include "post/windows/mcSaverControls.h"
#include "operations/ToolpathSaveFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utUuid.h"

namespace {
using F = uiQuickEngraveDialog;
}  // namespace

uiQuickEngraveDialogWindow::uiQuickEngraveDialogWindow(std::unique_ptr<uiQuickEngraveDialog> form)
    : uiMachiningFormWindow(form->StylesGroupBox()), m_form(std::move(form))
{
}

uiQuickEngraveDialogWindow::~uiQuickEngraveDialogWindow()
{
    m_form->SetView(nullptr);
}

bool uiQuickEngraveDialogWindow::OnInitDialog()
{
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    uiFormControls& c = Controls();
    c.Show(F::IdSelectByFilter, false);
    const wxString unit = m_form->UnitLabel();
    for (int id : {F::IdCutUnit, F::IdStepoverUnit, F::IdNoseUnit})
        c.SetText(id, unit);

    OnClick(F::IdCalculate, [this] {
        if (IsAppWorking())
            return;
        ReadControls();
        m_form->Calculate();
    });
    OnClick(F::IdClose, [this] {
        if (!IsAppWorking())
            CloseForm();
    });
    for (const int id : {F::IdChooseTool, F::IdEditTool}) {
        OnClick(id, [this, id] {
            if (IsAppWorking())
                return;
            ReadControls();
            if (id == F::IdChooseTool ? m_form->ChooseTool(this) : m_form->EditTool(this))
                UpdateControls();
        });
    }
    for (const int id : {F::IdOutline, F::IdFill, F::IdOffsetFill, F::IdRasterFill, F::IdSecondRaster, F::IdUseNoseCone})
        OnClick(id, [this] { UpdateControls(); });
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_showing)
            m_form->OnNameChanged();
    }, F::IdName);
    auto spin = [this](int delta) {
        ReadControls();
        Controls().SetInt(F::IdNosePasses, m_form->SpinPasses(delta));
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent&) { spin(1); }, F::IdNoseSpin);
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent&) { spin(-1); }, F::IdNoseSpin);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!IsAppWorking())
            m_form->SelectByFilter();
    }, F::IdSelectByFilter);
    // Save goes through the form: it calculates first when nothing was calculated. (Bound on
    // the button, a handler of the window's would never see the click.)
    mcBindSaverControls(this, *m_form, [this] {
        if (IsAppWorking())
            return;
        ReadControls();
        m_form->Save();
    });
    m_form->SetShow3dView([] { uiGetMachiningShell().BringUp3dView(); });
    m_form->SetView(this);
    m_form->OnInitDialog();
    ShowValues();
    m_ready = true;
    UpdateControls();
    return true;
}

void uiQuickEngraveDialogWindow::ShowValues()
{
    m_showing = true;
    const bool metric = GetAppServices().IsJobMetric();
    const F::Values v = m_form->GetValues();
    uiFormControls& c = Controls();
    c.SetDouble(F::IdCutDepth, v.cutDepth, metric);
    c.SetRadio({F::IdOutline, F::IdFill}, v.outline ? 0 : 1);
    c.SetDouble(F::IdStepover, v.stepover, metric);
    c.SetRadio({F::IdOffsetFill, F::IdRasterFill}, v.rasterFill ? 1 : 0);
    c.SetDouble(F::IdRasterAngle, v.rasterAngle, metric, 1);
    c.SetCheck(F::IdSecondRaster, v.secondRaster);
    c.SetCheck(F::IdUseNoseCone, v.useNoseCone);
    c.SetDouble(F::IdNoseDepth, v.noseConeDepth, metric);
    c.SetInt(F::IdNosePasses, v.noseConePasses);
    c.SetText(F::IdSafeZ, m_form->SafeZText());
    c.SetText(F::IdHome, m_form->HomeText());
    c.SetText(F::IdName, v.name);
    m_showing = false;
}

void uiQuickEngraveDialogWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    F::Values v;
    v.cutDepth = c.GetDouble(F::IdCutDepth);
    v.outline = c.GetRadio({F::IdOutline, F::IdFill}) != 1;
    v.stepover = c.GetDouble(F::IdStepover);
    v.rasterFill = c.GetRadio({F::IdOffsetFill, F::IdRasterFill}) == 1;
    v.rasterAngle = c.GetDouble(F::IdRasterAngle);
    v.secondRaster = c.GetCheck(F::IdSecondRaster);
    v.useNoseCone = c.GetCheck(F::IdUseNoseCone);
    v.noseConeDepth = c.GetDouble(F::IdNoseDepth);
    v.noseConePasses = c.GetInt(F::IdNosePasses);
    v.name = c.GetText(F::IdName).ToStdWstring();
    m_form->ReadControls(v);
    // Passes typed below 1 come back as 1.
    if (v.noseConePasses < 1)
        Controls().SetInt(F::IdNosePasses, m_form->GetValues().noseConePasses);
}

bool uiQuickEngraveDialogWindow::UpdateControls()
{
    // The base's start asks before the controls hold the form's values.
    if (m_ready)
        ReadControls();
    return m_form->UpdateControls();
}

void uiQuickEngraveDialogWindow::ControlsChanged()
{
    mcShowSaverControls(this, *m_form);
    const F::ControlState s = m_form->GetControlState();
    SetImageIndex(F::IdPictureOutline, s.outlinePicture);
    SetImageIndex(F::IdPictureOffset, s.offsetPicture);
    SetImageIndex(F::IdPictureRaster, s.rasterPicture);
    SetImageIndex(F::IdPictureCross, s.crossPicture);
    uiFormControls& c = Controls();
    for (int id : {F::IdFillLabel, F::IdStepover, F::IdStepoverUnit, F::IdOffsetFill, F::IdRasterFill})
        c.Enable(id, s.fillControls);
    for (int id : {F::IdRasterLabel, F::IdRasterAngle, F::IdRasterUnit, F::IdSecondRaster})
        c.Enable(id, s.rasterControls);
    for (int id : {F::IdNoseLabel, F::IdNoseDepth, F::IdNoseUnit, F::IdPassesLabel, F::IdNosePasses, F::IdNoseSpin})
        c.Enable(id, s.noseControls);
    c.SetText(F::IdToolName, m_form->ToolNameText());
    c.Enable(F::IdToolName, s.toolName);
    c.Enable(F::IdChooseTool, s.chooseTool);
    c.Enable(F::IdEditTool, s.editTool);
    c.SetText(F::IdFilterReadout, m_form->FilterText());
    c.Enable(F::IdCalculate, s.calculate);
    Refresh();
}

const mcTool* uiQuickEngraveDialogWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->Record().m_cutDepth;
    return m_form->GetTool();
}

wxString uiQuickEngraveDialogWindow::GetToolTipText(int controlId)
{
    if (controlId == F::IdToolName)
        return m_form->ToolTipText();
    return uiMachiningFormWindow::GetToolTipText(controlId);
}


bool OpenQuickEngraveForm(mcToolpath* toolpath)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc || !uiHasMachiningShell())
        return false;
    std::unique_ptr<mcSaverDialogs> dialogs = MakeFrameSaverDialogs(uiGetMachiningShell());
    mcSaverServices services;
    services.dialogs = dialogs.get();
    services.documentPath = [] {
        BramlexCadDoc* open = GetActiveCadDoc();
        return open ? open->GetPathName() : std::wstring();
    };
    auto form = std::make_unique<uiQuickEngraveDialog>(&doc->GetParameterList(), true, std::move(services));
    if (toolpath && !form->LoadToolpath(toolpath))
        return false;
    auto* window = new uiQuickEngraveDialogWindow(std::move(form));
    window->KeepDialogs(std::move(dialogs));
    return ShowToolpathForm(window, F::TemplateId, F::CaptionId, toolpath ? F::EditIconId : F::IconId);
}

namespace {
// A quick engrave toolpath reopens in this form.
const bool s_quickEngraveEditor = [] {
    mcToolpathManager::RegisterEditor(L"uiQuickEngraveDialog",
                                      [](mcToolpath& toolpath) { return OpenQuickEngraveForm(&toolpath); });
    return true;
}();
}  // namespace
