/*
 * Connects the controls of the quick engrave layout to a form object that holds the values and
 * does the work. Calculate, Save, the tool buttons and the passes spin first copy the controls
 * into the form with ReadControls and then ask the form to act; ControlsChanged draws the state
 * that results. ShowValues goes the other way and fills the controls at opening. Two flags guard
 * that start: m_showing marks text set by the program, and m_ready stays false until the controls
 * hold the form's values. OpenQuickEngraveForm builds the saver's dialogs, the form and the
 * window, in that order.
 */
#include "operations/uiQuickEngraveDialogWindow.h"

#include <wx/spinbutt.h>

#include "document/BramlexCadDoc.h"
#include "post/windows/mcSaverControls.h"
#include "operations/ToolpathSaveFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/CCalcEdit.h"
#include "util/utAppServices.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
using EngraveForm = uiQuickEngraveDialog;
constexpr unsigned kPassesName = 1255;
}  // namespace

// The base is built before m_form, so it can still read the document and the group box style from
// the form argument; the move into m_form happens after that.
uiQuickEngraveDialogWindow::uiQuickEngraveDialogWindow(std::unique_ptr<uiQuickEngraveDialog> form)
    : uiMachiningFormWindow(form->GetDocument(), form->StylesGroupBox()), m_form(std::move(form))
{
}

uiQuickEngraveDialogWindow::~uiQuickEngraveDialogWindow()
{
    // The form holds this window as its view. The link is cut while the form still exists, so
    // nothing it does during its own destruction can call back into a window that is half gone.
    m_form->SetView(nullptr);
}

// The order of the steps matters: the fields get their number rules, the handlers are bound, the
// form gets its view and loads its values, and only then are the controls filled and m_ready set.
bool uiQuickEngraveDialogWindow::OnInitDialog()
{
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    uiFormControls& c = Controls();
    c.Show(EngraveForm::IdSelectByFilter, false);
    const wxString unit = m_form->UnitLabel();
    for (int id : {EngraveForm::IdCutUnit, EngraveForm::IdStepoverUnit, EngraveForm::IdNoseUnit})
        c.SetText(id, unit);
    SetNumberField(EngraveForm::IdCutDepth, uiNumberKind::Depth, uiFieldName::CutDepth);
    SetNumberField(EngraveForm::IdStepover, uiNumberKind::SizeOrZero, uiFieldName::Stepover);
    SetNumberField(EngraveForm::IdRasterAngle, uiNumberKind::Angle, uiFieldName::RasterAngle);
    SetNumberField(EngraveForm::IdNoseDepth, uiNumberKind::SignedSize, uiFieldName::NoseConeDepth);
    // The passes take whole numbers only, as far as their spin button goes.
    if (auto* passes = dynamic_cast<CCalcEdit*>(FindWindow(EngraveForm::IdNosePasses))) {
        // The range starts without limits and carries the field's name, then is narrowed to whole
        // numbers from 1 to MaxNosePasses.
        utNumberRange count = utNumberRange::Any(utGetString(kPassesName));
        count.low = 1;
        count.high = EngraveForm::MaxNosePasses;
        count.whole = true;
        passes->SetNumberRange(count);
    }

    // A click is dropped while the program is busy or a typed number is refused. The controls are
    // read only after that check, because the form calculates from its own copy of the values and
    // not from the controls.
    OnClick(EngraveForm::IdCalculate, [this] {
        if (IsAppWorking() || RefusesTypedNumber())
            return;
        ReadControls();
        m_form->Calculate();
    });
    OnClick(EngraveForm::IdClose, [this] {
        if (!IsAppWorking())
            CloseForm();
    });
    for (const int id : {EngraveForm::IdChooseTool, EngraveForm::IdEditTool}) {
        // The id is captured by value, since the loop variable is gone by the time the button is
        // clicked.
        OnClick(id, [this, id] {
            if (IsAppWorking())
                return;
            // Pending input is stored before the tool dialog opens. The controls are updated only
            // when the tool was really replaced, so a cancelled dialog changes nothing on screen.
            ReadControls();
            if (id == EngraveForm::IdChooseTool ? m_form->ChooseTool(this) : m_form->EditTool(this))
                UpdateControls();
        });
    }
    for (const int id : {EngraveForm::IdOutline, EngraveForm::IdFill, EngraveForm::IdOffsetFill,
                         EngraveForm::IdRasterFill, EngraveForm::IdSecondRaster, EngraveForm::IdUseNoseCone})
        OnClick(id, [this] { UpdateControls(); });
    // Filling the name by program can raise the same event as typing. Without the m_showing test,
    // merely showing a toolpath's name would count as a new name, and the next Calculate would
    // start a new toolpath instead of replacing the shown one.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_showing)
            m_form->OnNameChanged();
    }, EngraveForm::IdName);
    // Reading first makes the step start from the count now in the field, even one just typed:
    // with 4 typed, an up click shows 5. The result comes from the form, which keeps it within its
    // limits.
    auto spin = [this](int delta) {
        ReadControls();
        Controls().SetInt(EngraveForm::IdNosePasses, m_form->SpinPasses(delta));
    };
    Bind(wxEVT_SPIN_UP, [spin](wxSpinEvent&) { spin(1); }, EngraveForm::IdNoseSpin);
    Bind(wxEVT_SPIN_DOWN, [spin](wxSpinEvent&) { spin(-1); }, EngraveForm::IdNoseSpin);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!IsAppWorking())
            m_form->SelectByFilter();
    }, EngraveForm::IdSelectByFilter);
    // Save goes through the form: it calculates first when nothing was calculated. (Bound on
    // the button, a handler of the window's would never see the click.)
    mcBindSaverControls(this, *m_form, [this] {
        if (IsAppWorking() || RefusesTypedNumber())
            return;
        ReadControls();
        m_form->Save();
    });
    m_form->SetShow3dView([] { uiGetMachiningShell().BringUp3dView(); });
    // The view is set before the form starts, so update requests made during the start already
    // reach this window. They must not read the controls yet, which is why m_ready turns true only
    // after ShowValues; set earlier, it would let empty controls overwrite the remembered values.
    m_form->SetView(this);
    m_form->OnInitDialog();
    ShowValues();
    m_ready = true;
    UpdateControls();
    return true;
}

