/*
 * Holds the state behind the quick engraving form and turns it into a toolpath and its output.
 * ReadControls normalises typed values into m_record and m_outline, GetValues and GetControlState
 * give them back for display, and Calculate builds from them with the chosen tool. The id in
 * m_record ties the steps together: while it is nil the form has no calculated toolpath, so
 * OnInitDialog loads the defaults and Save calculates first. The filter flag records whether the
 * selection still comes from the filter.
 */
#include "operations/uiQuickEngraveDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "machining/BuildRules.h"
#include "machining/FormChecks.h"
#include "platform/vcKeyState.h"
#include "geometry/veEntityGroup.h"
#include "operations/PrepareWrappedOutput.h"
#include "operations/ProfileBuilder.h"
#include "operations/QuickEngraveBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiDefaultToolFile.h"
#include "operations/uiMachiningOptions.h"
#include "operations/uiMachiningTemplateDialog.h"
#include "operations/uiOperationNotice.h"
#include "operations/uiSelectionChangeSuppressor.h"
#include "operations/uiFormRefusal.h"
#include "operations/uiToolChooser.h"
#include "operations/uiToolpathNames.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr int kEngraveFileVersion = 1;
// The kinds of tool the form engraves with.
std::vector<int> EngraveToolKinds()
{
    return {QuickEngraveToolKinds().begin(), QuickEngraveToolKinds().end()};
}
constexpr int kMaxPasses = uiQuickEngraveDialog::MaxNosePasses;
}  // namespace

uiQuickEngraveDialog::uiQuickEngraveDialog(BramlexCadDoc& doc, utParameterList* documentParameters, bool styleGroupBox,
                                           mcSaverServices services)
    : mcToolpathSaver(false, nullptr, nullptr, nullptr, documentParameters, false, std::move(services)),
      mcToolpathMonitor(&Manager()), m_doc(doc), m_styleGroupBox(styleGroupBox)
{
    QuickEngraveRules(m_record, m_doc.Job().IsMetric());
    mcToolpathManager& manager = Manager();
    // The callback tells Propose which names the manager already holds, so that a new engraving
    // does not open with a name in use.
    m_record.m_toolpathName = uiToolpathNameCounters().Propose(ToolpathNameKind::QuickEngrave, IdsNameFormat,
                                                               [&manager](const std::wstring& name) {
                                                                   return manager.IsToolpathNameUsed(name);
                                                               });
    m_doc.Job().ValidatePosition();
    m_posData = m_doc.Job().GetPosition();
    // The engraving is judged by its feeds: the link moves are hidden while the form is open.
    mcToolpathShowOptions& show = mcGetToolpathShowOptions();
    // show refers to the shared options, so the old values are kept before they are overwritten;
    // the destructor puts them back.
    m_savedShowOptions = show;
    show = {false, false, false};
}

uiQuickEngraveDialog::~uiQuickEngraveDialog()
{
    mcGetToolpathShowOptions() = m_savedShowOptions;
    // The document may be gone before the form, so the pointer is tested. The redraw follows the
    // restoring, so the views use the old options again.
    if (BramlexCadDoc* doc = m_doc.Get())
        doc->Redraw3dViews();
}

void uiQuickEngraveDialog::ResetNameCounter()
{
    uiToolpathNameCounters().Reset(ToolpathNameKind::QuickEngrave);
}

bool uiQuickEngraveDialog::OnInitDialog()
{
    // A record that already carries an id keeps its own values instead of taking the saved
    // defaults.
    if (utIsNilUuid(m_record.m_toolpathId))
        LoadDefaults();
    mcToolpathSaver::OnInitDialog();
    return UpdateControls();
}

// Depths and stepover are stored as magnitudes, so -0.5 becomes 0.5, and a pass count of 0 or less
// becomes 1. The raster angle keeps its sign. GetValues returns these stored values, which may
// differ from what was typed.
void uiQuickEngraveDialog::ReadControls(const Values& v)
{
    m_record.m_cutDepth = std::fabs(v.cutDepth);
    m_outline = v.outline;
    m_record.m_engravingStepover = std::fabs(v.stepover);
    m_record.m_doRaster = v.rasterFill;
    m_record.m_rasterAngle = v.rasterAngle;
    m_record.m_do2ndRaster = v.secondRaster;
    m_record.m_useNoseCone = v.useNoseCone ? 1 : 0;
    m_record.m_noseConeDepth = std::fabs(v.noseConeDepth);
    m_record.m_numNoseConePasses = std::max(1, v.noseConePasses);
    m_record.m_toolpathName = v.name;
}

