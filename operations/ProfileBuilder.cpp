#include "operations/ProfileBuilder.h"

#include <algorithm>
#include <memory>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContourGroup.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiSelectionChangeSuppressor.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
constexpr unsigned kStyle = 0x80;

using GroupPtr = std::unique_ptr<vdContourGroup>;
}  // namespace

bool ProfileDocumentTabs::HasTabs() const
{
    return m_doc.SelectionHasTabs();
}

bool ProfileDocumentTabs::RepositionTabs(vdContourGroup* group, double offset, double width, double height,
                                         bool flag) const
{
    return m_doc.RepositionTabs(group, offset, width, height, flag);
}

mcToolpath* BuildProfileToolpath(bool interactive, const ProfileBuildSettings& s, const mcTool* tool,
                                 vdProgress* progress, bool createPreview)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!tool || !doc)
        return nullptr;
    const mcProfileParameterData& record = *s.record;
    const bool metric = GetAppServices().IsJobMetric();
    auto vectors = veGroupFromSelection(&doc->GetSelectionList(), false);
    if (vectors->GetCount() == 0) {
        if (interactive)
            utMessageBoxId(IdsProfileNothingSelected, kStyle);
        return nullptr;
    }
    bool hasClosed = false;
    if (record.m_type != mcProfileOnVector) {
        GroupPtr probe(doc->ContoursFromEntityGroup(vectors.get(), nullptr, false, false, true));
        hasClosed = probe && probe->CountOpen() < probe->GetCount();
    }
    GroupPtr contours(doc->ContoursFromEntityGroup(vectors.get(), nullptr, interactive, hasClosed, true));
    if (!contours)
        return nullptr;
    contours->SetZ(0.0);

    ProfileDocumentTabs tabs(*doc);
    ProfileBuildResult built =
        MakeProfileToolpath(contours.release(), vectors.get(), tool, s, &tabs, interactive, progress, createPreview);
    if (built.refused)
        return nullptr;
    std::unique_ptr<mcToolpath> result = std::move(built.toolpath);
    GroupPtr previews = std::move(built.preview);
    const bool cancelled = built.cancelled;
    const bool leadsTrimmed = built.leadsTrimmed;

    if (!result) {
        if (interactive && !cancelled && !utIsNilUuid(record.m_toolpathId))
            theToolpathManager.DeleteToolpath(record.m_toolpathId);
        if (interactive && !cancelled)
            utMessageBoxId(IdsProfileNoToolpath, kStyle);
        return nullptr;
    }
    mcToolpath* held = result.get();
    const bool added = utIsNilUuid(record.m_toolpathId) ? theToolpathManager.AddToolpath(held)
                                                        : theToolpathManager.AddOrReplaceToolpath(held, false);
    if (!added)
        return nullptr;
    result.release();  // the manager holds it now
    if (interactive && leadsTrimmed)
        utMessageBoxId(IdsProfileLeadsTrimmed, kStyle);
    if (previews) {
        const double width = 2.0 * std::min<double>(
            tool->GetRadiusAtHeight(static_cast<float>(record.m_cutDepth), metric), tool->GetRadius(metric));
        doc->AddToolpathPreview(previews.release(), held->GetUUID(), 0, width, metric, true);
    }
    return held;
}


bool SelectToolpathVectors(const vcGeometryFilter& filter, mcToolpath* toolpath)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc)
        return false;
    if (filter.m_filterUsed && filter.IsActive()) {
        // The form's own change: its monitor must not switch the filter's mark off.
        uiSelectionChangeSuppressor suppress;
        int open = 0, closed = 0;
        std::unique_ptr<veEntityGroup> matching(filter.SelectMatching(&doc->GetLayers(), open, closed));
        if (matching)
            doc->SelectEntityGroup(matching.get());
        else
            doc->DeselectAll();
        return true;
    }
    if (toolpath && toolpath->GetVectorGroup())
        doc->SelectEntityGroup(toolpath->GetVectorGroup());
    return true;
}


bool ReadProfileLegacyParameters(utParameterObject* o, ProfileSettings& s)
{
    return ReadProfileLegacyParameters(o, s, &s.filter);
}

bool ReadProfileParametersFromToolpath(mcToolpath* toolpath, ProfileSettings& s, std::unique_ptr<mcTool>& tool)
{
    if (!toolpath || GetActiveCadDoc())
        return ReadProfileParametersFromToolpath(toolpath, s, &s.filter, tool);
    // Without an open document only the name is taken.
    tool.reset();
    s.record.m_toolpathName = TrimmedToolpathName(*toolpath);
    return false;
}

bool RebuildProfileToolpath(mcToolpath* toolpath, vdProgress* progress)
{
    ProfileSettings settings;
    std::unique_ptr<mcTool> tool;
    if (!ReadProfileParametersFromToolpath(toolpath, settings, tool))
        return false;
    SelectToolpathVectors(settings.filter, toolpath);
    mcToolpathPosData position;
    GetGlobalToolpathPosData(position);
    return BuildProfileToolpath(false, settings.View(position, bcdGetProjectionModel(GetActiveCadDoc())), tool.get(),
                                progress, true) != nullptr;
}

namespace {
// The toolpath manager recalculates profile toolpaths through the builder.
const bool s_profileRebuilder = [] {
    mcToolpathManager::RegisterRebuilder(L"uiProfileMachineForm", &RebuildProfileToolpath);
    return true;
}();
}  // namespace
