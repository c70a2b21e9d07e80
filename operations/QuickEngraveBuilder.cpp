#include "operations/QuickEngraveBuilder.h"

#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdProgress.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiMachiningOptions.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"
#include "util/utStringTable.h"

namespace {
mcToolpath* BuildOutline(bool interactive, const mcPocketParameterData& record, const mcToolpathPosData& position,
                         const vcGeometryFilter& filter, const mcTool* tool, vdProgress* progress, bool createPreview)
{
    ProfileSettings s;
    static_cast<ProfileRecords&>(s) = QuickEngraveOutlineRecords(record, tool);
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
    const mcSequencingData sequencing = QuickEngraveFillSequencing();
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
    FinishQuickEngraveToolpath(toolpath, outline, record, &filter, tool);
    if (!outline)
        if (BramlexCadDoc* doc = GetActiveCadDoc())
            if (vcCadToolpathPreview* preview = doc->FindToolpathPreview(toolpath->GetUUID())) {
                preview->SetKind(vcCadToolpathPreview::outlineOnly);
                preview->SetStartMarkers(false);
            }
    return toolpath;
}

bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            vcGeometryFilter& filter, std::unique_ptr<mcTool>& tool)
{
    return ReadQuickEngraveParametersFromToolpath(toolpath, outline, record, static_cast<utParameterRecord*>(&filter),
                                                  tool);
}

bool RebuildQuickEngraveToolpath(mcToolpath* toolpath, vdProgress* progress)
{
    if (!uiGetMachiningOptions().GetProductOptionBool(L"QuickEngrave", false))
        return false;
    mcPocketParameterData record;
    vcGeometryFilter filter;
    bool outline = true;
    std::unique_ptr<mcTool> tool;
    if (!ReadQuickEngraveParametersFromToolpath(toolpath, outline, record, filter, tool))
        return false;
    SelectToolpathVectors(filter, toolpath);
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