uiQuickEngraveDialog::Values uiQuickEngraveDialog::GetValues() const
{
    Values v;
    v.cutDepth = m_record.m_cutDepth;
    v.outline = m_outline;
    v.stepover = m_record.m_engravingStepover;
    v.rasterFill = m_record.m_doRaster;
    v.rasterAngle = m_record.m_rasterAngle;
    v.secondRaster = m_record.m_do2ndRaster;
    v.useNoseCone = m_record.m_useNoseCone != 0;
    v.noseConeDepth = m_record.m_noseConeDepth;
    v.noseConePasses = m_record.m_numNoseConePasses;
    v.name = m_record.m_toolpathName;
    return v;
}

std::wstring uiQuickEngraveDialog::UnitLabel() const
{
    return m_doc.Job().GetUnitLabel();
}

std::wstring uiQuickEngraveDialog::SafeZText() const
{
    return std::wstring(utFormatDouble(m_posData.GetSafeZ(), 1, JobLengthDecimals(m_doc.Job().IsMetric()), 1)) + L" " +
        UnitLabel();
}

std::wstring uiQuickEngraveDialog::HomeText() const
{
    return HomePointText(m_posData);
}

std::wstring uiQuickEngraveDialog::ToolNameText() const
{
    return m_tool ? m_tool->GetName() : utGetString(IdsNoTool);
}

std::wstring uiQuickEngraveDialog::ToolTipText() const
{
    return m_tool ? m_tool->GetToolData().GetGroupPath() : std::wstring();
}

std::wstring uiQuickEngraveDialog::FilterText() const
{
    return utGetString(m_filter.m_filterUsed ? IdsByFilter : IdsByHand);
}

// Exactly one of the four pictures is on. Outline wins over both raster flags; without it,
// m_doRaster off gives the offset picture, and m_do2ndRaster decides between raster and cross.
// With outline off and both raster flags on, crossPicture is 1 and the other three are 0.
uiQuickEngraveDialog::ControlState uiQuickEngraveDialog::GetControlState() const
{
    ControlState s;
    const bool raster = !m_outline && m_record.m_doRaster;
    s.outlinePicture = m_outline ? 1 : 0;
    s.offsetPicture = !m_outline && !m_record.m_doRaster ? 1 : 0;
    s.rasterPicture = raster && !m_record.m_do2ndRaster ? 1 : 0;
    s.crossPicture = raster && m_record.m_do2ndRaster ? 1 : 0;
    s.fillControls = !m_outline;
    s.rasterControls = raster;
    s.noseControls = m_record.m_useNoseCone != 0;
    s.toolName = m_tool != nullptr;
    s.chooseTool = true;
    s.editTool = m_tool != nullptr;
    s.calculate = m_tool != nullptr;
    return s;
}

std::unique_ptr<mcTool> uiQuickEngraveDialog::RunToolDialog(wxWindow* parent, bool edit) const
{
    return uiRunFormToolDialog(parent, m_tool.get(),
                               EngraveToolKinds(), edit);
}

bool uiQuickEngraveDialog::ChooseTool(wxWindow* parent)
{
    std::unique_ptr<mcTool> chosen = RunToolDialog(parent, false);
    // A null result leaves the present tool in place and tells the caller that nothing changed.
    if (!chosen)
        return false;
    m_tool = std::move(chosen);
    return true;
}

bool uiQuickEngraveDialog::RereadTool()
{
    return uiRereadTool(m_tool, EngraveToolKinds());
}

bool uiQuickEngraveDialog::EditTool(wxWindow* parent)
{
    if (!m_tool)
        return false;
    std::unique_ptr<mcTool> edited = RunToolDialog(parent, true);
    if (!edited)
        return false;
    m_tool = std::move(edited);
    return true;
}

void uiQuickEngraveDialog::SetTool(std::unique_ptr<mcTool> tool)
{
    m_tool = std::move(tool);
}

// Clearing the id detaches the form from the toolpath it calculated, so Save calculates under the
// new name before any output.
void uiQuickEngraveDialog::OnNameChanged()
{
    utCreateNilUuid(m_record.m_toolpathId);
}

// Only the sign of delta counts: 120 moves up by one, and zero or less moves down by one. At 1, a
// step down gives 0, which is clamped back to 1; at kMaxPasses a step up changes nothing.
int uiQuickEngraveDialog::SpinPasses(int delta)
{
    m_record.m_numNoseConePasses = std::clamp(m_record.m_numNoseConePasses + (delta > 0 ? 1 : -1), 1, kMaxPasses);
    return m_record.m_numNoseConePasses;
}

