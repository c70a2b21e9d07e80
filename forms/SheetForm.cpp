#include "forms/SheetForm.h"

#include <algorithm>
#include <cmath>

#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadView.h"
#include "document/uiFormShell.h"
#include "document/bcdJobPosition.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"
#include "view3d/CSimulationForm.h"

unsigned char SheetForm::s_busy = 0;

namespace {

constexpr double identityTolerance = 0.00001;
constexpr double zoomMargin = 0.1;

// One change of the job setup as an undo step: the job's material before and after it, and the
// transform the drawing took to follow the new size or units.
class JobSetupUndoState : public umUndoRedoState {
public:
    JobSetupUndoState(const mcMaterialBlock& before, const mcMaterialBlock& after, const geMatrix3& applied)
        : umUndoRedoState(static_cast<int32_t>(SheetForm::IdsCaption)), m_before(before), m_after(after),
          m_applied(applied)
    {
    }
    bool Undo(umUndoDocument* document) override
    {
        geMatrix3 inverse = geMatrix3::Identity();
        if (!m_applied.IsIdentity(identityTolerance) && !m_applied.Inverse(inverse))
            return false;
        return Put(document, m_before, inverse);
    }
    bool Redo(umUndoDocument* document) override { return Put(document, m_after, m_applied); }
    int32_t GetMemorySize() const override { return baseMemorySize + 2 * static_cast<int32_t>(sizeof(mcMaterialBlock)); }

private:
    static bool Put(umUndoDocument* document, const mcMaterialBlock& block, const geMatrix3& transform)
    {
        auto* doc = dynamic_cast<BramlexCadDoc*>(document);
        if (!doc)
            return false;
        GetJobMaterialBlock() = block;
        if (!transform.IsIdentity(identityTolerance))
            doc->TransformAllObjects(transform);
        if (doc->HasSimulation())
            doc->ResetSimulation();
        theToolpathManager.InvalidateAllBounds();
        theToolpathManager.CheckToolpathsAgainstMaterial(true);
        doc->UpdateSheetLayout();
        doc->RedrawView(true);
        return true;
    }

    mcMaterialBlock m_before;
    mcMaterialBlock m_after;
    geMatrix3 m_applied;
};

}  // namespace

bool SheetFormValues::SizeOrSetupDiffers(const SheetFormValues& o) const
{
    if (width != o.width || height != o.height || xyDatum != o.xyDatum || useOffset != o.useOffset)
        return true;
    if (useOffset && (offsetX != o.offsetX || offsetY != o.offsetY))
        return true;
    return centreDrawing != o.centreDrawing || scaleDrawing != o.scaleDrawing || metric != o.metric;
}

bool SheetFormValues::ZSetupDiffers(const SheetFormValues& o) const
{
    return zOnSurface != o.zOnSurface || thickness != o.thickness;
}

bool SheetFormValues::XYDatumDiffers(const SheetFormValues& o) const
{
    if (useOffset != o.useOffset || xyDatum != o.xyDatum)
        return true;
    return useOffset && (offsetX != o.offsetX || offsetY != o.offsetY);
}

SheetForm::SheetForm(BramlexCadDoc* job, mcMaterialBlock* block, const Options& options)
    : uiDrawingPanelPresenter(L"uiSheetForm", job), m_options(options)
{
    ++uiOpenJobSetupForms();
    SetFullHeight(false);
    if (m_options.newJob)
        uiGetFormShell().SetStartupPlainBackground(false);
    SetMaterialBlock(block);
}

SheetForm::~SheetForm()
{
    --uiOpenJobSetupForms();
    if (m_options.newJob)
        uiGetFormShell().SetStartupPlainBackground(true);
    else if (GetDoc())
        uiGetFormShell().FocusView();
}

void SheetForm::SetMaterialBlock(mcMaterialBlock* block)
{
    m_live = block;
    if (!block)
        return;
    m_starting = *block;
    m_edited = *block;
    units = block->IsMetric() ? 1 : 0;
    zZero = block->GetZOriginMode() == mcMaterialBlock::ZSurface ? 0 : 1;
    xyDatum = block->GetXYOriginMode();
}

