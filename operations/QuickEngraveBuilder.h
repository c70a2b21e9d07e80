// Quick engraving in the document: one toolpath from the selected vectors with one tool, either
// along the vectors or filling the area inside them. The selection is gathered as the profile
// (on the line) or the pocket gathers it, the plain builder (machining/QuickEngraveBuilder.h)
// makes and marks the toolpath, and it is handed over as the profile's or the pocket's, so that
// it reopens in the quick engrave form and is recalculated through this builder. Free functions
// without state.
#pragma once
#include <memory>

#include "machining/QuickEngraveBuilder.h"
#include "operations/uiNoticePresenter.h"

class BramlexCadDoc;
class mcPocketParameterData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vcGeometryFilter;
class veEntityGroup;
class vdProgress;

// Builds from the document's selection and hands the result to the toolpath manager; null when
// nothing was built. The presenter goes on to the profile or pocket builder: a rebuild without a
// person asks nothing and leaves the earlier toolpath in place when it fails. A build that stopped
// before building (the user refused at a question, or the profile or pocket said why) leaves it too;
// refused, when given, then tells.
mcToolpath* BuildQuickEngraveToolpath(BramlexCadDoc& doc, const uiNoticePresenter& presenter, bool outline,
                                      const mcPocketParameterData& record, const mcToolpathPosData& position,
                                      const vcGeometryFilter& filter, const mcTool* tool, vdProgress* progress,
                                      bool createPreview, bool* refused = nullptr,
                                      const veEntityGroup* vectors = nullptr);

// The read-back into the form's filter (see the plain builder). It selects nothing
// (SelectToolpathVectors does).
bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            vcGeometryFilter& filter, std::unique_ptr<mcTool>& tool);

// Recalculates a quick engrave toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. Refused (false) unless the product option "QuickEngrave" is on.
bool RebuildQuickEngraveToolpath(BramlexCadDoc& doc, mcToolpath* toolpath, vdProgress* progress);
