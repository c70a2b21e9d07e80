/*
 * Edits a finished toolpath through copies: LoadToolpath takes its name, id, tool and depths, the
 * window's input then changes only those copies, and Calculate writes them back. Flags set on the
 * way record what the person changed; together with a difference in position data they decide
 * whether Calculate is offered. Depths are held in the job's units from loading on. The toolpath
 * itself is remembered by its id only and looked up again when the changes are applied.
 */
#include "operations/uiImportedToolpathForm.h"

#include <cmath>
#include <cstdio>

#include "document/BramlexCadDoc.h"
#include "platform/vcKeyState.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiToolChooser.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

namespace {
std::wstring Number(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", value);
    return text;
}
}  // namespace

uiImportedToolpathForm::uiImportedToolpathForm(BramlexCadDoc& doc) : m_doc(doc)
{
    // The position is validated before it is copied, since this copy is what LoadToolpath compares
    // with and Calculate applies.
    m_doc.Job().ValidatePosition();
    m_jobPos = m_doc.Job().GetPosition();
}

// Defined here, where mcTool is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete the tool.
uiImportedToolpathForm::~uiImportedToolpathForm() = default;

// A false answer can leave the form partly filled: the name is set before the document check and
// the id before the tool check. HasToolpath alone therefore does not prove that loading succeeded.
bool uiImportedToolpathForm::LoadToolpath(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    std::wstring name = toolpath->GetName();
    const auto first = name.find_first_not_of(L" \t\r\n");
    const auto last = name.find_last_not_of(L" \t\r\n");
    // Only the ends are trimmed, and a name of nothing but blanks becomes empty.
    m_name = first == std::wstring::npos ? std::wstring() : name.substr(first, last - first + 1);
    if (toolpath->GetVectorGroup()) {
        BramlexCadDoc* doc = m_doc.Get();
        if (!doc)
            return false;
        doc->SelectEntityGroup(toolpath->GetVectorGroup());
    }
    m_uuid = toolpath->GetUUID();
    if (!toolpath->GetTool())
        return false;
    // A copy, so that edits in the tool dialog do not reach the toolpath before Calculate.
    m_tool = toolpath->GetTool()->Clone(toolpath->GetTool()->IsMetric());
    ReadToolpathValues(toolpath);
    // The tolerance is about the same length in both units: 0.00004 inch is 0.001016 mm.
    m_positionDiffers = !toolpath->GetPosData().IsEqual(m_jobPos, m_doc.Job().IsMetric() ? 0.001 : 0.00004);
    return true;
}

void uiImportedToolpathForm::ReadToolpathValues(mcToolpath* toolpath)
{
    if (!toolpath)
        return;
    const bool metric = m_doc.Job().IsMetric();
    m_startDepth = toolpath->GetDouble(L"StartDepth", m_startDepth, true);
    // Kept beside the editable start depth, as Calculate shifts the toolpath by the difference of
    // the two; both must be converted alike below.
    m_startDepthRead = m_startDepth;
    // The stored start depth is in the units it was written in: into the job's first, so that the
    // cut depth below is measured from the same start in the same units.
    const bool storedMetric = toolpath->GetBool(L"InMM", metric, true);
    if (storedMetric != metric) {
        // 0.03937007874 is 1 / 25.4: a stored 25.4 mm becomes 1.0 in an inch job, and a stored 0.5
        // inch becomes 12.7 in a metric one.
        const double factor = storedMetric ? 0.03937007874 : 25.4;
        m_startDepth *= factor;
        m_startDepthRead *= factor;
    }
    const geBox3& box = toolpath->GetBoundingBox();
    if (!box.IsEmpty()) {
        // The lowest point as a depth, less the start depth: a lowest point 5 deep with a start of
        // 2 gives a cut depth of 3. With an empty box or a depth not above 0, the cut depth keeps
        // its value.
        const double d = m_doc.Job().GetMaterial().OriginZToDepth(box.minZ);
        if (d > 0.0)
            m_cutDepth = d - m_startDepth;
    }
    m_toolpathPos = toolpath->GetPosData();
}

void uiImportedToolpathForm::ReadControls(double startDepth, double cutDepth, const std::wstring& name)
{
    // The sign is dropped, so -3 and 3 both mean 3 deep.
    m_startDepth = std::fabs(startDepth);
    m_cutDepth = std::fabs(cutDepth);
    m_name = name;
}

std::wstring uiImportedToolpathForm::UnitLabel() const
{
    return utGetString(m_doc.Job().IsMetric() ? 125 : 126);
}

