// The drilling operation in the document: turns the selection into a drilling toolpath through
// the plain builder (machining/DrillingBuilder.h), shows its preview and hands it to the toolpath
// manager. Free functions without state.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/gePoint3.h"
#include "machining/DrillingBuilder.h"
#include "operations/uiNoticePresenter.h"

class BramlexCadDoc;
class cmMeshModel;
class mcDrillParameterData;
class mcSequencingData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vcGeometryFilter;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// Builds from the document's selection and hands the result to the toolpath manager (which then
// owns it); null when nothing was built. A failed rebuild a person follows of an existing toolpath
// removes that toolpath; a failed one without a person, and one the user stopped at the depth question, leave
// it as it was (refused, when given, tells the latter). model: the job's model, onto
// which the holes are dropped when the record asks for it (none keeps them at their depth).
mcToolpath* BuildDrillingToolpathFromSelection(BramlexCadDoc& doc, const uiNoticePresenter& presenter,
                                               const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                               const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                               const mcTool* tool, bool createPreview, cmMeshModel* model,
                                               bool* refused = nullptr, const veEntityGroup* vectors = nullptr);

// A new drilling toolpath (owned by the caller) with a hole at the centre of each contour in
// group order, ordered by the sequencing settings (MakeDrillingToolpath), then its 2D preview or,
// without one, the 3D view with the simulation; null when nothing came out (refused, when given,
// tells that the user stopped at the depth question). The contours and the group stay the caller's.
mcToolpath* BuildDrillingToolpath(BramlexCadDoc& doc, vdContourGroup* contours, const veEntityGroup* group,
                                  const mcDrillParameterData& record, const mcSequencingData& sequencing,
                                  const mcToolpathPosData& position, const vcGeometryFilter& filter, const mcTool* tool,
                                  bool createPreview, cmMeshModel* model, bool* refused = nullptr);

// A square of the tool's width at each hole's depth as the toolpath's 2D preview; false without
// a toolpath, points or tool.
bool AddDrillingPreview(BramlexCadDoc& doc, const std::vector<gePoint3>& points, mcToolpath* toolpath, double topZ,
                        const mcTool* tool);

// Recalculates a drilling toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. The toolpath manager calls it for "uiDrillForm".
bool RebuildDrillingToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress);