namespace {
// The number a field shows for value: the text the window writes, read back.
double AsShown(double value, bool metric)
{
    return utParseEditDouble(utEditDoubleText(value, metric, -1));
}

// Equal but for the last bits a redefinition of the block may move.
bool SameSize(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}
}  // namespace

void SheetForm::ReadValues()
{
    ReadControls();
    // The fields show 3 decimals in mm and 4 in inches: 18 mm is 0.7087 in there, and taking that
    // text for the number would come back as 18.001 mm.
    const bool metric = m_edited.IsMetric();
    if (thickness == AsShown(m_edited.GetThickness(), metric))
        thickness = m_edited.GetThickness();
    if (!m_edited.IsEmpty()) {
        const gePoint2 datum = m_edited.GetXYOrigin();
        if (offsetX == AsShown(datum.x, metric))
            offsetX = datum.x;
        if (offsetY == AsShown(datum.y, metric))
            offsetY = datum.y;
    }
}

void SheetForm::ConvertUnits(bool oldMetric, bool newMetric)
{
    // Saving took the new units with the numbers still in the old ones.
    m_edited.SetUnits(oldMetric, false);
    const mcMaterialBlock now = m_edited;
    m_edited.SetUnits(newMetric, true);
    // Back to the units of the last change: every size left as that change made it takes the value
    // it had before, so that 18 mm is 18 mm again and not 18 x 0.03937007874 x 25.4.
    if (m_unitSwitch && m_unitSwitch->before.IsMetric() == newMetric && !now.IsEmpty() &&
        !m_unitSwitch->after.IsEmpty() && !m_unitSwitch->before.IsEmpty()) {
        const mcMaterialBlock& after = m_unitSwitch->after;
        const mcMaterialBlock& before = m_unitSwitch->before;
        const auto pick = [](double current, double switched, double earlier, double converted) {
            return SameSize(current, switched) ? earlier : converted;
        };
        const gePoint2 datum(pick(now.GetXYOrigin().x, after.GetXYOrigin().x, before.GetXYOrigin().x,
                                  m_edited.GetXYOrigin().x),
                             pick(now.GetXYOrigin().y, after.GetXYOrigin().y, before.GetXYOrigin().y,
                                  m_edited.GetXYOrigin().y));
        mcMaterialBlock restored = m_edited;
        if (restored.Define(newMetric, pick(now.GetWidth(), after.GetWidth(), before.GetWidth(), m_edited.GetWidth()),
                            pick(now.GetHeight(), after.GetHeight(), before.GetHeight(), m_edited.GetHeight()),
                            pick(now.GetThickness(), after.GetThickness(), before.GetThickness(),
                                 m_edited.GetThickness()),
                            now.GetXYOriginMode(), datum, now.GetZOriginMode()))
            m_edited = restored;
    }
    m_unitSwitch = UnitSwitch{now, m_edited};
}

void SheetForm::SaveData()
{
    ReadValues();
    const double w = widthTyped ? width : m_edited.GetWidth();
    const double h = heightTyped ? height : m_edited.GetHeight();
    const gePoint2 datum = useOffset ? gePoint2(offsetX, offsetY) : gePoint2(0.0, 0.0);
    m_edited.Define(units == 1, w, h, thickness, xyDatum, datum,
                    zZero == 1 ? mcMaterialBlock::ZTable : mcMaterialBlock::ZSurface);
}

void SheetForm::LoadData()
{
    width = m_edited.GetWidth();
    height = m_edited.GetHeight();
    thickness = m_edited.GetThickness();
    widthTyped = heightTyped = false;
    const gePoint2 datum = m_edited.IsEmpty() ? gePoint2(0.0, 0.0) : m_edited.GetXYOrigin();
    useOffset = std::fabs(datum.x) > 0.0001 || std::fabs(datum.y) > 0.0001;
    offsetX = datum.x;
    offsetY = datum.y;
    ShowValues();
}

