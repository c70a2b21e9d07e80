/*
 * Keeps the settings of one profile toolpath in m_s, between the window's controls and the
 * builder. Open or LoadToolpath fills them, GetFields and SetFields carry them to the controls and
 * back, and OnCalculate checks them and builds. A nil toolpath id marks a new toolpath and decides
 * whether Open loads defaults. The pass depths follow from the cut depth and the tool's stepdown,
 * so a change to either recalculates them. The start point and tab displays are static switches
 * that outlive the form, so it has to turn them off itself.
 */
#include "operations/uiProfileMachineForm.h"

#include <cmath>
#include <cstdio>

#include "machining/BuildRules.h"
#include "machining/FormChecks.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadContour.h"
#include "platform/vcKeyState.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdProgress.h"
#include "machining/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiDefaultToolFile.h"
#include "operations/uiMachiningOptions.h"
#include "operations/uiFormRefusal.h"
#include "operations/uiToolChooser.h"
#include "operations/uiToolpathNames.h"
#include "operations/uiToolpathDialogData.h"
#include "tools/mcTool.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr double kInchesPerMm = 0.03937007874;
// Stepdowns closer than this, in job units, count as equal: going from 3.0 to 3.0005 leaves the
// passes alone.
constexpr double kSameStepdown = 0.001;
}  // namespace

void uiProfileMachineForm::ResetNameCounter()
{
    uiToolpathNameCounters().Reset(ToolpathNameKind::Profile);
}

unsigned uiProfileMachineForm::GetCaptionId(int profileMode)
{
    // Mode 0 and any value outside 1 to 3 take the default branch.
    switch (profileMode) {
    case 1:
        return 688;
    case 2:
        return 698;
    case 3:
        return 689;
    default:
        return 348;
    }
}

int uiProfileMachineForm::GetIconId(int profileMode)
{
    switch (profileMode) {
    case 1:
    case 2:
        return 578;
    case 3:
        return 579;
    default:
        return 276;
    }
}

uiProfileMachineForm::uiProfileMachineForm(BramlexCadDoc& doc, std::unique_ptr<uiToolpathDialogData> snapshot,
                                           int profileMode)
    : m_doc(doc), m_snapshot(std::move(snapshot))
{
    // The mode must be in the record before ApplyModeRules, which has nothing but the record to
    // work from.
    m_s.record.m_profileMode = profileMode;
    m_s.filter.m_allowOpen = true;
    DefaultSequencing(m_s.sequencing);
    ApplyModeRules();
    // The form works on its own copy of the job's position data, so the validation has to come
    // before the copy is taken.
    m_doc.Job().ValidatePosition();
    m_position = m_doc.Job().GetPosition();
    // The callback tells the counter which names the document's toolpaths already use.
    m_s.record.m_toolpathName = uiToolpathNameCounters().Propose(
        ToolpathNameKind::Profile, ProfileNamePattern(profileMode),
        [&doc](const std::wstring& name) { return doc.GetToolpaths().IsToolpathNameUsed(name); });
}

uiProfileMachineForm::~uiProfileMachineForm()
{
    vcCadContour::SetStartPointDisplay(false);
    if (!m_handedOver)
        vcToolpathTab::SetDisplay(false);
    // The document may have gone before the form, so the reference is asked again instead of being
    // assumed valid.
    if (BramlexCadDoc* doc = m_doc.Get())
        doc->RedrawView();
}

void uiProfileMachineForm::ApplyModeRules()
{
    ApplyProfileModeRules(m_s.record);
}

// OnCalculate stores the id of a toolpath it built while the form stays open; from then on this
// answers false and the form stands for that toolpath.
bool uiProfileMachineForm::IsNewToolpath() const
{
    return utIsNilUuid(m_s.record.m_toolpathId);
}

// Answers 0 without a tool, so in ChangeTool the first tool with a stepdown above the tolerance
// counts as a change and gets its passes calculated.
double uiProfileMachineForm::ToolStepdown() const
{
    return m_tool ? static_cast<double>(m_tool->GetStepdown(m_doc.Job().IsMetric())) : 0.0;
}

