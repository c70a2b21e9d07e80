/*
 * Keeps the state of one pocket toolpath while it is edited: a settings record, a copy of the
 * job's position data and two owned tools. Typed values enter through SetValues, and
 * UpdateControls works out from the same state what may be shown and pressed. OnCalculate checks
 * the tools, applies the pocket rules and calls the builder; a successful build also writes the
 * values and tools away as defaults. InitDialog loads those defaults only while the record has no
 * toolpath id, so LoadToolpath has to run before it when an existing toolpath is opened.
 */
#include "operations/uiPocketMachineForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "machining/BuildRules.h"
#include "machining/FormChecks.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "platform/vcKeyState.h"
#include "geometry/vdProgress.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiDefaultToolFile.h"
#include "operations/uiMachiningOptions.h"
#include "operations/uiOperationNotice.h"
#include "operations/uiFormRefusal.h"
#include "operations/uiToolChooser.h"
#include "operations/uiToolpathNames.h"
#include "tools/mcTool.h"
#include "tools/mcToolData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"
#include "util/utWorkingFlag.h"

namespace {

std::vector<int> CarvingKinds()
{
    // The iterators come from two separate calls, so both calls must refer to the same underlying
    // list of kinds.
    return {PocketToolKinds().begin(), PocketToolKinds().end()};
}

std::vector<int> ClearanceKinds()
{
    return {ClearanceToolKinds().begin(), ClearanceToolKinds().end()};
}
}  // namespace

uiPocketMachineForm::uiPocketMachineForm(BramlexCadDoc& doc, int pocketMode) : m_doc(doc)
{
    m_settings.record.m_pocketMode = pocketMode;
    DefaultSequencing(m_settings.sequencing);
    // The job checks its position data before the copy is taken. The form then works on its own
    // copy, which LoadDefaults takes afresh from the job.
    m_doc.Job().ValidatePosition();
    m_position = m_doc.Job().GetPosition();
    m_settings.record.m_toolpathName = ProposeName(doc, pocketMode);
}

uiPocketMachineForm::~uiPocketMachineForm() = default;

std::wstring uiPocketMachineForm::ProposeName(const BramlexCadDoc& doc, int pocketMode)
{
    return uiToolpathNameCounters().Propose(ToolpathNameKind::Pocket, PocketNamePattern(pocketMode),
                                            [&doc](const std::wstring& name) {
                                                return doc.GetToolpaths().IsToolpathNameUsed(name);
                                            });
}

void uiPocketMachineForm::ResetNameCounter() { uiToolpathNameCounters().Reset(ToolpathNameKind::Pocket); }

void uiPocketMachineForm::InitDialog()
{
    // A nil id marks a new toolpath. A record that already has an id keeps its values and tools,
    // which the defaults would overwrite.
    if (utIsNilUuid(m_settings.record.m_toolpathId))
        LoadDefaults(true);
    if (utIsNilUuid(m_settings.record.m_groupId))
        utCreateUuid(m_settings.record.m_groupId);
}

PocketFormValues uiPocketMachineForm::GetValues() const
{
    const mcPocketParameterData& r = m_settings.record;
    PocketFormValues v;
    v.startDepth = r.m_startDepth;
    v.cutDepth = r.m_cutDepth;
    v.useAreaClearTool = r.m_useAreaClearTool;
    v.name = r.m_toolpathName;
    v.cutDirection = r.m_cutDirection;
    v.raster = r.m_doRaster;
    v.rasterAngle = r.m_rasterAngle;
    v.profileType = r.m_type;
    v.allowance = r.m_allowance;
    v.ramping = r.m_doRamping;
    v.rampDistance = r.m_rampDistance;
    v.project = r.m_projectToolpath;
    v.keepSelectionOrder = r.m_useSelectionOrder;
    return v;
}

