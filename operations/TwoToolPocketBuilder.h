// The two-tool pocket in the document: builds the carving and the clearance toolpaths through the
// plain builder (machining/TwoToolPocketBuilder.h) and hands them to the toolpath manager together,
// with their previews. Free functions without state.
#pragma once
#include <memory>

#include "machining/TwoToolPocketBuilder.h"
#include "operations/PocketBuilder.h"

// Builds both toolpaths, tells the notices, asks the depth question and hands
// them to the manager; answers the carving toolpath, or null when nothing was carved, the progress
// was cancelled or the user stopped at the depth question. Without a 2D preview the simulation and
// the 3D view are shown before the depth question. refused, when given, tells that the user
// stopped at that question; records, when given, the records the pair was built with (its group).
mcToolpath* BuildTwoToolPocket(BramlexCadDoc& doc, const TwoToolPocketRequest& request, const uiNoticePresenter& presenter,
                               bool* refused = nullptr, PocketRecords* records = nullptr);

// Hands toolpath to the manager and its preview to doc: in place of the toolpath of UUID replacing (and, with
// group, of its group's other toolpaths) when replace is set and the record has one, after the
// last toolpath of its group when it has a group, else at the end; then its preview (rings of
// width, or the carving's varying width when width is 0). The toolpath as the manager holds it, or
// null when none was given or the manager refused it.
mcToolpath* AddToolpathToDocument(BramlexCadDoc& doc, std::unique_ptr<mcToolpath> toolpath, const UUID& replacing,
                                  bool replace, bool group, std::unique_ptr<vdContourGroup> previews, double width);
