/*
 * Runs a profile build in the document around the plain builder: gather vectors and contours, ask
 * about the material, build, show the notices, then hand the toolpath and its preview over. The
 * presenter decides how much is said and whether a failure may delete the earlier toolpath, so one
 * path serves both the form and the silent rebuild. A rebuild reads its settings from the toolpath
 * and passes its vectors in explicitly, which leaves the user's selection alone.
 */
#include "operations/ProfileBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/bcdToolpathLink.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "operations/JobContext.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiOperationNotice.h"
#include "operations/uiSelectionChangeSuppressor.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
using GroupPtr = std::unique_ptr<vdContourGroup>;

// Whether leaving out the open contours (and the closed ones without area) leaves them all.
bool NoneOpenOrFlat(const vdContourGroup& group)
{
    return std::all_of(group.GetContours().begin(), group.GetContours().end(), [](const vdContour* c) {
        // The sign of the area depends on the contour's direction, so its size alone is compared.
        return c->IsClosed() && std::abs(c->GetSignedArea()) >= 1e-9;
    });
}
}  // namespace

bool ProfileDocumentTabs::HasTabs() const
{
    return m_vectors ? veObjectsHaveTabs(veGroupObjects(*m_vectors, &m_doc.GetLayers())) : m_doc.SelectionHasTabs();
}

bool ProfileDocumentTabs::RepositionTabs(vdContourGroup* group, double offset, double width, double height,
                                         bool flag) const
{
    return m_doc.RepositionTabs(group, offset, width, height, flag);
}

bool GatheredVectors::TakeSelection(BramlexCadDoc& doc, const uiNoticePresenter& presenter, unsigned nothingSelected,
                                    bool skipBitmaps)
{
    if (stored) {
        // Resolving the stored group against the layers gives the objects as they are now, so
        // edits since the last build are picked up.
        std::vector<vcCadObject*> objects = veGroupObjects(*stored, &doc.GetLayers());
        if (skipBitmaps)
            std::erase_if(objects, [](const vcCadObject* object) { return object->IsBitmapObject(); });
        vectors = veGroupOfObjects(objects);
    } else {
        vectors = veGroupFromSelection(&doc.GetSelectionList(), skipBitmaps);
    }
    if (vectors->GetCount() > 0)
        return true;
    presenter.TellId(nothingSelected, kOperationNoticeStyle);
    return false;
}

bool GatheredVectors::TakeContours(BramlexCadDoc& doc, const uiNoticePresenter& presenter, bool dropOpen)
{
    // The presenter's answer decides whether the document may put questions or messages to the
    // user while gathering; the last argument leaves out duplicates.
    contours.reset(doc.ContoursFromEntityGroup(vectors.get(), nullptr, presenter.HasPerson(), dropOpen, true));
    if (!contours)
        return false;
    contours->SetZ(0.0);
    return true;
}

bool GatherProfileVectors(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const mcProfileParameterData& record,
                          GatheredVectors& gathered)
{
    if (!gathered.TakeSelection(doc, presenter, BuilderMessage::NothingSelected))
        return false;
    bool hasClosed = false;
    // A cut on the vector skips the probe. hasClosed then stays false, and the gathering at the
    // end keeps open vectors beside closed ones.
    if (record.m_type != mcProfileOnVector) {
        // The probe leaves out its duplicates here, where they can be counted.
        GroupPtr probe(doc.ContoursFromEntityGroup(gathered.vectors.get(), nullptr, false, false, false));
        // Every contour's extents and area are asked for below and again by the offsetting.
        if (probe)
            probe->CacheMeasures();
        const double tolerance = doc.GetDuplicateTolerance();
        // A tolerance of zero or less switches the duplicate search off, and the count stays 0.
        const int duplicates = probe && tolerance > 0.0 ? probe->RemoveDuplicates(tolerance) : 0;
        // Five contours of which three are open leave two closed ones, so the open ones are to be
        // dropped.
        hasClosed = probe && probe->CountOpen() < probe->GetCount();
        // When leaving out the open vectors leaves out none, the gathering below would gather the
        // probe's contours again: a silent one asks nothing, one that asks says nothing when no
        // duplicate was left out either.
        const bool same = probe && NoneOpenOrFlat(*probe);
        // With a person, the probe serves only if nothing at all would be left out; otherwise the
        // second gathering does the telling. A silent run also takes it when every contour is
        // open, since none are dropped then. Two closed contours and an open one are gathered
        // again in both cases. A silent run without a probe ends here, while one with a person
        // goes on to the gathering that can explain.
        if (presenter.HasPerson() ? same && duplicates == 0 : !hasClosed || same) {
            if (!probe)
                return false;
            probe->SetZ(0.0);
            gathered.contours = std::move(probe);
            return true;
        }
    }
    return gathered.TakeContours(doc, presenter, hasClosed);
}

