/*
 * Works out the tool insets, pass depths, draped contours and toolpath objects that go into a
 * strategy. Draping runs from the group function to the single-contour one, which hands a
 * DropContext to the flattening callback; the callback then writes the new contour point by point.
 * Groups and contours travel as raw pointers: what the projection functions return belongs to the
 * caller, and collected groups change hands through mcTakeCollected.
 */
#include "toolpath/mcToolpathBuildingBlocks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/cmMeshModel.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcTool.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcToolpathDepths.h"
#include "toolpath/mcToolpathParameterData.h"

namespace {
constexpr int kEndMill = 1;
constexpr int kDiamondDrag = 9;
}  // namespace

// Any kind but an end mill adds the growth of its radius from the flat to the cut depth, whose
// sign does not matter. A tool with a flat also adds 0.8 of its stepover: a flat of 1, a radius of
// 4 at depth and a stepover of 0.5 give 3 + 0.4 = 3.4.
double mcGetSecondToolInset(const mcTool* carvingTool, double cutDepth, bool metric)
{
    if (!carvingTool)
        return 0.0;
    const double flat = carvingTool->GetFlatRadius(metric);
    double inset = 0.0;
    if (carvingTool->GetKind() != kEndMill)
        inset = static_cast<double>(carvingTool->GetProfileRadius(static_cast<float>(std::fabs(cutDepth)), metric)) - flat;
    if (flat > 0.0)
        inset += 0.8 * carvingTool->GetStepover(metric);
    return inset;
}

void mcCalculatePassDepths(mcToolpathDepths& depths, const mcToolpathParameterData& record, double cutDepth,
                           const mcTool* tool, bool metric)
{
    if (!tool)
        return;
    float stepdown = tool->GetStepdown(metric);
    // Tested before the stepdown check, so a drag tool needs no usable stepdown of its own. The
    // negated comparison after it also turns NaN away.
    if (tool->GetKind() == kDiamondDrag)
        stepdown = 9999.99f;
    else if (!(stepdown > 0.0f))
        return;
    depths.SetStartDepth(record.m_startDepth);
    if (record.m_doEngraving && record.m_useNoseCone != 0) {
        // At least one pass, which also keeps the step from being divided by zero.
        const int n = std::max(1, static_cast<int>(record.m_numNoseConePasses));
        const double step = std::min(cutDepth, record.m_noseConeDepth) / n;
        // The passes spread over the nose cone's depth only and end at the cut depth: a cut of 6,
        // a nose cone depth of 3 and 3 passes give a step of 1 and the depths 4, 5 and 6. They are
        // appended to the list, whereas CalculateFromStepdown clears it first.
        for (int k = n - 1; k >= 1; --k)
            depths.AddDepth(cutDepth - k * step);
        depths.AddDepth(cutDepth);
        return;
    }
    depths.CalculateFromStepdown(cutDepth, stepdown, false);
}

void mcAppendContourCopies(const vdContourGroup* source, vdContourGroup** collector, bool reverse)
{
    if (!source || source->IsEmpty() || !collector)
        return;
    vdContourGroup* copy = source->Clone();
    if (!copy)
        return;
    if (copy->IsEmpty()) {
        delete copy;
        return;
    }
    if (reverse)
        copy->Reverse();
    // The copy is given away here and must not be touched afterwards.
    mcTakeCollected(copy, collector);
}

// The caller gives the group up whatever happens: without a collector it is deleted here, and with
// an empty one the very same object becomes the collector's.
void mcTakeCollected(vdContourGroup* group, vdContourGroup** collector)
{
    if (!group)
        return;
    if (!collector) {
        delete group;
        return;
    }
    if (*collector)
        (*collector)->TakeContours(group);
    else
        *collector = group;
}

namespace {
// Filled by position in mcProjectContourOntoMesh, so the order of the fields must match the
// initialiser there.
struct DropContext {
    const cmMeshModel* model;
    double maxStep;
    double maxStep2;
    gePoint3 last;
    bool hasLast = false;
    vdContour* contour;
    double safeZ;
    double originZ;

    // The point's own Z plays no part. A model height is shifted by originZ, while the safe Z is
    // used without that shift.
    gePoint3 Dropped(double x, double y) const
    {
        const double h = model->GetHeightAt(x, y);
        return {x, y, h == cmMeshModel::NoHeight ? safeZ : h + originZ};
    }
};
}  // namespace

