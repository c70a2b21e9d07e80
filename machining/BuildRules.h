// What a machining form derives from a person's settings before it builds, in one place: the
// forms and the command-line job runner both call these, so a job cuts the same whichever of
// them set it up. Lengths are in the job's units (metric: millimetres) unless said otherwise.
#pragma once
#include <vector>

class mcPocketParameterData;
class mcProfileParameterData;
class mcTool;
class mcToolData;
class mcToolpathDepthData;
struct ProfileRecords;
class mcSequencingData;

// The profile's passes from the record's start and cut depths and the tool's stepdown in the
// job's units (none: no stepdown).
void ProfilePassDepths(mcToolpathDepthData& depths, const mcProfileParameterData& record, const mcTool* tool,
                       bool metric);
// The pass depth editor's N equal passes of a cut total deep, measured from the start depth (N <= 0
// counts as 1); with a last-pass thickness (0 < thickness < total) the last of the N passes is that
// thick and the others share the rest (two passes when N is 1).
std::vector<double> EqualPassDepths(double total, int count, double lastPassThickness);
// A new profile keeps its vectors' start points, and starts without allowance, leads, ramps,
// tabs or sharpened corners.
void NewProfileRules(ProfileRecords& records);

// A pocket's raster allowance is 0.2 x the clearing tool's stepover (the second tool's when there
// is one); with a second tool the offsets keep no arcs.
void PocketRules(mcPocketParameterData& record, const mcTool& tool, const mcTool* secondTool, bool metric);
// The order of cuts a new toolpath of a form starts with.
void DefaultSequencing(mcSequencingData& sequencing);
// The order of the pocket's regions: as selected, or shortest travel between them.
void PocketSequencing(mcSequencingData& sequencing, mcPocketParameterData& record, bool keepSelectionOrder);

// A quick engraving's record: no nose cone (0.5 mm or 0.02 in deep, one pass, when switched on),
// engraving on, its own stepover none, no arcs kept.
void QuickEngraveRules(mcPocketParameterData& record, bool metric);

// A tool's values given in the job's units put into the tool's own: stepdown and stepover as
// lengths, feed and plunge rates per minute (millimetres or inches); values not above 0 keep the
// tool's.
void SetToolValuesInJobUnits(mcToolData& tool, bool metric, double stepdown, double stepover, double feedRate,
                             double plungeRate);
