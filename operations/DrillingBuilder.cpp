/*
 * Turns selected or stored vectors into a drilling toolpath that the document's toolpath manager
 * holds. BuildDrillingToolpathFromSelection gathers the vectors and their contours, and
 * BuildDrillingToolpath then computes the toolpath, shows its notices, asks its question and adds
 * the preview or opens the 3D view. The result belongs to a unique_ptr until the manager accepts
 * it. A nil m_toolpathId in the record means a new toolpath, any other id the one to replace.
 * RebuildDrillingToolpath takes the same path with settings read from the toolpath and a presenter
 * that stays quiet.
 */
#include "operations/DrillingBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "operations/ProfileBuilder.h"
#include "operations/JobContext.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiOperationNotice.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpath.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
// Returns a new contour that the caller owns. The fifth point repeats the first to close it:
// centre (10, 20) with half 3 runs (7, 17), (13, 17), (13, 23), (7, 23) and back to (7, 17).
vdContour* Square(const gePoint3& centre, double half)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(centre.x - half, centre.y - half);
    c->LineTo(centre.x + half, centre.y - half);
    c->LineTo(centre.x + half, centre.y + half);
    c->LineTo(centre.x - half, centre.y + half);
    c->LineTo(centre.x - half, centre.y - half);
    return c;
}
}  // namespace

bool AddDrillingPreview(BramlexCadDoc& doc, const std::vector<gePoint3>& points, mcToolpath* toolpath, double topZ,
                        const mcTool* tool)
{
    if (!toolpath || points.empty() || !tool)
        return false;
    const bool metric = doc.GetJob().IsMetric();
    auto group = std::make_unique<vdContourGroup>(true);
    for (const gePoint3& p : points) {
        // The depth is a distance, whichever side of topZ the hole's end lies on: topZ 0 and z -5
        // give 5. If the tool's radius is 3 and its radius at that height is 2, half is 2 and the
        // square is 4 wide; the full radius is the upper limit.
        const double depth = std::fabs(p.z - topZ);
        const double half =
            std::min<double>(tool->GetRadiusAtHeight(static_cast<float>(depth), metric), tool->GetRadius(metric));
        // Written as a negated test so that a NaN is refused along with zero and negative sizes.
        // One such hole gives up the whole preview, and the squares made so far are freed with the
        // group.
        if (!(half > 0.0))
            return false;
        group->AddContour(Square(p, half));
    }
    // Released only here, once each hole has its square; the document takes the group over.
    doc.AddToolpathPreview(group.release(), toolpath->GetUUID(), 2, 0.0, metric, true);
    return true;
}

mcToolpath* BuildDrillingToolpath(BramlexCadDoc& doc, vdContourGroup* contours, const veEntityGroup* group,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const mcToolpathPosData& position, const vcGeometryFilter& filter, const mcTool* tool,
                                  bool createPreview, cmMeshModel* model, bool* refused)
{
    const MachiningContext job = JobMachiningContext(doc.GetJob(), model);
    // The build and the preview's levels below both use this adjusted position. With the
    // unadjusted one the preview could measure its depths from another top than the toolpath has.
    const mcToolpathPosData onJob = doc.GetJob().OnJobBlock(position);
    DrillingResult built = MakeDrillingToolpath({.job = job,
                                                 .contours = contours,
                                                 .vectors = group,
                                                 .record = record,
                                                 .sequencing = sequencing,
                                                 .position = onJob,
                                                 .filter = &filter,
                                                 .tool = tool});
    // Told in every build: a rebuild of drilling also asks its depth question below.
    ShowBuildNotices(built.notices, uiWindowPresenter());
    std::unique_ptr<mcToolpath>& toolpath = built.toolpath;
    if (!toolpath)
        return nullptr;
    // Asked before anything is shown, so that a refused toolpath leaves no preview behind; asked
    // by silent rebuilds too.
    if (!AskBuildQuestion(built.notices, uiWindowPresenter())) {
        if (refused)
            *refused = true;
        return nullptr;
    }
    if (createPreview) {
        // built.holes carries the hole points of this build, so the squares lie where the toolpath
        // drills and not merely at the contours' centres.
        AddDrillingPreview(doc, built.holes, toolpath.get(), ComputeDrillLevels(job, record, *tool, onJob).topZ,
                           tool);
    } else {
        // Without a 2D preview the holes are seen in the 3D view, over the simulation block.
        if (!doc.HasSimulation())
            doc.SimulateToolpath();
        BramlexCadDoc::GetShell().Show3dView();
    }
    return toolpath.release();
}