void uiPocketMachineForm::SetValues(const PocketFormValues& v)
{
    mcPocketParameterData& r = m_settings.record;
    // The sign of both depths is dropped, so -3 is kept as 3. The allowance below keeps its sign.
    r.m_startDepth = std::fabs(v.startDepth);
    r.m_cutDepth = std::fabs(v.cutDepth);
    r.m_useAreaClearTool = v.useAreaClearTool;
    r.m_toolpathName = v.name;
    r.m_cutDirection = std::clamp(v.cutDirection, 0, 1);
    r.m_doRaster = v.raster;
    r.m_rasterAngle = v.rasterAngle;
    // An unknown boundary pass leaves the earlier choice in place, while the cut direction above
    // is forced into range, so 2 becomes 1.
    if (v.profileType >= 0 && v.profileType <= 2)
        r.m_type = v.profileType;
    r.m_allowance = v.allowance;
    r.m_doRamping = v.ramping;
    r.m_rampDistance = v.rampDistance;
    r.m_projectToolpath = v.project;
    SetKeepSelectionOrder(v.keepSelectionOrder);
}

// The sequencing list and the record are handed over together, so the order of the regions is
// changed here and not by assigning the record's flag alone.
void uiPocketMachineForm::SetKeepSelectionOrder(bool on)
{
    PocketSequencing(m_settings.sequencing, m_settings.record, on);
}

// Calculate is allowed with a carving tool and, when area clearance is on, a clearance tool as
// well. With area clearance off the second tool is shown as unused, but its slot is not emptied,
// so it returns when the option is switched on again.
PocketFormControls uiPocketMachineForm::UpdateControls() const
{
    const mcPocketParameterData& r = m_settings.record;
    PocketFormControls c;
    // Raster without a boundary pass has one picture for both directions. Otherwise the direction
    // picks it: raster with type 2 and direction 1 gives 442, offsets with direction 1 give 291.
    if (r.m_doRaster)
        c.picture = r.m_type == 0 ? PictureRasterOnly : (r.m_cutDirection == 0 ? PictureRaster0 : PictureRaster1);
    else
        c.picture = r.m_cutDirection == 0 ? PictureOffset0 : PictureOffset1;
    bool allowed = true;
    if (m_tool) {
        c.toolText = m_tool->GetName();
        c.toolTextEnabled = true;
        c.editTool = true;
    } else {
        c.toolText = utGetString(IdsNoTool);
        allowed = false;
    }
    c.chooseTool = true;
    if (r.m_useAreaClearTool) {
        c.chooseSecondTool = true;
        if (m_secondTool) {
            c.secondToolText = m_secondTool->GetName();
            c.secondToolTextEnabled = c.editSecondTool = true;
        } else {
            c.secondToolText = utGetString(IdsNoTool);
            allowed = false;
        }
    } else {
        c.secondToolText = utGetString(IdsNoSecondTool);
    }
    // The direction is disabled only for raster without a boundary pass. With offsets it stays
    // enabled even when the stored type is 0.
    c.cutDirection = !(r.m_doRaster && r.m_type == 0);
    c.rasterControls = r.m_doRaster;
    c.rampControls = r.m_doRamping;
    c.calculate = allowed;
    return c;
}

// Any other control id, or an empty tool slot, gives an empty string.
std::wstring uiPocketMachineForm::GetValueForControl(int id) const
{
    const mcTool* tool = id == IdToolName ? m_tool.get() : id == IdSecondToolName ? m_secondTool.get() : nullptr;
    return tool ? tool->GetToolData().GetGroupPath() : std::wstring();
}

std::wstring uiPocketMachineForm::UnitLabel() const
{
    return utGetString(m_doc.Job().IsMetric() ? IdsMillimetres : IdsInches);
}

std::wstring uiPocketMachineForm::SafeZText() const
{
    return std::wstring(utFormatDouble(m_position.GetSafeZ(), 1, m_doc.Job().IsMetric() ? 3 : 4, 1)) + L" " +
           m_doc.Job().GetUnitLabel();
}

std::wstring uiPocketMachineForm::HomeText() const
{
    return HomePointText(m_position);
}