mcToolpath* HandOverProfileToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, ProfileResult built,
                                    const mcProfileParameterData& record, const mcTool* tool)
{
    // The user stopped the build, so there is nothing to report and the earlier toolpath stays.
    if (built.refused)
        return nullptr;
    if (!built.toolpath) {
        // Only a failure that a person sees deletes the earlier toolpath. A nil id marks a first
        // build, which has none to delete.
        if (presenter.HasPerson() && !built.cancelled && !utIsNilUuid(record.m_toolpathId))
            doc.GetToolpaths().DeleteToolpath(record.m_toolpathId);
        if (!built.cancelled)
            presenter.TellId(BuilderMessage::NoToolpath, kOperationNoticeStyle);
        return nullptr;
    }
    // The plain pointer is taken first because it is still needed after the owner lets go.
    mcToolpath* held = built.toolpath.get();
    mcToolpathManager& toolpaths = doc.GetToolpaths();
    const bool added = utIsNilUuid(record.m_toolpathId) ? toolpaths.AddToolpath(held)
                                                        : toolpaths.AddOrReplaceToolpath(held, false);
    // When the manager declines, built still owns the toolpath and frees it on return.
    if (!added)
        return nullptr;
    // Must follow the successful add: released earlier, a declined toolpath would leak; not
    // released, it would be deleted while the manager holds it.
    built.toolpath.release();  // the manager holds it now
    if (built.leadsTrimmed)
        presenter.TellId(BuilderMessage::LeadsTrimmed, kOperationNoticeStyle);
    if (built.preview) {
        const bool metric = doc.GetJob().IsMetric();
        // The preview is as wide as the cut at its depth, never wider than the tool. A radius of 5
        // at the cut depth on a tool of radius 16 draws a width of 10. The tool must not be null
        // when there is a preview.
        const double width = 2.0 * std::min<double>(
            tool->GetRadiusAtHeight(static_cast<float>(record.m_cutDepth), metric), tool->GetRadius(metric));
        // The preview passes to the document and is tied to the toolpath by its UUID.
        doc.AddToolpathPreview(built.preview.release(), held->GetUUID(), 0, width, metric, true);
    }
    return held;
}

bool AskProfileMaterialQuestion(const uiNoticePresenter& presenter, const MachiningContext& job, const mcTool& tool,
                                const mcProfileParameterData& record)
{
    const std::wstring question = ProfileMaterialQuestion(job, tool, record);
    // An empty question means the material is thick enough to go ahead unasked. IDOK is the answer
    // handed to the presenter for a run without a person.
    return question.empty() || presenter.Ask(question, kOperationQuestionStyle, IDOK) == IDOK;
}

// A missing tool or an empty gathering returns before refused is written, so the caller sets it to
// false beforehand.
mcToolpath* BuildProfileToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const ProfileBuildSettings& s,
                                 const mcTool* tool, vdProgress* progress, bool createPreview, bool* refused,
                                 const veEntityGroup* vectors)
{
    if (!tool)
        return nullptr;
    GatheredVectors gathered;
    gathered.stored = vectors;
    if (!GatherProfileVectors(doc, presenter, s.records.record, gathered))
        return nullptr;
    MachiningContext job = JobMachiningContext(doc.GetJob(), s.model.get());
    job.ownProgress = presenter.HasPerson();
    // Asked only after the gathering, so nobody is questioned about a cut that has no vectors.
    if (!AskProfileMaterialQuestion(presenter, job, *tool, s.records.record)) {
        if (refused)
            *refused = true;
        return nullptr;
    }
    ProfileDocumentTabs tabs(doc, vectors);
    // The contours are moved in and used up, while the vectors and the tabs are only lent;
    // gathered and tabs therefore have to live until the builder returns.
    ProfileResult built = MakeProfileToolpath({.job = job,
                                               .contours = std::move(gathered.contours),
                                               .vectors = gathered.vectors.get(),
                                               .records = s.records,
                                               .position = doc.GetJob().OnJobBlock(s.position),
                                               .filter = s.filter,
                                               .tool = tool,
                                               .tabs = &tabs,
                                               .progress = progress,
                                               .createPreview = createPreview});
    ShowBuildNotices(built.notices, presenter);
    // Read here because the next step moves the result away.
    if (refused)
        *refused = built.refused;
    return HandOverProfileToolpath(doc, presenter, std::move(built), s.records.record, tool);
}