// The tool handed on may be null, since OnCutDepthChanged comes here without checking for one.
void uiProfileMachineForm::RecalculatePasses()
{
    ProfilePassDepths(m_s.depths, m_s.record, m_tool.get(), m_doc.Job().IsMetric());
}

void uiProfileMachineForm::Open()
{
    // A toolpath read by LoadToolpath already has its id and settings, so defaults must not be
    // loaded over it.
    if (IsNewToolpath()) {
        m_s.tabs.LoadFromRegistry(TabSection);
        m_s.ramping.LoadFromRegistry(Section);
        m_s.leads.LoadFromRegistry(Section);
        m_s.sequencing.LoadFromRegistry(Section);
        if (m_snapshot) {
            // The registry values are in place by now and the snapshot is read over them. It also
            // brings its toolpath id, so the form may stand for an existing toolpath after this.
            RestoreDialogData(*m_snapshot);
            m_s.tabs.ReadParameters(m_snapshot.get());
            m_s.ramping.ReadParameters(m_snapshot.get());
            m_s.leads.ReadParameters(m_snapshot.get());
            m_s.sequencing.ReadParameters(m_snapshot.get());
            // The snapshot has given up its tool and is used once; a second Open must not restore
            // from it.
            m_snapshot.reset();
        } else {
            LoadDefaults();
            NewProfileRules(m_s);
            if (m_tool && !m_s.depths.m_calculated)
                RecalculatePasses();
        }
    }
    // A negative answer means the mode leaves the side free. This comes last, and for existing
    // toolpaths too, so that a forced side wins over whatever the registry, snapshot or toolpath
    // supplied.
    if (const int side = ProfileModeSide(m_s.record.m_profileMode); side >= 0)
        m_s.record.m_type = side;
}

void uiProfileMachineForm::LoadDefaults()
{
    mcProfileParameterData& r = m_s.record;
    // The cut depth falls back to 1.0, while the values below fall back to what the record already
    // holds, so a missing entry changes nothing.
    r.m_cutDepth = utGetProfileDouble(Section, L"CutDepth", 1.0);
    r.m_cutDirection = utGetProfileInt(Section, L"CutDirection", r.m_cutDirection);
    r.m_type = utGetProfileInt(Section, L"ProfileType", r.m_type);
    r.m_tabLength = utGetProfileDouble(Section, L"TabLength", r.m_tabLength);
    r.m_tabThickness = utGetProfileDouble(Section, L"TabThickness", r.m_tabThickness);
    r.m_3dTabs = utGetProfileBool(Section, L"3dTabs", r.m_3dTabs);
    m_s.ramping.LoadFromRegistry(Section);
    m_s.leads.LoadFromRegistry(Section);
    m_s.sequencing.LoadFromRegistry(Section);
    r.m_inlayStepDepth = utGetProfileDouble(Section, L"InlayStepDepth", r.m_inlayStepDepth);
    r.m_inlayStepWidth = utGetProfileDouble(Section, L"InlayStepWidth", r.m_inlayStepWidth);
    // The settings section is shared by all modes, so the values just read may have been saved in
    // another one; the mode's rules are applied again on top of them.
    ApplyModeRules();
    m_position = m_doc.Job().GetPosition();
    m_position.CheckValues();
    // The proposal starts from the remembered depth and depends on the position data, so it
    // follows both the registry read and CheckValues.
    r.m_cutDepth = m_position.ProposedCutDepth(r.m_cutDepth);
    std::vector<std::unique_ptr<mcTool>> tools;
    // When no tool can be loaded the form keeps the one it has, which may be none.
    if (uiDefaultToolFile::LoadProposed(uiDefaultToolFile::ProfileFileName, 1, {AllowedToolKinds()}, tools))
        m_tool = std::move(tools[0]);
}