void uiQuickEngraveDialogWindow::ShowValues()
{
    // Must be reset at the end of the method; left on, it would make the name field ignore what
    // the user types.
    m_showing = true;
    const bool metric = m_form->GetJob().IsMetric();
    const EngraveForm::Values v = m_form->GetValues();
    uiFormControls& c = Controls();
    c.SetDouble(EngraveForm::IdCutDepth, v.cutDepth, metric);
    c.SetRadio({EngraveForm::IdOutline, EngraveForm::IdFill}, v.outline ? 0 : 1);
    c.SetDouble(EngraveForm::IdStepover, v.stepover, metric);
    c.SetRadio({EngraveForm::IdOffsetFill, EngraveForm::IdRasterFill}, v.rasterFill ? 1 : 0);
    c.SetDouble(EngraveForm::IdRasterAngle, v.rasterAngle, metric, 1);
    c.SetCheck(EngraveForm::IdSecondRaster, v.secondRaster);
    c.SetCheck(EngraveForm::IdUseNoseCone, v.useNoseCone);
    c.SetDouble(EngraveForm::IdNoseDepth, v.noseConeDepth, metric);
    c.SetInt(EngraveForm::IdNosePasses, v.noseConePasses);
    c.SetText(EngraveForm::IdSafeZ, m_form->SafeZText());
    c.SetText(EngraveForm::IdHome, m_form->HomeText());
    c.SetText(EngraveForm::IdName, v.name);
    m_showing = false;
}

// Takes everything in one go, so each caller hands the form a complete set. The safe Z and home
// texts are left out because they are read-outs the user cannot change through this form.
void uiQuickEngraveDialogWindow::ReadControls()
{
    const uiFormControls& c = Controls();
    EngraveForm::Values v;
    v.cutDepth = c.GetDouble(EngraveForm::IdCutDepth);
    // Any answer but 1 counts as outline, so a group with no button chosen falls back to outline.
    // The fill style below tests for 1 instead and falls back to offset fill.
    v.outline = c.GetRadio({EngraveForm::IdOutline, EngraveForm::IdFill}) != 1;
    v.stepover = c.GetDouble(EngraveForm::IdStepover);
    v.rasterFill = c.GetRadio({EngraveForm::IdOffsetFill, EngraveForm::IdRasterFill}) == 1;
    v.rasterAngle = c.GetDouble(EngraveForm::IdRasterAngle);
    v.secondRaster = c.GetCheck(EngraveForm::IdSecondRaster);
    v.useNoseCone = c.GetCheck(EngraveForm::IdUseNoseCone);
    v.noseConeDepth = c.GetDouble(EngraveForm::IdNoseDepth);
    v.noseConePasses = c.GetInt(EngraveForm::IdNosePasses);
    v.name = c.GetText(EngraveForm::IdName).ToStdWstring();
    m_form->ReadControls(v);
    // Passes typed below 1 come back as 1.
    if (v.noseConePasses < 1)
        Controls().SetInt(EngraveForm::IdNosePasses, m_form->GetValues().noseConePasses);
}

