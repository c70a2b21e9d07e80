/*
 * Holds the state of the drilling form apart from its window: a parameter record, ordering
 * options, a copy of the job's position data, a vector filter and the tool. A new form fills these
 * from remembered settings in Init, while LoadToolpath fills them from an existing toolpath and
 * must run before Init. Calculate builds from whatever the record holds, so ReadControls has to
 * come first. The toolpath id in the record decides between the two cases: nil means that no
 * toolpath is being edited yet.
 */
#include "operations/uiDrillForm.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "machining/BuildRules.h"
#include "machining/FormChecks.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "platform/vcKeyState.h"
#include "operations/DrillingBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiDefaultToolFile.h"
#include "operations/uiMachiningOptions.h"
#include "operations/uiOperationNotice.h"
#include "operations/uiFormRefusal.h"
#include "operations/uiToolChooser.h"
#include "operations/uiToolpathNames.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"

namespace {
// The kinds of tool a hole can be drilled with.
std::vector<int> AllowedKinds()
{
    return {DrillingToolKinds().begin(), DrillingToolKinds().end()};
}
constexpr int kDrillFileVersion = 1;
}  // namespace

uiDrillForm::uiDrillForm(BramlexCadDoc& doc) : m_doc(doc)
{
    // The callback lets the counter test a proposed name against those already used in the
    // document.
    m_record.m_toolpathName = uiToolpathNameCounters().Propose(
        ToolpathNameKind::Drilling, IdsNameFormat,
        [&doc](const std::wstring& name) { return doc.GetToolpaths().IsToolpathNameUsed(name); });
    DefaultSequencing(m_sequencing);
    // The job's position is validated before it is copied; m_posData is a separate copy, so later
    // changes to the job don't reach it by themselves.
    m_doc.Job().ValidatePosition();
    m_posData = m_doc.Job().GetPosition();
}

uiDrillForm::~uiDrillForm() = default;

void uiDrillForm::ResetNameCounter()
{
    uiToolpathNameCounters().Reset(ToolpathNameKind::Drilling);
}

void uiDrillForm::Init()
{
    // A record with an id belongs to an existing toolpath, whose own values must not be
    // overwritten by the remembered ones.
    if (utIsNilUuid(m_record.m_toolpathId))
        LoadDefaults();
}

void uiDrillForm::ReadControls(double startDepth, double cutDepth, bool peck, double retractGap,
                               const std::wstring& name)
{
    // The sign is dropped, so a typed -3 is stored as 3; the same holds for the cut depth.
    m_record.m_startDepth = std::fabs(startDepth);
    m_record.m_cutDepth = std::fabs(cutDepth);
    m_record.m_peckDrill = peck;
    m_record.m_retractGap = retractGap;
    m_record.m_toolpathName = name;
    m_record.m_projectToolpath = false;
    m_record.m_useSelectionOrder = false;
    // The ordering is rebuilt from nothing on each read, so options set earlier, including those
    // read from a toolpath, do not survive it.
    m_sequencing.Clear();
    for (int option : {10, 0, 2, 6})
        m_sequencing.SetOption(option, true);
}

std::wstring uiDrillForm::UnitLabel() const
{
    return m_doc.Job().GetUnitLabel();
}

std::wstring uiDrillForm::SafeZText() const
{
    return std::wstring(utFormatDouble(m_posData.GetSafeZ(), 1, JobLengthDecimals(m_doc.Job().IsMetric()), 1)) + L" " +
        UnitLabel();
}

std::wstring uiDrillForm::HomeText() const
{
    return HomePointText(m_posData);
}

std::wstring uiDrillForm::PeckStepText() const
{
    if (!m_tool)
        return L" ";
    const double step = m_tool->GetStepdown(m_doc.Job().IsMetric());
    return std::wstring(utFormatDouble(step, 0, JobLengthDecimals(m_doc.Job().IsMetric()), 1)) + L" " + UnitLabel();
}

std::wstring uiDrillForm::ToolNameText() const
{
    return m_tool ? m_tool->GetName() : utGetString(IdsNoTool);
}

std::wstring uiDrillForm::ToolTipText() const
{
    return m_tool ? m_tool->GetToolData().GetGroupPath() : std::wstring();
}

// Editing and calculating need a tool, while choosing one is possible at any time. The peck
// controls follow the record's flag, so SetPeck must run before this when the check box changes.
uiDrillForm::ControlState uiDrillForm::GetControlState() const
{
    ControlState state;
    state.toolName = m_tool != nullptr;
    state.chooseTool = true;
    state.editTool = m_tool != nullptr;
    state.peckControls = m_record.m_peckDrill;
    state.calculate = m_tool != nullptr;
    return state;
}

// Hands back a separate tool, or null when the dialog gave none; the form's own tool is untouched
// until the caller moves the result in.
std::unique_ptr<mcTool> uiDrillForm::RunToolDialog(wxWindow* parent, bool edit) const
{
    // Without a tool of its own the form's chooser opens on a drill.
    return uiRunFormToolDialog(parent, m_tool.get(), AllowedKinds(), edit, mcToolDrill);
}

bool uiDrillForm::ChooseTool(wxWindow* parent)
{
    std::unique_ptr<mcTool> chosen = RunToolDialog(parent, false);
    if (!chosen)
        return false;
    m_tool = std::move(chosen);
    return true;
}

bool uiDrillForm::RereadTool()
{
    return uiRereadTool(m_tool, AllowedKinds());
}

