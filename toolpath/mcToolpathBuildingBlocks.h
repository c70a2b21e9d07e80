// Free functions the clearance, projection and profile builders share.
#pragma once
#include <string>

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

class cmMeshModel;
class mcContourGroupToolpath;
class mcRampingData;
class mcToolpathPosData;
class vdContour;
class vdContourGroup;
class vdSpan;
struct gePoint3;

// Copies source's contours (reversed when asked) into *collector, which takes the copy itself
// when it holds no group yet. Nothing happens without a source, contours or collector.
void mcAppendContourCopies(const vdContourGroup* source, vdContourGroup** collector, bool reverse);
// Passes a group to *collector the same way: its contours go to the tail, or it becomes the
// collector's group. Used to join what regions built apart, in their order.
void mcTakeCollected(vdContourGroup* group, vdContourGroup** collector);

// The contour dropped onto the model as one contour of lines, segments longer than maxStep cut into
// equal parts; points over no height take the safe Z. None without contour, model or step.
vdContour* mcProjectContourOntoMesh(const vdContour* contour, const cmMeshModel* model, double maxStep,
                                    const mcToolpathPosData& posData);
// The flattening callback of the draping; context is its state. Always goes on.
bool mcDropContourPointCallback(const gePoint3& point, int code, const vdSpan* span, int kind, void* context);
// Every contour draped with a step of 1.2 mean cells; none when any contour gives none.
vdContourGroup* mcProjectContourGroupOntoMesh(const vdContourGroup* group, const cmMeshModel* model,
                                              const mcToolpathPosData& posData);

// A contour-group toolpath of group (draped onto model when given) at one depth, cut level by
// level when levelFirst, else run by run; copies of the given contours go to the collector.
mcContourGroupToolpath* mcCreateContourGroupToolpath(const vdContourGroup* group, const std::wstring& name,
                                                     const mcTool* tool, double depth, const mcRampingData* ramping,
                                                     const mcToolpathPosData& posData, vdContourGroup** collector,
                                                     const cmMeshModel* model, bool levelFirst);