// OnCalculate calls this after a successful build, so values that were refused or built nothing do
// not become the next defaults.
void uiProfileMachineForm::SaveDefaults() const
{
    const mcProfileParameterData& r = m_s.record;
    utWriteProfileDouble(Section, L"CutDepth", r.m_cutDepth);
    utWriteProfileDouble(Section, L"Allowance", r.m_allowance);
    utWriteProfileInt(Section, L"CutDirection", r.m_cutDirection);
    utWriteProfileInt(Section, L"ProfileType", r.m_type);
    utWriteProfileBool(Section, L"KeepStartPoints", r.m_keepStartPoints);
    utWriteProfileBool(Section, L"SquareCorners", r.m_squareCorners);
    utWriteProfileBool(Section, L"CornerSharpen", r.m_cornerSharpen);
    utWriteProfileBool(Section, L"UseTabs", r.m_useTabs);
    utWriteProfileDouble(Section, L"TabLength", r.m_tabLength);
    utWriteProfileDouble(Section, L"TabThickness", r.m_tabThickness);
    utWriteProfileBool(Section, L"3dTabs", r.m_3dTabs);
    m_position.SaveToRegistry(L"Material");
    m_s.ramping.SaveToRegistry(Section);
    m_s.leads.SaveToRegistry(Section);
    m_s.sequencing.SaveToRegistry(Section);
    // The inlay values are written in mode 2 alone, so a calculation in another mode leaves the
    // remembered ones untouched.
    if (r.m_profileMode == 2) {
        utWriteProfileDouble(Section, L"InlayStepDepth", r.m_inlayStepDepth);
        utWriteProfileDouble(Section, L"InlayStepWidth", r.m_inlayStepWidth);
    }
    const std::wstring path = uiDefaultToolFile::PathOf(uiDefaultToolFile::ProfileFileName);
    // Without a path only the tool is left unsaved; the registry values above are already written.
    // The form keeps ownership of the tool it passes.
    if (!path.empty())
        uiDefaultToolFile::Save(path, 1, {m_tool.get()});
}

// Moves the tool into the snapshot, so afterwards the form has none and UpdateControls reports
// Calculate as disabled. Call it only when the form is about to be replaced, and finish every
// check that may stop the handover first.
std::unique_ptr<uiToolpathDialogData> uiProfileMachineForm::SaveDialogData()
{
    const mcProfileParameterData& r = m_s.record;
    auto snapshot = std::make_unique<uiToolpathDialogData>(r.m_toolpathId, r.m_toolpathName, m_tool.release(),
                                                           r.m_profileMode);
    uiToolpathDialogData& d = *snapshot;
    d.SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Profile));
    d.SetDouble(L"StartDepth", r.m_startDepth);
    d.SetDouble(L"CutDepth", r.m_cutDepth);
    d.SetDouble(L"Allowance", r.m_allowance);
    d.SetDouble(L"Tolerance", r.m_tolerance);
    d.SetBool(L"KeepStartPoints", r.m_keepStartPoints);
    d.SetBool(L"SquareCorners", r.m_squareCorners);
    d.SetBool(L"CornerSharpen", r.m_cornerSharpen);
    d.SetBool(L"UseTabs", r.m_useTabs);
    d.SetDouble(L"TabLength", r.m_tabLength);
    d.SetDouble(L"TabThickness", r.m_tabThickness);
    d.SetBool(L"3dTabs", r.m_3dTabs);
    // Records the units of the lengths, so that RestoreDialogData can convert them for a job in
    // the other units.
    d.SetBool(L"InMM", m_doc.Job().IsMetric());
    d.SetInt(L"CutDirection", r.m_cutDirection);
    d.SetInt(L"ProfileType", r.m_type);
    d.SetBool(L"ProjectToolpath", r.m_projectToolpath);
    d.SetBool(L"DioFluting", r.m_doFluting);
    d.SetDouble(L"InlayStepDepth", r.m_inlayStepDepth);
    d.SetDouble(L"InlayStepWidth", r.m_inlayStepWidth);
    m_s.ramping.WriteParameters(&d);
    m_s.leads.WriteParameters(&d);
    m_s.depths.WriteParameters(&d);
    return snapshot;
}