namespace {
// Browse mode (choose) or single-tool mode (edit, geometry fixed) on slot; true when it changed.
bool RunToolDialog(wxWindow* parent, std::unique_ptr<mcTool>& slot, const std::vector<int>& kinds, bool edit)
{
    // Editing needs a tool in the slot; choosing works from an empty one.
    if (edit && !slot)
        return false;
    uiToolChoice choice;
    choice.allowedKinds = kinds;
    if (edit) {
        // The dialog only borrows this pointer. The slot stays the owner and is replaced after the
        // dialog has returned, so the pointer is valid all the time the dialog is open.
        choice.editTool = slot.get();
        choice.geometryEditable = false;
    } else {
        choice.preselect = slot.get();
    }
    std::unique_ptr<mcTool> tool = uiRunToolDialog(parent, choice);
    // Without a returned tool the slot keeps its old one and the caller sees no change.
    if (!tool)
        return false;
    slot = std::move(tool);
    return true;
}
}  // namespace

bool uiPocketMachineForm::RereadTools()
{
    // The first result is stored and the second call stands on the left of the ||, so both tools
    // are reread even when the first has changed.
    const bool first = uiRereadTool(m_tool, CarvingKinds());
    return uiRereadTool(m_secondTool, ClearanceKinds()) || first;
}

bool uiPocketMachineForm::ChooseTool(wxWindow* parent) { return RunToolDialog(parent, m_tool, CarvingKinds(), false); }
bool uiPocketMachineForm::EditTool(wxWindow* parent) { return RunToolDialog(parent, m_tool, CarvingKinds(), true); }

bool uiPocketMachineForm::ChooseSecondTool(wxWindow* parent)
{
    return RunToolDialog(parent, m_secondTool, ClearanceKinds(), false);
}

bool uiPocketMachineForm::EditSecondTool(wxWindow* parent)
{
    return RunToolDialog(parent, m_secondTool, ClearanceKinds(), true);
}

// A refusal stops the calculation, while a warning is only shown and the calculation goes on.
bool uiPocketMachineForm::ValidateTools()
{
    std::wstring warning;
    if (const FormRefusal refusal =
            CheckPocketForm(m_settings.record, m_tool.get(), m_secondTool.get(), warning)) {
        uiShowFormRefusal(refusal);
        return false;
    }
    if (!warning.empty())
        utMessageBox(warning, kOperationNoticeStyle);
    return true;
}

uiPocketMachineForm::Outcome uiPocketMachineForm::OnCalculate()
{
    if (!ValidateTools())
        return Outcome::Nothing;
    mcPocketParameterData& record = m_settings.record;
    utWorkingFlag working;
    // Read before the build, so the key counts as it was when Calculate started, however long the
    // build takes. Ctrl held down keeps the form open instead of moving to the simulation.
    const bool ctrl = vcIsKeyDown(VK_CONTROL);
    const bool previews = uiGetMachiningOptions().Create2dToolpathPreviews();
    vdProgress progress(utGetString(IdsProgress));
    // The slot can still hold a tool while area clearance is off, so the option decides whether
    // the rules and the builder see it.
    const mcTool* second = record.m_useAreaClearTool ? m_secondTool.get() : nullptr;
    // Dereferencing the tool relies on ValidateTools having passed. The rules run before ForBuild,
    // so the builder gets the settings as they leave them.
    PocketRules(record, *m_tool, second, m_doc.Job().IsMetric());
    // The document may no longer be there, in which case nothing is built.
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return Outcome::Nothing;
    bool refused = false;
    mcToolpath* result =
        BuildPocketToolpath(*doc, uiWindowPresenter(), m_settings.ForBuild(m_position, bcdGetProjectionModel(doc)),
                            m_tool.get(), second, &progress, previews, &refused);
    const bool cancelled = progress.IsCancelled();
    progress.Close();
    // The old preview is removed only when the build gave nothing by itself: not after a cancel,
    // not after a refusal, and not for a new toolpath, whose id is still nil.
    if (!result) {
        // A toolpath kept at the user's own choice keeps its preview.
        if (!cancelled && !refused && !utIsNilUuid(record.m_toolpathId))
            doc->RemoveToolpathPreview(record.m_toolpathId, true);
        return Outcome::Nothing;
    }
    // Reached only with a finished toolpath, so a failed or cancelled run leaves the remembered
    // values untouched.
    SaveDefaults();
    if (!doc->HasSimulation())
        doc->SimulateToolpath();
    if (!ctrl && uiGetMachiningOptions().SwapTo3dWhenCalcToolpath()) {
        working.Cancel();
        return Outcome::ShowSimulation;
    }
    // From here the open form stands for this toolpath: the next Calculate carries its id instead
    // of a nil one.
    if (utIsNilUuid(record.m_toolpathId))
        record.m_toolpathId = result->GetUUID();
    return Outcome::KeepOpen;
}