bool uiDrillForm::EditTool(wxWindow* parent)
{
    if (!m_tool)
        return false;
    std::unique_ptr<mcTool> edited = RunToolDialog(parent, true);
    if (!edited)
        return false;
    m_tool = std::move(edited);
    return true;
}

// The refusal check comes before the working state is set, so a refused form leaves that state
// alone. From then on each return has to clear it again, or the window's handlers would go on
// ignoring clicks.
mcToolpath* uiDrillForm::Calculate()
{
    if (const FormRefusal refusal = CheckDrillingForm(m_tool.get())) {
        uiShowFormRefusal(refusal);
        return nullptr;
    }
    SetAppWorking(true);
    // The key is sampled before the build, so releasing Ctrl while it runs makes no difference.
    const bool ctrl = vcIsKeyDown(VK_CONTROL);
    const bool previews = uiGetMachiningOptions().Create2dToolpathPreviews();
    // The document is looked up again through the reference, which can yield null; nothing is
    // built then.
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc) {
        SetAppWorking(false);
        return nullptr;
    }
    bool refused = false;
    mcToolpath* toolpath =
        BuildDrillingToolpathFromSelection(*doc, uiWindowPresenter(), m_record, m_sequencing, m_posData, m_filter,
                                           m_tool.get(), previews, bcdGetProjectionModel(doc), &refused);
    if (toolpath) {
        SaveDefaults();
        if (!ctrl && uiGetMachiningOptions().SwapTo3dWhenCalcToolpath() && m_showSimulation) {
            if (!doc->HasSimulation())
                doc->SimulateToolpath();
            // The working state is cleared before the callback, because the callback may replace
            // this form. After it only the local pointer is used, and no member may be touched.
            SetAppWorking(false);
            m_showSimulation(toolpath);
            return toolpath;
        }
        // An id that is already set is kept; only a first Calculate takes over the new toolpath's
        // id.
        if (utIsNilUuid(m_record.m_toolpathId))
            m_record.m_toolpathId = toolpath->GetUUID();
    } else if (!utIsNilUuid(m_record.m_toolpathId) && !refused) {
        // A toolpath kept at the user's own choice keeps its preview.
        doc->RemoveToolpathPreview(m_record.m_toolpathId, true);
    }
    SetAppWorking(false);
    return toolpath;
}

void uiDrillForm::LoadDefaults()
{
    // A missing cut depth falls back to 1.0, whereas the peck flag and retract gap fall back to
    // what the record already holds. The start depth is not remembered.
    m_record.m_cutDepth = utGetProfileDouble(Section, L"CutDepth", 1.0);
    m_record.m_peckDrill = utGetProfileBool(Section, L"PeckDrill", m_record.m_peckDrill);
    m_record.m_retractGap = utGetProfileDouble(Section, L"RetractGap", m_record.m_retractGap);
    // The position is copied afresh and checked first, because the proposed cut depth below is
    // worked out from it.
    m_posData = m_doc.Job().GetPosition();
    m_posData.CheckValues();
    m_record.m_cutDepth = m_posData.ProposedCutDepth(m_record.m_cutDepth);
    std::vector<std::unique_ptr<mcTool>> tools;
    const std::wstring path = uiDefaultToolFile::PathOf(uiDefaultToolFile::DrillingFileName);
    // The single list of kinds matches the one tool of a version 1 file. Success guarantees that
    // tools[0] is not null; otherwise m_tool stays as it was.
    if (!path.empty() && uiDefaultToolFile::LoadProposed(uiDefaultToolFile::DrillingFileName, kDrillFileVersion,
                                                         {AllowedKinds()}, tools))
        m_tool = std::move(tools[0]);
}

void uiDrillForm::SaveDefaults() const
{
    utWriteProfileDouble(Section, L"CutDepth", m_record.m_cutDepth);
    utWriteProfileBool(Section, L"PeckDrill", m_record.m_peckDrill);
    utWriteProfileDouble(Section, L"RetractGap", m_record.m_retractGap);
    m_posData.SaveToRegistry(L"Material");
    const std::wstring path = uiDefaultToolFile::PathOf(uiDefaultToolFile::DrillingFileName);
    // The result is ignored: a default file that could not be written does not undo the toolpath
    // just made.
    if (!path.empty())
        uiDefaultToolFile::Save(path, kDrillFileVersion, {m_tool.get()});
}

bool uiDrillForm::LoadToolpath(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    if (!ReadDrillParametersFromToolpath(toolpath, m_record, m_sequencing, m_filter, m_tool, m_doc.Job().IsMetric()))
        return false;
    // Selecting the toolpath's vectors again lets the next Calculate, which builds from the
    // selection, work on them. Without a document this is skipped and the load still counts as
    // successful.
    if (BramlexCadDoc* doc = m_doc.Get())
        SelectToolpathVectors(*doc, m_filter, toolpath);
    return true;
}

// cutDepth is set even when there is no tool. The form keeps ownership, so the pointer holds only
// until the tool is replaced.
const mcTool* uiDrillForm::GetTool(double& cutDepth) const
{
    cutDepth = m_record.m_cutDepth;
    return m_tool.get();
}

void uiDrillForm::SetTool(std::unique_ptr<mcTool> tool)
{
    // A null tool is allowed and puts the form back in its state without a tool, with editing and
    // calculating disabled.
    m_tool = std::move(tool);
}