// Reads the keys SaveDialogData writes, so a key renamed in one must be renamed in the other. Each
// record value passes its present content as the fallback, which keeps it when the key is missing.
void uiProfileMachineForm::RestoreDialogData(uiToolpathDialogData& d)
{
    // A snapshot without a tool leaves the form's tool in place; otherwise TakeTool passes
    // ownership to the form.
    if (d.GetTool())
        m_tool.reset(d.TakeTool());
    m_s.tabs.ReadParameters(&d);
    m_s.ramping.ReadParameters(&d);
    m_s.leads.ReadParameters(&d);
    m_s.depths.ReadParameters(&d);
    mcProfileParameterData& r = m_s.record;
    r.m_toolpathId = d.m_toolpathId;
    r.m_toolpathName = d.m_toolpathName;
    r.m_startDepth = d.GetDouble(L"StartDepth", r.m_startDepth);
    r.m_cutDepth = d.GetDouble(L"CutDepth", r.m_cutDepth);
    r.m_allowance = d.GetDouble(L"Allowance", r.m_allowance);
    r.m_tolerance = d.GetDouble(L"Tolerance", r.m_tolerance);
    r.m_keepStartPoints = d.GetBool(L"KeepStartPoints", r.m_keepStartPoints);
    r.m_squareCorners = d.GetBool(L"SquareCorners", r.m_squareCorners);
    r.m_cornerSharpen = d.GetBool(L"CornerSharpen", r.m_cornerSharpen);
    r.m_useTabs = d.GetBool(L"UseTabs", r.m_useTabs);
    r.m_tabLength = d.GetDouble(L"TabLength", r.m_tabLength);
    r.m_tabThickness = d.GetDouble(L"TabThickness", r.m_tabThickness);
    r.m_3dTabs = d.GetBool(L"3dTabs", r.m_3dTabs);
    // Without the flag the values are taken to be in the job's own units, and nothing is scaled.
    const bool storedMetric = d.GetBool(L"InMM", m_doc.Job().IsMetric());
    r.m_cutDirection = d.GetInt(L"CutDirection", r.m_cutDirection);
    r.m_type = d.GetInt(L"ProfileType", r.m_type);
    r.m_projectToolpath = d.GetBool(L"ProjectToolpath", r.m_projectToolpath);
    r.m_doFluting = d.GetBool(L"DioFluting", r.m_doFluting);
    r.m_inlayStepDepth = d.GetDouble(L"InlayStepDepth", r.m_inlayStepDepth);
    r.m_inlayStepWidth = d.GetDouble(L"InlayStepWidth", r.m_inlayStepWidth);
    if (storedMetric != m_doc.Job().IsMetric()) {
        // Metric values for an inch job are multiplied by 0.03937..., so 6.35 becomes 0.25; in the
        // other direction 0.25 times 25.4 gives 6.35. The list must name the lengths of the record
        // read above, and the flags and choices stay out of it.
        const double scale = storedMetric ? kInchesPerMm : 25.4;
        for (double* v : {&r.m_startDepth, &r.m_cutDepth, &r.m_allowance, &r.m_tolerance, &r.m_tabLength,
                          &r.m_tabThickness, &r.m_inlayStepDepth, &r.m_inlayStepWidth})
            *v *= scale;
    }
}

bool uiProfileMachineForm::LoadToolpath(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    m_doc.Job().ValidatePosition();
    m_position = m_doc.Job().GetPosition();
    std::unique_ptr<mcTool> tool;
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return false;
    // The tool comes back separately, in a local pointer, so the form's own tool is untouched
    // until the read is over.
    const bool ok = ReadProfileParametersFromToolpath(m_doc.Job(), toolpath, m_s, tool);
    if (ok)
        SelectToolpathVectors(*doc, m_s.filter, toolpath);
    // Does not depend on ok: a tool that was read is taken over, and when none was read the
    // current one stays.
    if (tool)
        m_tool = std::move(tool);
    return ok;
}