bool mcDropContourPointCallback(const gePoint3& point, int code, const vdSpan*, int, void* context)
{
    auto* ctx = static_cast<DropContext*>(context);
    if (code == vdFlattenFirst) {
        // Only the first start point opens the contour; later ones are passed over, so the result
        // stays one run.
        if (ctx->contour->IsEmpty()) {
            ctx->last = ctx->Dropped(point.x, point.y);
            ctx->hasLast = true;
            ctx->contour->MoveTo(ctx->last);
        }
        return true;
    }
    if (!ctx->hasLast)
        return true;
    // The length is measured in XY alone, so a steep slope adds no points.
    const double dx = point.x - ctx->last.x, dy = point.y - ctx->last.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 > ctx->maxStep2) {
        // The count is rounded to the nearest: with a maxStep of 1, a length of 2.6 gives 3 parts,
        // while 1.4 gives 1 and no point in between. A part can therefore be nearly 1.5 steps
        // long.
        const int c = static_cast<int>(std::floor(std::sqrt(d2) / ctx->maxStep + 0.5));
        const gePoint3 from = ctx->last;
        for (int k = 1; k < c; ++k) {
            const double f = static_cast<double>(k) / c;
            ctx->contour->LineTo(ctx->Dropped(from.x + f * dx, from.y + f * dy));
        }
    }
    ctx->last = ctx->Dropped(point.x, point.y);
    ctx->contour->LineTo(ctx->last);
    return true;
}

vdContour* mcProjectContourOntoMesh(const vdContour* contour, const cmMeshModel* model, double maxStep,
                                    const mcToolpathPosData& posData)
{
    if (!contour || contour->IsEmpty() || !model || !(maxStep > 0.0))
        return nullptr;
    auto result = std::make_unique<vdContour>(contour->GetTolerance());
    DropContext ctx{model, maxStep, maxStep * maxStep, {}, false, result.get(), posData.GetSafeZ(), model->m_originZ};
    if (!contour->Flatten(mcDropContourPointCallback, &ctx, false, contour->GetTolerance()))
        return nullptr;
    return result.release();
}

vdContourGroup* mcProjectContourGroupOntoMesh(const vdContourGroup* group, const cmMeshModel* model,
                                              const mcToolpathPosData& posData)
{
    if (!group || group->IsEmpty() || !model)
        return nullptr;
    auto result = std::make_unique<vdContourGroup>(true);
    const double maxStep = 1.2 * model->GetMeanCellSize();
    // One contour that cannot be draped, an empty one included, discards the whole result, so the
    // caller never gets a group with contours missing.
    for (const vdContour* c : group->GetContours()) {
        vdContour* draped = mcProjectContourOntoMesh(c, model, maxStep, posData);
        if (!draped)
            return nullptr;
        result->AddContour(draped);
    }
    return result.release();
}

mcContourGroupToolpath* mcCreateContourGroupToolpath(const vdContourGroup* group, const std::wstring& name,
                                                     const mcTool* tool, double depth, const mcRampingData* ramping,
                                                     const mcToolpathPosData& posData, vdContourGroup** collector,
                                                     const cmMeshModel* model, bool levelFirst)
{
    mcToolpathDepths depths;
    // The single pass is 0 and the depth goes in as the start depth, so their sum is the cutting
    // depth: a depth of -3 gives 0 + 3 = 3.
    depths.AddDepth(0.0);
    if (std::fabs(depth) > 0.0)
        depths.SetStartDepth(std::fabs(depth));
    std::unique_ptr<vdContourGroup> draped;
    if (model)
        draped.reset(mcProjectContourGroupOntoMesh(group, model, posData));
    // With a model the draped group is taken even when it is null; the flat contours never stand
    // in for it.
    const vdContourGroup* cut = model ? draped.get() : group;
    std::unique_ptr<mcTool> clone = tool ? tool->Clone(tool->IsMetric()) : nullptr;
    auto* tp = new mcContourGroupToolpath(name, clone.release(), depths, true, levelFirst, posData, ramping, cut, nullptr);
    if (collector && group && !group->IsEmpty())
        mcAppendContourCopies(group, collector, false);
    return tp;
}
