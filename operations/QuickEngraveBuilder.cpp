#include "operations/QuickEngraveBuilder.h"

#include <memory>

#include "app/BramlexProductOptions.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdProgress.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utAppServices.h"
#include "util/utStringTable.h"

namespace {
constexpr int kPocketSequencingKind = 4;
// What the profile builder answers for a point of the tool without height.
constexpr double kNoHeight = 9999999.0;

mcToolpath* BuildOutline(bool interactive, const mcPocketParameterData& record, const mcToolpathPosData& position,
                         const vcGeometryFilter& filter, const mcTool* tool, vdProgress* progress, bool createPreview)
{
    const bool metric = GetAppServices().IsJobMetric();
    // No ramp, no lead, no tabs and no ordering choices: the constructed settings.
    ProfileSettings s;
    static_cast<mcToolpathParameterData&>(s.record) = record;
    s.record.m_type = mcProfileOnVector;
    s.depths.m_depths.SetStartDepth(record.m_startDepth);
    mcCalculatePassDepths(s.depths.m_depths, record, record.m_cutDepth, tool, metric);
    s.depths.m_calculated = true;
    s.filter = filter;
    return BuildProfileToolpath(interactive, s.View(position, bcdGetProjectionModel(GetActiveCadDoc())), tool, progress,
                                createPreview);
}

mcToolpath* BuildFill(bool interactive, const mcPocketParameterData& record, const mcToolpathPosData& position,
                      const vcGeometryFilter& filter, const mcTool* tool, vdProgress* progress, bool createPreview)
{
    std::unique_ptr<vdProgress> own;
    if (!progress) {
        own = std::make_unique<vdProgress>(utGetString(IdsQuickEngravePreparing));
        progress = own.get();
    }
    mcSequencingData sequencing;
    sequencing.SetDefaultOptions(kPocketSequencingKind);
    const PocketBuildSettings settings{&record, &sequencing, &position, &filter,
                                       bcdGetProjectionModel(GetActiveCadDoc())};
    return BuildPocketToolpath(interactive, settings, tool, nullptr, progress, createPreview);
}
}  // namespace

mcToolpath* BuildQuickEngraveToolpath(bool interactive, bool outline, const mcPocketParameterData& record,
                                      const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                      const mcTool* tool, vdProgress* progress, bool createPreview)
{
    if (!tool)
        return nullptr;
    mcToolpath* toolpath = outline ? BuildOutline(interactive, record, position, filter, tool, progress, createPreview)
                                   : BuildFill(interactive, record, position, filter, tool, progress, createPreview);
    if (!toolpath)
        return nullptr;
    WriteQuickEngraveToolpathParameters(toolpath, outline, record, filter);
    SetQuickEngraveSimulationMinZ(toolpath, tool, record);
    if (!outline)
        if (BramlexCadDoc* doc = GetActiveCadDoc())
            if (vcCadToolpathPreview* preview = doc->FindToolpathPreview(toolpath->GetUUID())) {
                preview->SetKind(vcCadToolpathPreview::outlineOnly);
                preview->SetStartMarkers(false);
            }
    return toolpath;
}

void WriteQuickEngraveToolpathParameters(mcToolpath* toolpath, bool outline, const mcPocketParameterData& record,
                                         const vcGeometryFilter& filter)
{
    if (!toolpath)
        return;
    record.WriteParameters(toolpath);
    toolpath->SetString(L"EditingDialog", L"uiQuickEngraveDialog");
    toolpath->SetBool(L"DoOutline", outline);
    filter.WriteParameters(toolpath);
}

void SetQuickEngraveSimulationMinZ(mcToolpath* toolpath, const mcTool* tool, const mcPocketParameterData& record)
{
    if (!toolpath || !tool)
        return;
    const bool metric = GetAppServices().IsJobMetric();
    double depth = 0.0;
    if (const auto* drag = dynamic_cast<const mcDiamondDragTool*>(tool); drag && tool->GetKind() == mcToolDiamondDrag) {
        // The line width is kept in the tool's units.
        double width = drag->GetLineWidth();
        if (tool->IsMetric() != metric)
            width *= metric ? 25.4 : 1.0 / 25.4;
        depth = tool->GetHeightAtRadius(static_cast<float>(width / 2.0), metric);
        if (depth >= kNoHeight)
            depth = metric ? 0.1 : 0.004;
    } else if (record.m_doEngraving && record.m_useNoseCone) {
        depth = record.m_noseConeDepth;
    } else {
        return;
    }
    toolpath->SetDouble(L"_SimulationMinZ", GetJobMaterialBlock().DepthToOriginZ(depth));
}

void ReadQuickEngraveParameterBlocks(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                     vcGeometryFilter& filter)
{
    if (!toolpath)
        return;
    if (mcHasPocketParameters(toolpath))
        record.ReadParameters(toolpath);
    outline = toolpath->GetBool(L"DoOutline", outline, true);
    if (HasStoredGeometryFilter(toolpath))
        filter.ReadParameters(toolpath);
}

bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            vcGeometryFilter& filter, std::unique_ptr<mcTool>& tool)
{
    if (!toolpath || !toolpath->GetTool())
        return false;
    record.m_toolpathName = toolpath->GetName();
    record.m_toolpathId = toolpath->GetUUID();
    tool = toolpath->GetTool()->Clone(toolpath->GetTool()->IsMetric());
    ReadQuickEngraveParameterBlocks(toolpath, outline, record, filter);
    // The stored record carries the UUID of the toolpath it made: the rebuild replaces this one.
    record.m_toolpathId = toolpath->GetUUID();
    SelectToolpathVectors(filter, toolpath);
    return true;
}

bool RebuildQuickEngraveToolpath(mcToolpath* toolpath, vdProgress* progress)
{
    if (!GetProductOptionBool(L"QuickEngrave", false))
        return false;
    mcPocketParameterData record;
    vcGeometryFilter filter;
    bool outline = true;
    std::unique_ptr<mcTool> tool;
    if (!ReadQuickEngraveParametersFromToolpath(toolpath, outline, record, filter, tool))
        return false;
    mcToolpathPosData position;
    ValidateGlobalToolpathPosData();
    GetGlobalToolpathPosData(position);
    return BuildQuickEngraveToolpath(false, outline, record, position, filter, tool.get(), progress, true) != nullptr;
}

namespace {
// The toolpath manager recalculates quick engrave toolpaths through this builder.
const bool s_quickEngraveRebuilder = [] {
    mcToolpathManager::RegisterRebuilder(L"uiQuickEngraveDialog", &RebuildQuickEngraveToolpath);
    return true;
}();
}  // namespace