std::unique_ptr<veEntityGroup> ToolpathVectors(BramlexCadDoc& doc, const vcGeometryFilter& filter, mcToolpath* toolpath)
{
    // A filter in use wins over the stored vectors, so vectors drawn later that match it join the
    // toolpath.
    if (filter.m_filterUsed && filter.IsActive()) {
        int open = 0, closed = 0;
        // The counts of open and closed matches are required by the call and not used here.
        return std::unique_ptr<veEntityGroup>(filter.SelectMatching(&doc.GetLayers(), open, closed));
    }
    if (toolpath && toolpath->GetVectorGroup())
        return veGroupOfObjects(veGroupObjects(*toolpath->GetVectorGroup(), &doc.GetLayers()));
    return nullptr;
}

void SelectToolpathVectors(BramlexCadDoc& doc, const vcGeometryFilter& filter, mcToolpath* toolpath)
{
    if (filter.m_filterUsed && filter.IsActive()) {
        // The form's own change: its monitor must not switch the filter's mark off.
        uiSelectionChangeSuppressor suppress;
        int open = 0, closed = 0;
        std::unique_ptr<veEntityGroup> matching(filter.SelectMatching(&doc.GetLayers(), open, closed));
        // A filter that matches nothing clears the selection, so the form does not show unrelated
        // vectors as the toolpath's own.
        if (matching)
            doc.SelectEntityGroup(matching.get());
        else
            doc.DeselectAll();
        return;
    }
    // Without a filter or stored vectors the current selection is left as it is.
    if (toolpath && toolpath->GetVectorGroup())
        doc.SelectEntityGroup(toolpath->GetVectorGroup());
}

bool ReadProfileLegacyParameters(const bcdJob& job, utParameterObject* o, ProfileSettings& s)
{
    // The filter lies beside the records in the form's settings, so it is passed separately, along
    // with the job's units.
    return ReadProfileLegacyParameters(o, s, &s.filter, job.IsMetric());
}

bool ReadProfileParametersFromToolpath(const bcdJob& job, mcToolpath* toolpath, ProfileSettings& s,
                                       std::unique_ptr<mcTool>& tool)
{
    return ReadProfileParametersFromToolpath(toolpath, s, &s.filter, tool, job.IsMetric());
}

// The settings, the tool and the vectors are local and only lent to the build, so they must stay
// alive until it returns. Failing to read or to find vectors ends before the manager is touched.
bool RebuildProfileToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress)
{
    ProfileSettings settings;
    std::unique_ptr<mcTool> tool;
    if (!ReadProfileParametersFromToolpath(doc.GetJob(), toolpath, settings, tool))
        return false;
    // The vectors are gathered as stored: the user's selection stays as it is.
    const std::unique_ptr<veEntityGroup> vectors = ToolpathVectors(doc, settings.filter, toolpath);
    if (!vectors)
        return false;
    // The position is the job's present one, so a rebuild follows a change made to it since.
    const mcToolpathPosData position = doc.GetJob().GetPosition();
    // The quiet presenter has no person behind it, which keeps the hand-over from deleting the
    // earlier toolpath when nothing is built.
    return BuildProfileToolpath(doc, uiQuietPresenter(), settings.ForBuild(position, bcdGetProjectionModel(&doc)),
                                tool.get(), progress, true, nullptr, vectors.get()) != nullptr;
}