std::wstring uiImportedToolpathForm::SafeZText() const
{
    return std::wstring(utFormatDouble(m_toolpathPos.GetSafeZ(), 1, m_doc.Job().IsMetric() ? 3 : 4, 1)) + L" " +
        UnitLabel();
}

std::wstring uiImportedToolpathForm::HomeText() const
{
    return HomePointText(m_toolpathPos);
}

std::wstring uiImportedToolpathForm::ToolNameText() const
{
    return m_tool ? m_tool->GetName() : utGetString(IdsNoTool);
}

uiImportedToolpathForm::ControlState uiImportedToolpathForm::GetControlState() const
{
    ControlState s;
    s.tool = m_tool != nullptr;
    s.calculate = m_startChanged || m_nameChanged || m_positionDiffers || (m_tool && m_toolChanged);
    return s;
}

bool uiImportedToolpathForm::EditTool(wxWindow* parent)
{
    if (!m_tool)
        return false;
    uiToolChoice choice;
    choice.editTool = m_tool.get();
    choice.allowedKinds = {mcToolEndMill,   mcToolRadiusedEndMill,   mcToolVBit, mcToolBallNose,
                           mcToolEngraving, mcToolRadiusedEngraving, mcToolForm};
    choice.disallowedText = utGetString(IdsToolNotAllowed);
    // The keys are sampled once, before the dialog opens.
    choice.geometryEditable = vcIsKeyDown(VK_SHIFT) && vcIsKeyDown(VK_CONTROL);
    choice.stepdownShown = true;
    std::unique_ptr<mcTool> edited = uiRunToolDialog(parent, choice);
    // Without a tool from the dialog, the present one and its changed flag stay as they are.
    if (!edited)
        return false;
    m_tool = std::move(edited);
    m_toolChanged = true;
    return true;
}

// Every return of false comes before the first change to the toolpath, so a refused or cancelled
// Calculate leaves it as it was. Keep new checks above SetTool.
bool uiImportedToolpathForm::Calculate()
{
    if (!m_tool || !m_tool->GetToolData().Validate(true, true, false) || !m_doc.Get())
        return false;
    const double depth = m_startDepth + m_cutDepth;
    const double thickness = m_doc.Job().GetMaterialThickness();
    // Only a cut deeper than the material asks: start 5 and cut 8 make 13, which asks at a
    // thickness of 12 but not at 13.
    if (thickness < depth) {
        std::wstring format, text = utGetString(IdsMaterialTooThin);
        if (utLoadFormatString(IdsMaterialTooThin, "%ls%ls", format)) {
            text.assign(format.size() + 64, L'\0');
            const int n = std::swprintf(text.data(), text.size(), format.c_str(), Number(thickness).c_str(),
                                        Number(depth).c_str());
            text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
        // The second button, Cancel, is the default, so Enter does not go on with the cut.
        if (utMessageBox(text, MB_OKCANCEL | MB_USERICON | MB_DEFBUTTON2) != IDOK)
            return false;
    }
    if (utIsNilUuid(m_uuid))
        return false;
    mcToolpath* toolpath = m_doc.Job().GetToolpaths().FindToolpath(m_uuid);
    if (!toolpath)
        return false;
    if (m_toolChanged)
        toolpath->SetTool(m_tool.get());
    const double slack = m_doc.Job().IsMetric() ? 0.001 : 0.0001;
    // Deeper is negative: a start read as 2 and now 5 gives -3. A difference within the slack
    // counts as none, so rounding in the edit field does not move the toolpath.
    const double dz = std::fabs(m_startDepthRead - m_startDepth) > slack ? m_startDepthRead - m_startDepth : 0.0;
    // Called even when dz is 0, as it also hands over the job's position data.
    toolpath->OffsetCuttingDepth(m_jobPos, dz);
    // An emptied name field keeps the toolpath's old name.
    if (m_nameChanged && !m_name.empty())
        toolpath->SetName(m_name);
    // Start depth and units are written as a pair, so that the next load converts from the right
    // units.
    WriteImportedToolpathParameters(L"ImportedToolpath", toolpath, m_startDepth, m_doc.Job().IsMetric());
    toolpath->Redraw();
    m_doc.Job().GetToolpaths().NotifyToolpathChanged(toolpath);
    // Comes last, as the handler may close the form; nothing here uses a member after it.
    if (m_showSimulation)
        m_showSimulation();
    return true;
}

void WriteImportedToolpathParameters(const std::wstring& type, mcToolpath* toolpath, double startDepth, bool metric)
{
    if (!toolpath)
        return;
    toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Imported));
    toolpath->SetString(L"ToolpathType", type);
    toolpath->SetDouble(L"StartDepth", startDepth);
    toolpath->SetBool(L"InMM", metric);
}