SheetFormValues SheetForm::GetValues() const
{
    SheetFormValues v;
    v.valid = true;
    v.width = widthTyped ? width : m_edited.GetWidth();
    v.height = heightTyped ? height : m_edited.GetHeight();
    v.zOnSurface = zZero == 0;
    v.thickness = thickness;
    v.xyDatum = xyDatum;
    v.useOffset = useOffset;
    v.offsetX = offsetX;
    v.offsetY = offsetY;
    v.centreDrawing = centreDrawing;
    v.scaleDrawing = scaleDrawing;
    v.metric = units == 1;
    return v;
}

unsigned SheetForm::GetUnitLabelId() const
{
    return m_edited.IsMetric() ? utAppServices::IdsMillimetres : utAppServices::IdsInches;
}

void SheetForm::Start()
{
    LoadData();
    if (m_edited.IsEmpty()) {
        xyDatum = 0;
        useOffset = false;
        ShowValues();
    }
    UpdateControls();
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->DeselectAll();
        if (m_view)
            m_view->StartTimer(1000);
        m_drawingBox = doc->GetObjectsBounds();
    }
    m_initial = GetValues();
}

void SheetForm::UpdateControls()
{
    if (m_updating)
        return;
    m_updating = true;
    // Only the offsets are written here (zero while unused): this runs after every key typed into
    // the other fields, which keep what the user typed until they lose the focus.
    if (!useOffset)
        offsetX = offsetY = 0.0;
    RefreshControls();
    m_updating = false;
}

void SheetForm::OnEditChanged(int controlId)
{
    ReadValues();
    if (controlId == 1073)
        widthTyped = true;
    else if (controlId == 1074)
        heightTyped = true;
    UpdateControls();
    if (m_view)
        m_view->StartTimer(500);
}

void SheetForm::OnTimer()
{
    if (m_view) {
        m_view->StopTimer();
        if (m_firstTimer)
            m_view->FocusWidth();
    }
    m_firstTimer = false;
    LiveUpdate();
}

void SheetForm::LiveUpdate()
{
    ReadValues();
    // A size a field refuses is never previewed (a width of 99999999999 made the view a line).
    if (!IsOkEnabled() || (m_view && !m_view->NumberProblem().empty()))
        return;
    SaveData();
    if (m_live)
        *m_live = m_edited;
    ApplyDrawingTransform();
    if (BramlexCadDoc* doc = GetDoc())
        doc->ZoomToMaterial(zoomMargin);
}

geMatrix3 SheetForm::ComputeTransform() const
{
    geMatrix3 t = geMatrix3::Identity();
    double unitFactor = 1.0;
    if (m_options.drawingFollowsUnits && m_options.unitsMayChange && m_edited.IsMetric() != m_starting.IsMetric()) {
        unitFactor = m_edited.IsMetric() ? UnitsToMillimetres : UnitsToInches;
        t = geMatrix3::Scaling({unitFactor, unitFactor});
    }
    const double sw = m_starting.GetWidth(), sh = m_starting.GetHeight();
    const double nw = m_edited.GetWidth(), nh = m_edited.GetHeight();
    if (!(sw > 0.0 && sh > 0.0 && nw > 0.0 && nh > 0.0))
        return t;
    if (scaleDrawing) {
        const double s = std::min(nw / sw, nh / sh) / unitFactor;
        t = geMatrix3::ScalingAbout(m_starting.GetXYOrigin(), {s, s}) * t;
    }
    if (centreDrawing && !m_drawingBox.IsEmpty()) {
        const gePoint2 from = t.TransformXY(m_drawingBox.GetCentre());
        const gePoint2 to = m_edited.GetBox().GetCentre().XY();
        t = geMatrix3::Translation(to - from) * t;
    }
    return t;
}

