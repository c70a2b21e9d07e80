// Free functions the clearance, projection and profile builders share.
#pragma once

class mcTool;
class mcToolpathDepths;
class mcToolpathParameterData;

// The extra inset a clearance tool keeps from the edge a carving tool leaves at cut depth; 0
// without a carving tool. Lengths in millimetres when metric, else inches.
double mcGetSecondToolInset(const mcTool* carvingTool, double cutDepth, bool metric);

// The pass depths of a strategy: the nose cone's passes when engraving with a nose cone, else even
// passes by the tool's stepdown; one pass for a diamond drag tool. A stepdown of 0 or less (or no
// tool) leaves the depths as they are.
void mcCalculatePassDepths(mcToolpathDepths& depths, const mcToolpathParameterData& record, double cutDepth,
                           const mcTool* tool, bool metric);
