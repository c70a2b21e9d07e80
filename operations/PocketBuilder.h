// The pocket operation in the document: turns the selected closed vectors into a pocket through
// the plain builder (machining/PocketBuilder.h), with one tool or with a carving tool and a
// clearance tool, shows its preview and hands it to the toolpath manager. Free functions without
// state.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcGeometryFilter.h"
#include "machining/PocketBuilder.h"
#include "operations/ProfileBuilder.h"

class BramlexCadDoc;
class bcdJob;
class cmMeshModel;
class mcPocketParameterData;
class mcTool;
class mcToolpath;
class mcToolpathManager;
class mcToolpathPosData;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Every setting of a pocket (FormSettings in operations/ProfileBuilder.h).
struct PocketSettings : FormSettings<PocketRecords> {};

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. With a second tool the pocket is the two-tool pocket: the
// first tool carves, the second clears the floor. A failed rebuild a person follows of an existing
// toolpath removes that toolpath and says so; a failed silent rebuild leaves it as it was, and so
// does a build the user stopped at the depth question (refused, when given, then tells).
// vectors: a rebuild's (ToolpathVectors), gathered in place of the selection.
mcToolpath* BuildPocketToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter,
                                const PocketBuildSettings& settings, const mcTool* tool, const mcTool* secondTool,
                                vdProgress* progress, bool createPreview, bool* refused = nullptr,
                                const veEntityGroup* vectors = nullptr);

// The gathering half: the selected vectors and their closed contours without duplicates. False,
// after telling why, when nothing is selected or nothing is left.
bool GatherPocketVectors(BramlexCadDoc& doc, const uiNoticePresenter& presenter, GatheredVectors& gathered);

// One tool (MakeSingleToolPocket), with the depth question when a person follows the build, handed over as below;
// contours and vectors stay the caller's, the contours used up (emptied). refused, when given,
// tells that the user stopped at the depth question.
mcToolpath* BuildSingleToolPocket(BramlexCadDoc& doc, const MachiningContext& job, const uiNoticePresenter& presenter,
                                  vdContourGroup* contours, const veEntityGroup* vectors, const mcTool* tool,
                                  const PocketBuildSettings& settings, vdProgress* progress, bool createPreview,
                                  bool* refused = nullptr);
// The hand-over half of a one-tool pocket that was built: to the toolpath manager (replacing the
// record's toolpath and its group when it names one) with its preview or, without one, the 3D view
// with the simulation. Answers the toolpath the manager now holds, or null.
mcToolpath* HandOverSingleToolPocket(BramlexCadDoc& doc, std::unique_ptr<mcToolpath> toolpath,
                                     std::unique_ptr<vdContourGroup> preview, const mcTool* tool,
                                     const mcPocketParameterData& record, bool createPreview);
// When a build gave nothing: after a cancel (of the progress or at a question) nothing more is
// said and the record's toolpath stays; otherwise a build a person follows removes the record's
// toolpath (a silent one leaves it) and says that no toolpath was made.
void ReportNoPocketToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, const mcPocketParameterData& record,
                            bool cancelled);
// Two tools: sets up the carving record and the regions for the two-tool builder, then labels the
// pair as one pocket.
mcToolpath* PrepareTwoToolPocket(BramlexCadDoc& doc, const MachiningContext& job, const uiNoticePresenter& presenter,
                                 vdContourGroup* contours, const veEntityGroup* vectors, const mcTool* tool,
                                 const mcTool* secondTool, const PocketBuildSettings& settings, vdProgress* progress,
                                 bool createPreview, bool* refused = nullptr);

// The read-back of a pocket toolpath into the form's settings (see the plain builder). It selects
// nothing (SelectToolpathVectors does).
// The toolpaths of the list that share the toolpath's group UUID, in the list's order; none for a
// toolpath without a group.
std::vector<mcToolpath*> PocketGroupMembers(const mcToolpathManager& toolpaths, const mcToolpath& toolpath);
// In the job's units, the pair's members from the job's toolpaths.
bool ReadPocketParametersFromToolpath(const bcdJob& job, mcToolpath* toolpath, PocketSettings& settings,
                                      std::unique_ptr<mcTool>& tool, std::unique_ptr<mcTool>& secondTool);
void ReadPocketToolpathKeys(const bcdJob& job, mcToolpath* toolpath, PocketSettings& settings);
// Recalculates a pocket of doc from its own keys without asking anything; the earlier toolpath stays
// when that fails. The toolpath manager calls it for "uiPocketMachineForm".
bool RebuildPocketToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress);