uiProfileFormFields uiProfileMachineForm::GetFields() const
{
    const mcProfileParameterData& r = m_s.record;
    uiProfileFormFields f;
    f.startDepth = r.m_startDepth;
    f.cutDepth = r.m_cutDepth;
    f.allowance = r.m_allowance;
    f.profileType = r.m_type;
    f.cutDirection = r.m_cutDirection;
    f.keepStartPoints = r.m_keepStartPoints;
    f.useTabs = r.m_useTabs;
    f.tabLength = r.m_tabLength;
    f.tabThickness = r.m_tabThickness;
    f.ramping = m_s.ramping.m_doRamping;
    f.rampDistance = m_s.ramping.m_rampingDistance;
    f.inlayStepDepth = r.m_inlayStepDepth;
    f.inlayStepWidth = r.m_inlayStepWidth;
    f.projectToolpath = r.m_projectToolpath;
    f.name = r.m_toolpathName;
    return f;
}

// Stores the controls' values in the settings. Values out of range are ignored, not corrected, so
// the earlier choice stands.
void uiProfileMachineForm::SetFields(const uiProfileFormFields& f)
{
    mcProfileParameterData& r = m_s.record;
    r.m_startDepth = std::fabs(f.startDepth);
    // The pass depths hold a start depth of their own, which has to stay equal to the record's.
    m_s.depths.m_depths.SetStartDepth(r.m_startDepth);
    r.m_cutDepth = std::fabs(f.cutDepth);
    r.m_allowance = f.allowance;
    if (f.cutDirection == 0 || f.cutDirection == 1)
        r.m_cutDirection = f.cutDirection;
    // With no side radio set the type arrives as -1 and fails this test, so a side forced by the
    // mode survives the exchange.
    if (f.profileType >= 0 && f.profileType <= 2)
        r.m_type = f.profileType;
    // Fluting, the ramping type and 3D tabs have no field in the exchange; each gets a fixed value
    // here, whatever was loaded before.
    r.m_doFluting = false;
    r.m_projectToolpath = f.projectToolpath;
    r.m_toolpathName = f.name;
    r.m_keepStartPoints = f.keepStartPoints;
    // The inlay fields are shown in mode 2 alone, so in other modes their content is not taken
    // over.
    if (r.m_profileMode == 2) {
        r.m_inlayStepDepth = std::fabs(f.inlayStepDepth);
        r.m_inlayStepWidth = std::fabs(f.inlayStepWidth);
    }
    m_s.ramping.m_doRamping = f.ramping;
    m_s.ramping.m_rampingDistance = f.rampDistance;
    m_s.ramping.m_rampingType = 1;
    r.m_useTabs = f.useTabs;
    r.m_tabLength = f.tabLength;
    r.m_tabThickness = f.tabThickness;
    r.m_3dTabs = false;
    // Clearing comes first, so exactly the three options below are set afterwards, whatever the
    // registry or a toolpath had put in.
    m_s.sequencing.Clear();
    for (int option : {0, 2, 6})
        m_s.sequencing.SetOption(option, true);
}

std::wstring uiProfileMachineForm::SafeZText() const
{
    const bool metric = m_doc.Job().IsMetric();
    std::wstring text = utFormatDouble(m_position.GetSafeZ(), 1, metric ? 3 : 4, 1);
    return text + L" " + m_doc.Job().GetUnitLabel();
}

std::wstring uiProfileMachineForm::HomeText() const
{
    return HomePointText(m_position);
}