void uiPocketMachineForm::LoadDefaults(bool loadTools)
{
    mcPocketParameterData& r = m_settings.record;
    // The first two values fall back to fixed ones, the others to what the record already holds.
    r.m_cutDepth = utGetProfileDouble(Section, L"CutDepth", 1.0);
    r.m_useAreaClearTool = utGetProfileBool(Section, L"UseAreaClearTool", false);
    r.m_cutDirection = std::clamp(utGetProfileInt(Section, L"CutDirection", r.m_cutDirection), 0, 1);
    r.m_doRaster = utGetProfileBool(Section, L"DoRaster", r.m_doRaster);
    r.m_rasterAngle = utGetProfileDouble(Section, L"RasterAngle", r.m_rasterAngle);
    r.m_rasterAllowance = utGetProfileDouble(Section, L"RasterAllowance", r.m_rasterAllowance);
    r.m_rampDistance = utGetProfileDouble(Section, L"RampDistance", r.m_rampDistance);
    // The position has to be copied and checked before the next step, because the proposed cut
    // depth is worked out from it. The remembered depth is only the input to that proposal.
    m_position = m_doc.Job().GetPosition();
    m_position.CheckValues();
    r.m_cutDepth = m_position.ProposedCutDepth(r.m_cutDepth);
    if (!loadTools)
        return;
    std::vector<std::unique_ptr<mcTool>> tools;
    // Tools are taken even when loading reports failure, provided some were read. The index
    // decides the slot, so a single tool fills the first and clears the second; failure with an
    // empty list leaves both slots alone.
    if (uiDefaultToolFile::LoadProposed(uiDefaultToolFile::PocketFileName, 2, {CarvingKinds(), ClearanceKinds()},
                                        tools) || !tools.empty()) {
        m_tool = tools.size() > 0 ? std::move(tools[0]) : nullptr;
        m_secondTool = tools.size() > 1 ? std::move(tools[1]) : nullptr;
    }
}

// The keys must match those in LoadDefaults. Start depth, ramping on or off and the boundary pass
// have no key here.
void uiPocketMachineForm::SaveDefaults()
{
    const mcPocketParameterData& r = m_settings.record;
    utWriteProfileDouble(Section, L"CutDepth", r.m_cutDepth);
    utWriteProfileBool(Section, L"UseAreaClearTool", r.m_useAreaClearTool);
    utWriteProfileInt(Section, L"CutDirection", r.m_cutDirection);
    utWriteProfileBool(Section, L"DoRaster", r.m_doRaster);
    utWriteProfileDouble(Section, L"RasterAngle", r.m_rasterAngle);
    utWriteProfileDouble(Section, L"RasterAllowance", r.m_rasterAllowance);
    utWriteProfileDouble(Section, L"RampDistance", r.m_rampDistance);
    utWriteProfileDouble(Section, L"PocketAllowance", r.m_allowance);
    m_position.SaveToRegistry(L"Material");
    // The order, carving tool then clearance tool, is the one LoadDefaults relies on. An empty
    // slot is passed as null to hold its place.
    uiDefaultToolFile::Save(uiDefaultToolFile::PathOf(uiDefaultToolFile::PocketFileName), 2,
                            {m_tool.get(), m_secondTool.get()});
}

bool uiPocketMachineForm::LoadToolpath(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    // The defaults go in first and the toolpath's own parameters are read over them. Tools are
    // left out, since they come from the toolpath. If the reading fails, the defaults stay in the
    // record.
    LoadDefaults(false);
    if (!ReadPocketParametersFromToolpath(m_doc.Job(), toolpath, m_settings, m_tool, m_secondTool))
        return false;
    // Selecting the vectors needs a live document; without one the toolpath still counts as
    // loaded.
    if (BramlexCadDoc* doc = m_doc.Get())
        SelectToolpathVectors(*doc, m_settings.filter, toolpath);
    return true;
}