mcToolpath* uiQuickEngraveDialog::Calculate()
{
    if (const FormRefusal refusal = CheckQuickEngraveForm(m_tool.get())) {
        uiShowFormRefusal(refusal);
        return nullptr;
    }
    std::unique_ptr<utWorkingFlag> working = std::make_unique<utWorkingFlag>();
    // Written before the build, so the values are remembered even if no toolpath results.
    SaveDefaults();
    Manager().RefreshDisplay();
    const bool previews = uiGetMachiningOptions().Create2dToolpathPreviews();
    BramlexCadDoc* doc = m_doc.Get();
    bool refused = false;
    mcToolpath* toolpath = !doc ? nullptr
                                : BuildQuickEngraveToolpath(*doc, uiWindowPresenter(), m_outline, m_record, m_posData,
                                                            m_filter, m_tool.get(), nullptr, previews, &refused);
    // If refused stays false the id is cleared, and the next Save calculates again. This also
    // covers a document that has gone, since the builder is not called then.
    if (!toolpath) {
        // A toolpath kept (the build stopped before building) is still the one edited.
        if (!refused)
            utCreateNilUuid(m_record.m_toolpathId);
        UpdateControls();
        return nullptr;
    }
    m_record.m_toolpathId = toolpath->GetUUID();
    if (doc) {
        SaveDefaults();
        if (!previews) {
            if (!doc->HasSimulation())
                doc->SimulateToolpath();
            // The flag is dropped early so that the 3D view callback does not run while this
            // calculation still holds it.
            working.reset();
            if (m_show3dView)
                m_show3dView();
        }
    }
    UpdateControls();
    return toolpath;
}

// The outcome of Calculate is read from the id: if it is still nil at the second test, no toolpath
// was built and Save stops.
void uiQuickEngraveDialog::Save()
{
    if (utIsNilUuid(m_record.m_toolpathId))
        Calculate();
    if (utIsNilUuid(m_record.m_toolpathId))
        return;
    mcToolpath* toolpath = GetFirstOutputToolpath(false);
    if (!toolpath)
        return;
    // The toolpath about to be output must be the one this form calculated; if it is another, the
    // user is told and nothing is saved.
    if (toolpath->GetUUID() != m_record.m_toolpathId) {
        utMessageBoxId(IdsOtherToolpathCurrent, 0x80);
        return;
    }
    if (CanSave())
        OnSaveToolpath();
}

bool uiQuickEngraveDialog::CanSave()
{
    // With a tool, Save can calculate first: a small job goes from vectors to machine file here.
    return Manager().GetCurrentToolpath() != nullptr || m_tool != nullptr;
}

bool uiQuickEngraveDialog::PrepareWrappedOutput(bool wrapX, mcToolpathInfo& header)
{
    BramlexCadDoc* doc = m_doc.Get();
    // The leading :: is needed, because inside this class the plain name finds the member and
    // hides the free function.
    return doc && ::PrepareWrappedOutput(*doc, wrapX, &header);
}

// Holding Ctrl skips the selector and applies the filter as it stands. useFilter is a local copy,
// so the choice reaches m_filterUsed only if something matched; with no match the flag is cleared
// and this method selects nothing.
void uiQuickEngraveDialog::SelectByFilter()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return;
    m_filter.SetToolDiameter(0.0);
    bool useFilter = m_filter.m_filterUsed;
    if (!vcIsKeyDown(VK_CONTROL)) {
        // While this is set, SelectionChanged ignores selections made with the selector open,
        // which would otherwise clear m_filterUsed.
        m_selectorOpen = true;
        uiRunGeometrySelector(*doc, m_filter, &useFilter);
        m_selectorOpen = false;
    }
    int open = 0, closed = 0;
    std::unique_ptr<veEntityGroup> matching(m_filter.SelectMatching(&doc->GetLayers(), open, closed));
    // Stays in force to the end of the method, so SelectEntityGroup cannot drop the filter flag by
    // way of SelectionChanged.
    uiSelectionChangeSuppressor suppress;
    if (matching) {
        doc->SelectEntityGroup(matching.get());
        m_filter.m_filterUsed = useFilter;
    } else {
        m_filter.m_filterUsed = false;
    }
    UpdateControls();
}

void uiQuickEngraveDialog::SelectionChanged()
{
    // Once the flag is down, further changes return here without updating the controls again.
    if (m_selectorOpen || uiSelectionChangeSuppressor::IsOn() || !m_filter.m_filterUsed)
        return;
    m_filter.m_filterUsed = false;
    UpdateControls();
}