uiProfileFormState uiProfileMachineForm::UpdateControls()
{
    const mcProfileParameterData& r = m_s.record;
    uiProfileFormState st;
    const bool second = r.m_cutDirection != 0;
    // Each type has a pair of pictures, and a nonzero cut direction takes the lower number: type 1
    // with direction 0 shows 298, with direction 1 it shows 297.
    switch (r.m_type) {
    case 1:
        st.picture = second ? 297 : 298;
        break;
    case 2:
        st.picture = second ? 293 : 294;
        break;
    default:
        st.picture = second ? 295 : 296;
        break;
    }
    // The allowance is locked for type 2, and also when corner sharpening is switched on and the
    // current tool allows it. The option alone does not lock it.
    st.allowanceEnabled = r.m_type != 2 && !(CanSharpenProfileCorners(m_tool.get(), r) && r.m_cornerSharpen);
    if (m_tool) {
        st.toolName = m_tool->GetName();
        st.toolNameEnabled = st.editToolEnabled = true;
    } else {
        st.toolName = utGetString(IdsNoTool);
    }
    st.calculateEnabled = m_tool != nullptr;
    st.rampFieldsEnabled = m_s.ramping.m_doRamping;
    st.tabFieldsEnabled = r.m_useTabs;
    st.sideRadiosShown = r.m_profileMode == 0;
    st.inlayFieldsShown = r.m_profileMode == 2;
    vcToolpathTab::SetDisplay(r.m_useTabs);
    return st;
}

void uiProfileMachineForm::SetProfileType(int type)
{
    if (type >= 0 && type <= 2)
        m_s.record.m_type = type;
}

void uiProfileMachineForm::SetCutDirection(int direction)
{
    if (direction == 0 || direction == 1)
        m_s.record.m_cutDirection = direction;
}

void uiProfileMachineForm::ToggleKeepStartPoints()
{
    m_s.record.m_keepStartPoints = !m_s.record.m_keepStartPoints;
    vcCadContour::SetStartPointDisplay(m_s.record.m_keepStartPoints);
    if (BramlexCadDoc* doc = m_doc.Get())
        doc->RedrawView();
}

void uiProfileMachineForm::ToggleUseTabs()
{
    m_s.record.m_useTabs = !m_s.record.m_useTabs;
    // Called for its side effect of setting the tab display from the new option, which must happen
    // before the redraw; the returned state is dropped.
    UpdateControls();
    if (BramlexCadDoc* doc = m_doc.Get())
        doc->RedrawView();
}

void uiProfileMachineForm::OnCutDepthChanged(double typed)
{
    // The depth is stored first because RecalculatePasses reads it from the record. A typed -5
    // counts as 5.
    m_s.record.m_cutDepth = std::fabs(typed);
    RecalculatePasses();
}

// The default tool, both tool dialogs and RereadTool are given this list, so the mode limits the
// choice in the same way for each.
std::vector<int> uiProfileMachineForm::AllowedToolKinds() const
{
    const std::span<const int> kinds = ProfileToolKinds(m_s.record.m_profileMode);
    return {kinds.begin(), kinds.end()};
}

// The common end of selecting, editing and rereading a tool. Null means there is no new tool: the
// old one stays and the answer is false.
bool uiProfileMachineForm::ChangeTool(std::unique_ptr<mcTool> tool)
{
    if (!tool)
        return false;
    // The old stepdown has to be read before the tool is replaced. A change from 3.0 to 2.5
    // recalculates the passes, while a different tool with the same stepdown keeps them as they
    // are.
    const double before = ToolStepdown();
    m_tool = std::move(tool);
    if (std::fabs(ToolStepdown() - before) > kSameStepdown)
        RecalculatePasses();
    return true;
}

bool uiProfileMachineForm::SelectTool(wxWindow* parent)
{
    uiToolChoice choice;
    choice.allowedKinds = AllowedToolKinds();
    // The dialog borrows the current tool; the form still owns it until ChangeTool puts the
    // returned one in its place.
    choice.preselect = m_tool.get();
    return ChangeTool(uiRunToolDialog(parent, choice));
}

bool uiProfileMachineForm::RereadTool()
{
    // The test comes first because rereading dereferences the tool.
    return m_tool && ChangeTool(uiRereadTool(*m_tool, AllowedToolKinds()));
}