void SheetForm::ApplyDrawingTransform()
{
    BramlexCadDoc* doc = GetDoc();
    // Moving every object back and then again rebuilds the composite model once, at the end.
    cmModelUpdateHold hold(doc ? doc->GetModelManager() : nullptr);
    const bool hadTransform = !m_applied.IsIdentity(identityTolerance);
    if (doc && hadTransform) {
        geMatrix3 inverse;
        if (m_applied.Inverse(inverse))
            doc->TransformAllObjects(inverse);
    }
    const geMatrix3 fresh = ComputeTransform();
    if (doc && (hadTransform || !fresh.IsIdentity(identityTolerance))) {
        doc->TransformAllObjects(fresh);
        doc->RedrawView(true);
    }
    m_applied = fresh;
}

void SheetForm::OnDatumClicked()
{
    LiveUpdate();
    SaveData();
}

void SheetForm::OnZZeroClicked()
{
    SaveData();
    RefreshControls();
}

void SheetForm::OnUnitsClicked()
{
    ReadValues();
    const bool oldMetric = m_edited.IsMetric();
    const bool newMetric = units == 1;
    if (newMetric == oldMetric)
        return;
    SaveData();
    if (m_options.drawingFollowsUnits) {
        ConvertUnits(oldMetric, newMetric);
        if (m_view)
            m_view->StartTimer(100);
    } else if (m_options.newJob) {
        // A new job has no drawing whose numbers the units describe: its sizes are converted
        // (10 x 10 x 0.5 in become 254 x 254 x 12.7 mm), not relabelled. The values just read are
        // in the old units.
        ConvertUnits(oldMetric, newMetric);
    } else {
        m_edited.SetMetric(newMetric);
    }
    LoadData();
    RefreshControls();
    // Without a drawing to follow there is nothing to wait for: the job takes the units at once,
    // so that the rulers and the read-outs show them before a size is typed.
    if (!m_options.drawingFollowsUnits)
        LiveUpdate();
}

void SheetForm::OnFitClicked()
{
    if (IsBusy())
        return;
    utWorkingFlag working(&s_busy);
    SaveData();
    ApplyDrawingTransform();
}

void SheetForm::OnSurfaceCentreClicked()
{
    ReadValues();
    zZero = 0;
    xyDatum = mcMaterialBlock::XYCentre;
    ShowValues();
    UpdateControls();
}