void uiQuickEngraveDialog::LoadDefaults()
{
    // A first engraving (nothing saved yet) proposes a shallow cut a V-bit takes in one pass, since
    // the form refuses a depth of 0 and would otherwise open with Calculate greyed.
    const double firstDepth = m_doc.Job().IsMetric() ? 1.0 : 0.04;
    // The reads here fall back to what the record or form already holds. With no saved depth, a
    // record depth of 0 gives 1.0 in a metric job and 0.04 otherwise, while a record depth of 2.0
    // stays 2.0.
    m_record.m_cutDepth =
        utGetProfileDouble(Section, L"Depth", m_record.m_cutDepth > 0.0 ? m_record.m_cutDepth : firstDepth);
    m_record.m_engravingStepover = utGetProfileDouble(Section, L"FillStepover", m_record.m_engravingStepover);
    m_record.m_doRaster = utGetProfileBool(Section, L"UseRasterFill", m_record.m_doRaster);
    m_record.m_rasterAngle = utGetProfileDouble(Section, L"RasterAngle", m_record.m_rasterAngle);
    m_record.m_do2ndRaster = utGetProfileBool(Section, L"RasterCrossHatch", m_record.m_do2ndRaster);
    m_outline = utGetProfileBool(Section, L"DoOutline", m_outline);
    m_record.m_useNoseCone = utGetProfileBool(Section, L"UseNoseCone", m_record.m_useNoseCone != 0) ? 1 : 0;
    m_record.m_noseConeDepth = utGetProfileDouble(Section, L"NoseConeDepth", m_record.m_noseConeDepth);
    m_record.m_numNoseConePasses = utGetProfileInt(Section, L"NoseConeNumPasses", m_record.m_numNoseConePasses);
    // The position is read and checked before ProposedCutDepth is called on it, since the saved
    // depth is passed through that data.
    m_posData = m_doc.Job().GetPosition();
    m_posData.CheckValues();
    m_record.m_cutDepth = m_posData.ProposedCutDepth(m_record.m_cutDepth);
    std::vector<std::unique_ptr<mcTool>> tools;
    const std::wstring path = uiDefaultToolFile::PathOf(uiDefaultToolFile::QuickEngraveFileName);
    // One set of kinds is asked for, so the first entry is the tool wanted. If the path is empty
    // or nothing loads, m_tool stays as it was.
    if (!path.empty() && uiDefaultToolFile::LoadProposed(uiDefaultToolFile::QuickEngraveFileName, kEngraveFileVersion,
                                                         {EngraveToolKinds()}, tools))
        m_tool = std::move(tools[0]);
}

// Writes the keys that LoadDefaults reads. A key renamed in one of the two alone would make that
// value fall back to the record's.
void uiQuickEngraveDialog::SaveDefaults() const
{
    utWriteProfileDouble(Section, L"Depth", m_record.m_cutDepth);
    utWriteProfileDouble(Section, L"FillStepover", m_record.m_engravingStepover);
    utWriteProfileBool(Section, L"UseRasterFill", m_record.m_doRaster);
    utWriteProfileDouble(Section, L"RasterAngle", m_record.m_rasterAngle);
    utWriteProfileBool(Section, L"RasterCrossHatch", m_record.m_do2ndRaster);
    utWriteProfileBool(Section, L"DoOutline", m_outline);
    utWriteProfileBool(Section, L"UseNoseCone", m_record.m_useNoseCone != 0);
    utWriteProfileDouble(Section, L"NoseConeDepth", m_record.m_noseConeDepth);
    utWriteProfileInt(Section, L"NoseConeNumPasses", m_record.m_numNoseConePasses);
    m_posData.SaveToRegistry(L"Material");
    const std::wstring path = uiDefaultToolFile::PathOf(uiDefaultToolFile::QuickEngraveFileName);
    if (!path.empty())
        uiDefaultToolFile::Save(path, kEngraveFileVersion, {m_tool.get()});
}

bool uiQuickEngraveDialog::LoadToolpath(mcToolpath* toolpath)
{
    std::unique_ptr<mcTool> tool;
    // The tool is read into a local, so m_tool is replaced only after success; a toolpath that
    // yields no tool counts as a failure.
    if (!ReadQuickEngraveParametersFromToolpath(toolpath, m_outline, m_record, m_filter, tool) || !tool)
        return false;
    if (BramlexCadDoc* doc = m_doc.Get())
        SelectToolpathVectors(*doc, m_filter, toolpath);
    m_tool = std::move(tool);
    return true;
}