bool uiProfileMachineForm::EditTool(wxWindow* parent)
{
    if (!m_tool)
        return false;
    uiToolChoice choice;
    choice.editTool = m_tool.get();
    choice.allowedKinds = AllowedToolKinds();
    return ChangeTool(uiRunToolDialog(parent, choice));
}

std::unique_ptr<uiToolpathDialogData> uiProfileMachineForm::EditTabs()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return nullptr;
    if (doc->GetSelectionList().IsEmpty()) {
        utMessageBoxId(IdsNothingSelected, 0x80);
        return nullptr;
    }
    // Saving takes the tool out of the form, so it must come after the checks above; a failed
    // attempt leaves the form complete and usable.
    std::unique_ptr<uiToolpathDialogData> snapshot = SaveDialogData();
    m_s.tabs.WriteParameters(snapshot.get());
    // Makes the destructor leave the tab display switched on.
    m_handedOver = true;
    return snapshot;
}

uiProfileMachineForm::CalcResult uiProfileMachineForm::OnCalculate()
{
    mcProfileParameterData& r = m_s.record;
    // Runs before anything is built or saved, so a refusal leaves the document and the defaults as
    // they were.
    if (const FormRefusal refusal = CheckProfileForm(r, m_tool.get(), m_doc.Job().IsMetric())) {
        uiShowFormRefusal(refusal);
        return CalcRefused;
    }
    utWorkingFlag working;
    // Read before the build, so what counts is whether Ctrl is down when the calculation starts,
    // not after a long build.
    const bool ctrl = vcIsKeyDown(VK_CONTROL);
    const bool preview = uiGetMachiningOptions().Create2dToolpathPreviews();
    // Passes already in the list are kept; they are calculated here only when there are none.
    if (m_s.depths.m_depths.IsEmpty())
        RecalculatePasses();
    // The bar with its Cancel shows from the start: gathering and nesting many vectors takes a
    // while before the offsets begin.
    vdProgress progress(utGetString(BuilderMessage::PreparingVectors));
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return CalcNotBuilt;
    bool refused = false;
    mcToolpath* built =
        BuildProfileToolpath(*doc, uiWindowPresenter(), m_s.ForBuild(m_position, bcdGetProjectionModel(doc)), m_tool.get(),
                             &progress, preview, &refused);
    progress.Close();
    if (built) {
        // The defaults are saved only once the builder has delivered a toolpath.
        SaveDefaults();
        if (!doc->HasSimulation())
            doc->SimulateToolpath();
        // Ctrl or the switched-off option keeps the form open. A new toolpath then hands its id to
        // the record, so the next Calculate works on it instead of adding another; an existing one
        // already has its id.
        if (ctrl || !uiGetMachiningOptions().SwapTo3dWhenCalcToolpath()) {
            if (IsNewToolpath())
                r.m_toolpathId = built->GetUUID();
            return CalcKeptOpen;
        }
        working.Cancel();
        vcCadContour::SetStartPointDisplay(false);
        return CalcReplaced;
    }
    // A toolpath kept at the user's own choice keeps its preview.
    if (!IsNewToolpath() && !refused)
        doc->RemoveToolpathPreview(r.m_toolpathId, true);
    vcCadContour::SetStartPointDisplay(false);
    return CalcNotBuilt;
}

void uiProfileMachineForm::OnClose()
{
    // The switch goes off before the redraw, so that the view is drawn without the start points.
    // The tab display is left to the destructor.
    vcCadContour::SetStartPointDisplay(false);
    if (BramlexCadDoc* doc = m_doc.Get())
        doc->RedrawView();
}

std::wstring uiProfileMachineForm::GetToolGroupPath() const
{
    return m_tool ? m_tool->GetToolData().GetGroupPath() : std::wstring();
}

// The depth is filled in even when the answer is null. The form keeps ownership, so the pointer
// must not be held beyond the next tool change.
const mcTool* uiProfileMachineForm::GetTool(double& cutDepth) const
{
    cutDepth = m_s.record.m_cutDepth;
    return m_tool.get();
}