bool SheetForm::ConfirmSize()
{
    ReadValues();
    const double toMm = units == 1 ? 1.0 : UnitsToMillimetres;
    const double w = widthTyped ? width : m_edited.GetWidth();
    const double h = heightTyped ? height : m_edited.GetHeight();
    if (std::max({w, h, thickness}) * toMm <= LargestSizeMm)
        return true;
    const wchar_t* unit = units == 1 ? L"mm" : L"in";
    const std::wstring size = utReadableNumberW(w) + L" x " + utReadableNumberW(h) + L" x " +
        utReadableNumberW(thickness) + L" " + unit;
    std::wstring text;
    if (!utLoadFormatString(IdsMaterialTooLarge, "%ls", text) || text.empty())
        text = L"The material would be %ls: larger than any machine (over 100 m). Use this size?";
    if (const size_t at = text.find(L"%ls"); at != std::wstring::npos)
        text.replace(at, 3, size);
    return utMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SheetForm::OnOK()
{
    if (m_view)
        m_view->StopTimer();
    if (IsBusy())
        return;
    if (RefusesTypedNumber() || !IsOkEnabled() || !ConfirmSize()) {
        if (m_view)
            m_view->FocusWidth();
        return;
    }
    SheetFormValues now;
    bool sizeOrSetup = false, zSetup = false, zRelevant = false;
    {
        utWorkingFlag working(&s_busy);
        SaveData();
        now = GetValues();
        sizeOrSetup = now.SizeOrSetupDiffers(m_initial);
        zSetup = now.ZSetupDiffers(m_initial);
        zRelevant = now.zOnSurface != m_initial.zOnSurface || (!now.zOnSurface && now.thickness != m_initial.thickness);
        if (m_live)
            *m_live = m_edited;
    }
    auto& shell = uiGetFormShell();
    BramlexCadDoc* doc = GetDoc();
    bool rebuildSimulation = false;
    // A change of the setup of an open job is one undo step, which moves the job off its saved
    // step (and back when undone); what the step does not put back marks the job.
    const bool recorded =
        !m_options.newJob && doc && m_live && (sizeOrSetup || zSetup || !m_applied.IsIdentity(identityTolerance));
    if (doc) {
        // The job becomes a plate below, which the step does not undo.
        const bool wasCylinder = doc->IsWrapped() || doc->GetInt(L"PlateOrCylinder", 0) != 0;
        if (!m_options.leaveNotModified && (!recorded || wasCylinder))
            doc->SetModifiedFlag(true);
        if (doc->HasSimulation() && (sizeOrSetup || zSetup)) {
            doc->ResetSimulation();
            rebuildSimulation = true;
        }
        // The job is a plate.
        doc->ClearWrapAxis();
    }
    theToolpathManager.CheckToolpathsAgainstMaterial(sizeOrSetup || zRelevant);
    if (doc && rebuildSimulation) {
        doc->SimulateToolpath();
        // The simulation form shows the new block, in its colours, in place of the model.
        if (CSimulationForm::IsFormOpen()) {
            CSimulationForm::CreateSimulationTexture();
            CSimulationForm::ShowSimulationModel();
        }
    }
    shell.UpdateSelectionStatus();
    WriteInt(L"PlateOrCylinder", 0);
    if (doc) {
        doc->SetInt(L"PlateOrCylinder", 0);
        // The sheets follow the material, as they do when the job is read from its file.
        doc->UpdateSheetLayout();
    }

    if (m_options.newJob) {
        if (m_live)
            m_live->SaveToRegistry(utAppServices::NewFileMaterialSection);
        shell.RemoveSheetForm(true);
        shell.SwitchPanes(false);
        shell.PostCommand(CmdRestoreLayout);
        LoadGlobalToolpathPosData();
        return;
    }
    if (recorded)
        doc->GetUndoManager().Push(std::make_unique<JobSetupUndoState>(m_starting, *m_live, m_applied));
    if (m_live)
        mcUpdateRotaryWrap(*m_live);
    theToolpathManager.InvalidateAllBounds();
    if (now.width != m_initial.width || now.height != m_initial.height || now.XYDatumDiffers(m_initial))
        theToolpathManager.DeletePanelManager();
    const int command = m_options.commandToPost;
    shell.RemoveSheetForm(false);
    shell.CreateToolBars();
    shell.PostCommand(command);
}

void SheetForm::OnCancel()
{
    if (m_view)
        m_view->StopTimer();
    if (!IsBusy()) {
        utWorkingFlag working(&s_busy);
        BramlexCadDoc* doc = GetDoc();
        geMatrix3 inverse;
        if (doc && !m_applied.IsIdentity(identityTolerance) && m_applied.Inverse(inverse)) {
            doc->TransformAllObjects(inverse);
            doc->RedrawView(true);
        }
        m_applied = geMatrix3::Identity();
        if (m_live)
            *m_live = m_starting;
    }
    auto& shell = uiGetFormShell();
    BramlexCadDoc* doc = GetDoc();
    if (m_options.newJob) {
        if (m_live)
            m_live->ClearBox();
        if (doc) {
            doc->SetModifiedFlag(false);
            doc->ClearSetUpFlag();
        }
        shell.RemoveSheetForm(true);
        shell.SwitchPanes(true);
        shell.PostCommand(CmdCloseJob);
        return;
    }
    if (doc)
        doc->ZoomToMaterial(zoomMargin);
    shell.RemoveSheetForm(false);
    shell.CreateToolBars();
}

std::wstring SheetForm::GetProblem() const
{
    if (!(width > 0.0))
        return utGetString(IdsMaterialWidthNotPositive);
    if (!(height > 0.0))
        return utGetString(IdsMaterialHeightNotPositive);
    if (!(thickness > 0.0))
        return utGetString(IdsMaterialThicknessNotPositive);
    return {};
}
