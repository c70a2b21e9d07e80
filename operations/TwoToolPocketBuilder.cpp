/*
 * Builds the pocket's two toolpaths, reports on them, asks the user and only then changes the
 * document's toolpath list. The clearance toolpath is added before the carving one, and whether it
 * was accepted decides which of the two replaces the old group. AddToolpathToDocument does each
 * handover, with the preview following only after the manager has accepted the toolpath.
 */
#include "operations/TwoToolPocketBuilder.h"

#include <memory>
#include <utility>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "geometry/vdContourGroup.h"
#include "operations/JobContext.h"
#include "operations/PocketBuilder.h"
#include "toolpath/mcTessakParameterData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utUuid.h"

mcToolpath* AddToolpathToDocument(BramlexCadDoc& doc, std::unique_ptr<mcToolpath> toolpath, const UUID& replacing,
                                  bool replace, bool group, std::unique_ptr<vdContourGroup> previews, double width)
{
    if (!toolpath)
        return nullptr;
    mcToolpath* held = toolpath.get();
    mcToolpathManager& toolpaths = doc.GetToolpaths();
    bool added = false;
    if (replace && !utIsNilUuid(replacing)) {
        doc.RemoveToolpathPreview(held->GetUUID(), previews != nullptr);
        added = toolpaths.AddOrReplaceToolpath(held, group);
    } else if (held->HasSourceUUID()) {
        added = toolpaths.InsertToolpath(held, toolpaths.FindInsertPosition(held->GetSourceUUID()));
    } else {
        added = toolpaths.AddToolpath(held);
    }
    if (!added)
        return nullptr;
    // Released only after acceptance; on a refusal the unique_ptr still owns the toolpath and
    // deletes it on return.
    toolpath.release();  // the manager holds it now
    if (previews)
        doc.AddToolpathPreview(previews.release(), held->GetUUID(), width > 0.0 ? 0 : 1, width,
                               doc.GetJob().IsMetric(), false);
    return held;
}

mcToolpath* BuildTwoToolPocket(BramlexCadDoc& doc, const TwoToolPocketRequest& q, const uiNoticePresenter& presenter,
                               bool* refused, PocketRecords* records)
{
    TwoToolPocketResult made = MakeTwoToolPocket(q);
    if (made.failed) {
        ShowBuildNotices(made.notices, presenter);  // a refusal says why
        return nullptr;
    }
    // Filled before the question, so the caller has the records even when the user stops there.
    if (records)
        *records = made.records;
    ShowBuildNotices(made.notices, presenter);
    if (!q.createPreview) {
        // Without a 2D preview the toolpaths are seen in the 3D view, over the simulation block.
        if (!doc.HasSimulation())
            doc.SimulateToolpath();
        BramlexCadDoc::GetShell().Show3dView();
    }
    if (!AskBuildQuestion(made.notices, presenter)) {
        if (refused)
            *refused = true;
        return nullptr;
    }
    const UUID replacing = made.records.record.m_toolpathId;
    mcToolpath* addedClearance = nullptr;
    if (made.clearance)
        addedClearance = AddToolpathToDocument(doc, std::move(made.clearance), replacing, true, true,
                                               std::move(made.clearancePreview), made.clearanceWidth);
    if (!made.carving)
        return nullptr;
    // An added clearance toolpath has already taken the old group's place. Replacing with the
    // group again would take it out, so the carving is then only inserted, by its source UUID if
    // it has one and otherwise at the end. Without an added clearance the carving does the
    // replacing itself.
    const bool replace = addedClearance == nullptr;
    return AddToolpathToDocument(doc, std::move(made.carving), replacing, replace, replace,
                                 std::move(made.carvingPreview), 0.0);
}