// The typed values are stored before the tool is reread, so they survive the refresh that follows
// a changed tool.
void uiQuickEngraveDialogWindow::RefreshForm()
{
    ReadControls();
    if (m_form->RereadTool())
        UpdateControls();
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
    // This comes first because it sets the Save button from the saver's own state. The last test
    // in this method may then grey Save again; in the opposite order that would be undone. When
    // the form itself does not allow Calculate, Save keeps the state given here.
    mcShowSaverControls(this, *m_form);
    const EngraveForm::ControlState s = m_form->GetControlState();
    SetImageIndex(EngraveForm::IdPictureOutline, s.outlinePicture);
    SetImageIndex(EngraveForm::IdPictureOffset, s.offsetPicture);
    SetImageIndex(EngraveForm::IdPictureRaster, s.rasterPicture);
    SetImageIndex(EngraveForm::IdPictureCross, s.crossPicture);
    uiFormControls& c = Controls();
    for (int id : {EngraveForm::IdFillLabel, EngraveForm::IdStepover, EngraveForm::IdStepoverUnit,
                   EngraveForm::IdOffsetFill, EngraveForm::IdRasterFill})
        c.Enable(id, s.fillControls);
    for (int id : {EngraveForm::IdRasterLabel, EngraveForm::IdRasterAngle, EngraveForm::IdRasterUnit,
                   EngraveForm::IdSecondRaster})
        c.Enable(id, s.rasterControls);
    for (int id : {EngraveForm::IdNoseLabel, EngraveForm::IdNoseDepth, EngraveForm::IdNoseUnit,
                   EngraveForm::IdPassesLabel, EngraveForm::IdNosePasses, EngraveForm::IdNoseSpin})
        c.Enable(id, s.noseControls);
    c.SetText(EngraveForm::IdToolName, m_form->ToolNameText());
    c.Enable(EngraveForm::IdToolName, s.toolName);
    c.Enable(EngraveForm::IdChooseTool, s.chooseTool);
    c.Enable(EngraveForm::IdEditTool, s.editTool);
    c.SetText(EngraveForm::IdFilterReadout, m_form->FilterText());
    // Save calculates first: a number the form cannot take greys it as it greys Calculate.
    if (!ShowCalculateState(EngraveForm::IdCalculate, s.calculate) && s.calculate)
        c.Enable(mcToolpathSaver::IdSave, false);
    Refresh();
}

// The depth is the one last read into the form's record, so text typed since then is not in it.
const mcTool* uiQuickEngraveDialogWindow::GetTool(double& cutDepth)
{
    cutDepth = m_form->Record().m_cutDepth;
    return m_form->GetTool();
}

wxString uiQuickEngraveDialogWindow::GetToolTipText(int controlId)
{
    if (controlId == EngraveForm::IdToolName)
        return m_form->ToolTipText();
    return uiMachiningFormWindow::GetToolTipText(controlId);
}

bool OpenQuickEngraveForm(BramlexCadDoc& doc, mcToolpath* toolpath)
{
    if (!uiHasMachiningShell())
        return false;
    std::unique_ptr<mcSaverDialogs> dialogs = MakeFrameSaverDialogs(uiGetMachiningShell());
    mcSaverServices services;
    // The services carry only a plain pointer. The dialogs are handed to the window below, and
    // moving the unique_ptr leaves the object at the same address, so the pointer stays good for
    // the form.
    services.dialogs = dialogs.get();
    // The document is held through a reference that can report it gone, so a path asked for after
    // the job was closed is empty instead of read from a dead document.
    services.documentPath = [job = bcdDocumentRef(doc)] {
        BramlexCadDoc* open = job.Get();
        return open ? open->GetPathName() : std::wstring();
    };
    auto form = std::make_unique<uiQuickEngraveDialog>(doc, &doc.GetParameterList(), true, std::move(services));
    // A toolpath whose values cannot be read ends the opening before any window exists; the form
    // and dialogs are then released by their owners here.
    if (toolpath && !form->LoadToolpath(toolpath))
        return false;
    auto* window = new uiQuickEngraveDialogWindow(std::move(form));
    window->KeepDialogs(std::move(dialogs));
    return ShowToolpathForm(window, EngraveForm::TemplateId, EngraveForm::CaptionId,
                            toolpath ? EngraveForm::EditIconId : EngraveForm::IconId);
}