mcToolpath* BuildDrillingToolpathFromSelection(BramlexCadDoc& doc, const uiNoticePresenter& presenter,
                                               const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                               const mcTool* tool, bool createPreview, cmMeshModel* model,
                                               bool* refusedOut, const veEntityGroup* vectors)
{
    GatheredVectors gathered;
    // A rebuild hands in its stored vectors here; null leaves the gathering to the document's
    // selection.
    gathered.stored = vectors;
    // Drilling tells its own message when nothing is selected.
    gathered.TakeSelection(doc, uiQuietPresenter(), 0, true);
    std::unique_ptr<veEntityGroup> group = std::move(gathered.vectors);
    if (group->GetCount() == 0) {
        presenter.TellId(BuilderMessage::NothingSelected, kOperationNoticeStyle);
        return nullptr;
    }
    // Open vectors are kept: a line is drilled at its midpoint.
    std::unique_ptr<vdContourGroup> contours(
        doc.ContoursFromEntityGroup(group.get(), nullptr, presenter.HasPerson(), false, true));
    if (!contours)
        return nullptr;
    bool refused = false;
    std::unique_ptr<mcToolpath> toolpath(BuildDrillingToolpath(doc, contours.get(), group.get(), record, sequencing,
                                                               position, filter, tool, createPreview, model, &refused));
    // The toolpath is complete by now and nothing below reads the contours or the vectors.
    contours.reset();
    group.reset();
    if (refusedOut)
        *refusedOut = refused;
    // Tested before the general failure below, which would otherwise delete the earlier toolpath
    // although the user only declined the question.
    if (!toolpath && refused) {
        // The user's own choice: the earlier toolpath stays and nothing more is said.
        doc.RedrawView();
        return nullptr;
    }
    if (!toolpath) {
        // A failed rebuild ends in one of two ways. Without a person the earlier toolpath is kept
        // and nothing is said; with one it is deleted and the message follows. A nil id has
        // nothing to delete and goes straight to the message.
        if (!utIsNilUuid(record.m_toolpathId)) {
            if (!presenter.HasPerson()) {
                doc.RedrawView();
                return nullptr;
            }
            doc.GetToolpaths().DeleteToolpath(record.m_toolpathId);
        }
        presenter.TellId(BuilderMessage::NoToolpath, kOperationNoticeStyle);
        doc.RedrawView();
        return nullptr;
    }
    mcToolpath* held = toolpath.get();
    bool added;
    if (utIsNilUuid(record.m_toolpathId)) {
        added = doc.GetToolpaths().AddToolpath(held);
    } else {
        // The preview was added under the UUID the toolpath got when it was built, so it must be
        // found before the toolpath takes the record's id. Looked up afterwards, the search would
        // use the earlier toolpath's id. The preview gets that id too, so that both stay linked;
        // it is null when none was made.
        vcCadToolpathPreview* preview = doc.FindToolpathPreview(held->GetUUID());
        held->SetUUID(record.m_toolpathId);
        added = doc.GetToolpaths().AddOrReplaceToolpath(held, false);
        if (preview)
            preview->SetToolpathId(record.m_toolpathId);
    }
    // A toolpath the manager did not accept still belongs to the unique_ptr and is freed on
    // return.
    if (!added)
        return nullptr;
    toolpath.release();  // the manager holds it now
    doc.RedrawView();
    return held;
}

bool RebuildDrillingToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress*)
{
    mcDrillParameterData record;
    mcSequencingData sequencing;
    vcGeometryFilter filter;
    std::unique_ptr<mcTool> tool;
    if (!ReadDrillParametersFromToolpath(toolpath, record, sequencing, filter, tool, doc.GetJob().IsMetric()))
        return false;
    // The vectors are gathered as stored: the user's selection stays as it is.
    const std::unique_ptr<veEntityGroup> vectors = ToolpathVectors(doc, filter, toolpath);
    if (!vectors)
        return false;
    // The position is the job's present one, so a rebuild follows a job whose position has changed
    // since the toolpath was made.
    const mcToolpathPosData position = doc.GetJob().GetPosition();
    // No refused flag is passed, so a question answered with cancel gives false just like a failed
    // build.
    return BuildDrillingToolpathFromSelection(doc, uiQuietPresenter(), record, sequencing, position, filter, tool.get(),
                                              true, bcdGetProjectionModel(&doc), nullptr, vectors.get()) != nullptr;
}
