// Quick engraving: one toolpath from the selected vectors with one tool, either along the vectors
// (a profile on the line) or filling the area inside them (a pocket whose first ring lies on the
// vectors). The builder has no geometry of its own: it prepares the settings, hands the work to the
// profile or pocket builder and marks the result as a quick engrave toolpath, so that it reopens in
// the quick engrave form and is recalculated through this builder. Free functions without state.
#pragma once
#include <memory>

class mcPocketParameterData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vcGeometryFilter;
class vdProgress;

constexpr unsigned IdsQuickEngravePreparing = 116;

// Builds from the document's selection and hands the result to the toolpath manager; null when
// nothing was built. The interactive flag goes on to the profile or pocket builder: a silent
// rebuild asks nothing and leaves the earlier toolpath in place when it fails.
mcToolpath* BuildQuickEngraveToolpath(bool interactive, bool outline, const mcPocketParameterData& record,
                                      const mcToolpathPosData& position, const vcGeometryFilter& filter,
                                      const mcTool* tool, vdProgress* progress, bool createPreview);

// The record's keys, "EditingDialog" = "uiQuickEngraveDialog", "DoOutline" and the filter's keys.
void WriteQuickEngraveToolpathParameters(mcToolpath* toolpath, bool outline, const mcPocketParameterData& record,
                                         const vcGeometryFilter& filter);

// "_SimulationMinZ": the depth a diamond drag tool scratches to (its height at half its line width,
// 0.1 mm or 0.004 inch where it has none there) or, when engraving with a nose cone, the nose cone
// depth, as a Z of the job's Z origin. Nothing for any other case.
void SetQuickEngraveSimulationMinZ(mcToolpath* toolpath, const mcTool* tool, const mcPocketParameterData& record);

// The record, the outline choice and the filter as stored on the toolpath (what is missing keeps
// the given values).
void ReadQuickEngraveParameterBlocks(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                     vcGeometryFilter& filter);
// The read-back for editing and recalculation: name, UUID, a copy of the tool, the stored values,
// and the toolpath's vectors selected again. False without a toolpath or a tool.
bool ReadQuickEngraveParametersFromToolpath(mcToolpath* toolpath, bool& outline, mcPocketParameterData& record,
                                            vcGeometryFilter& filter, std::unique_ptr<mcTool>& tool);

// Recalculates a quick engrave toolpath from its own keys without asking anything; the earlier
// toolpath stays when that fails. Refused (false) unless the product option "QuickEngrave" is on.
bool RebuildQuickEngraveToolpath(mcToolpath* toolpath, vdProgress* progress);
