/*
 * Drapes cutting runs over a height-grid model. ProjectToolpath replays the toolpath into a post
 * processor sink, which calls back into DropPolyline with one run at a time; the contours gathered
 * there become the new toolpath. DropPolyline resamples a run, looks up each sample through
 * HeightAt and thins the points with mcSimplifyPolyline. The constructor sets m_model only after
 * its checks have passed, so a null m_model marks a projector that does nothing. The model is held
 * by plain pointer and must stay alive while the projector is used.
 */
#include "toolpath/mcToolpathProjector.h"

#include <algorithm>
#include <cmath>

#include "components/cmMeshModel.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "toolpath/mcContourGroupToolpath.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathBuildingBlocks.h"
#include "toolpath/mcToolpathProjectorPostProcessor.h"
#include "toolpath/mcSimulationState.h"

namespace {
constexpr double kNoHeight = cmMeshModel::NoHeight;
// Above the model's highest point, for dropping the tool.
constexpr float kDropMarginMm = 0.1f;
constexpr float kDropMarginInch = 0.004f;
// Segments shorter than this in XY are one piece.
constexpr double kShortSegment = 1e-8;
// Contours of the result.
constexpr double kContourTolMm = 0.001;
constexpr double kContourTolInch = 0.00004;
// A first span within this of level and of the safe Z is a move at safe height.
constexpr double kLevelTol = 0.0001;
// Merging: steps shorter than this have no direction; |u + v|^2 at least this is a turn of at most
// about 42 degrees.
constexpr double kShortStep = 0.00001;
// For unit vectors |u + v|^2 is 2 + 2 cos(angle): a 30 degree turn gives 3.73 and passes, a 45
// degree turn gives 3.41 and does not.
constexpr double kLeastTurnSum = 3.48;
// Thinning reports progress on runs longer than this, every per cent of the points.
constexpr int kProgressPoints = 100000;
}  // namespace

mcToolpathProjector::mcToolpathProjector(const mcTool* tool, cmMeshModel* model, bool noHeight, bool everywhere,
                                         float probeOffset, bool metric, vdProgress* progress)
    : m_metric(metric), m_noHeight(noHeight), m_everywhere(everywhere), m_progress(progress)
{
    if (!tool || !model || model->m_heights.empty())
        return;
    m_extents.AddXY(model->m_originX, model->m_originY);
    m_extents.AddXY(model->m_originX + model->m_columns * model->m_cellWidth,
                    model->m_originY + model->m_rows * model->m_cellHeight);
    std::unique_ptr<mcTool> clone = tool->Clone(metric);
    if (!clone || !clone->GetProfile() || !clone->PrepareMeshProbe(model, nullptr, metric, probeOffset))
        return;
    float lowest = 0.0f, highest = 0.0f;
    if (!model->GetHeightRange(lowest, highest))
        return;
    m_tool = std::move(clone);
    m_model = model;
    m_originZ = model->m_originZ;
    // With a highest stored height of 5 and a model origin of -2 the metric drop starts at 3.1.
    m_dropHeight = highest + m_originZ + (metric ? kDropMarginMm : kDropMarginInch);
}

mcToolpathProjector::~mcToolpathProjector()
{
    if (m_tool)
        m_tool->ReleaseMeshProbe();
}

bool mcToolpathProjector::HeightAt(const gePoint3& sample, bool dropWithTool, double& height) const
{
    // The extents test comes first, so unless everywhere is set a sample off the model counts as a
    // hole even when missing heights are clamped.
    if (!m_everywhere && !m_extents.Contains(sample.XY(), 0.0))
        return false;
    if (dropWithTool && m_tool)
        height = m_tool->DropOntoMesh(gePoint3(sample.x, sample.y, m_dropHeight), !m_noHeight, *m_model);
    else
        height = mcGetMeshNodeHeight(sample, m_metric, !m_noHeight, *m_model);
    return height != kNoHeight;
}

vdContour* mcToolpathProjector::DropPolyline(const gePoint3* points, int count, bool dropWithTool, double tolerance,
                                             double safeZ, double zOffset, double minZ) const
{
    if (!m_model || !points || count <= 0 || !(tolerance > 0.0))
        return nullptr;
    const double contourTol = m_metric ? kContourTolMm : kContourTolInch;
    // Turns a sample into an output point: model height plus the model's origin, the offset and
    // the run's own Z. Height 4, origin 1, no offset and a run Z of -2 give 3. A result below minZ
    // is raised to it.
    auto place = [&](const gePoint3& sample, double relZ, gePoint3& out) {
        double h = 0.0;
        if (!HeightAt(sample, dropWithTool, h))
            return false;
        out = gePoint3(sample.x, sample.y, std::max(h + m_originZ + zOffset + relZ, minZ));
        return true;
    };

    std::vector<gePoint3> dropped;
    gePoint3 at;
    bool had = place(points[0], points[0].z, at);
    dropped.push_back(had ? at : gePoint3(points[0].x, points[0].y, safeZ));
    if (count == 1) {
        auto single = std::make_unique<vdContour>(-1, contourTol);
        if (!single->MoveTo(dropped.front()))
            return nullptr;
        return single.release();
    }

    const double step = m_model->GetMeanCellSize();
    double lastRelZ = points[0].z;
    gePoint3 lastWithHeight = dropped.front();
    for (int k = 1; k < count; ++k) {
        const gePoint3& from = points[k - 1];
        const gePoint3& to = points[k];
        const double length = (to.XY() - from.XY()).Length();
        int pieces = 1;
        // Rounds the length to a whole number of cells. With a step of 3, a length of 10 leaves 1
        // over and gives 3 pieces, while 11 leaves 2 and gives 4. The cap of 1e8 keeps the cast to
        // int in range, and a purely vertical move stays one piece.
        if (length > kShortSegment && step > 0.0) {
            const double whole = std::floor(length / step);
            pieces = static_cast<int>(std::min(whole + (length - whole * step > step / 2.0 ? 1.0 : 0.0), 1e8));
            pieces = std::max(pieces, 1);
        }
        const double startRelZ = lastRelZ;
        for (int j = 1; j <= pieces; ++j) {
            const double f = static_cast<double>(j) / pieces;
            const gePoint3 sample = j == pieces ? to : gePoint3(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0.0);
            const double relZ = startRelZ + (to.z - startRelZ) * f;
            // A hole is crossed by a lift at the last sample with height, a level move at safeZ to
            // above the next one, and a descent. Samples inside the hole add no points of their
            // own, and a run that ends in one stays at the safe height.
            if (place(sample, relZ, at)) {
                if (!had)
                    dropped.emplace_back(at.x, at.y, safeZ);  // back down from the safe height
                dropped.push_back(at);
                lastRelZ = relZ;
                lastWithHeight = at;
                had = true;
            } else {
                if (had)
                    dropped.emplace_back(lastWithHeight.x, lastWithHeight.y, safeZ);  // up over the hole
                had = false;
            }
        }
    }
    if (dropped.size() < 2)
        return nullptr;
    std::vector<gePoint3> thin;
    if (mcSimplifyPolyline(dropped.data(), static_cast<int>(dropped.size()), tolerance, thin, m_progress) < 2)
        return nullptr;

    auto contour = std::make_unique<vdContour>(-1, contourTol);
    if (!contour->MoveTo(thin.front()))
        return nullptr;
    for (size_t i = 1; i < thin.size(); ++i)
        if (!contour->LineTo(thin[i]))
            return nullptr;
    // A run that starts over a hole gives a level first span at safeZ, from above its first point
    // to above the first sample with height. It cuts nothing and is removed.
    const vdSpan* first = contour->GetFirstSpan();
    if (first && std::fabs(first->GetStart().z - first->GetEnd().z) < kLevelTol
        && std::fabs(first->GetStart().z - safeZ) < kLevelTol) {
        contour->DeleteFirstSpan();
        if (contour->IsEmpty())
            return nullptr;
    }
    return contour.release();
}

mcContourGroupToolpath* mcToolpathProjector::ProjectToolpath(mcToolpath* toolpath, double tolerance,
                                                             bool dropWithTool, const mcMaterialBlock& block)
{
    if (!toolpath || !m_model)
        return nullptr;
    // The sink must see BeginOutput before the moves and EndOutput after the last, since EndOutput
    // flushes a run still open.
    mcToolpathProjectorPostProcessor sink(this, dropWithTool, tolerance, block, toolpath->GetPosData().GetSafeZ());
    mcSimulationState state(toolpath, &sink, nullptr);
    if (state.IsFailed() || !sink.BeginOutput(&state.header, true, nullptr))
        return nullptr;
    if (!toolpath->OutputMoves(&sink, true, &state) || !sink.EndOutput())
        return nullptr;
    std::unique_ptr<vdContourGroup> group(sink.TakeResult());
    if (!group || group->IsEmpty())
        return nullptr;
    // With Z zero on the table the material's top lies a thickness up.
    const double startDepth = block.GetZOriginMode() == mcMaterialBlock::ZTable ? block.GetThickness() : 0.0;
    mcRampingData noRamp;
    noRamp.m_doRamping = false;
    mcContourGroupToolpath* result = mcCreateContourGroupToolpath(
        group.get(), toolpath->GetName(), toolpath->GetTool(), startDepth, &noRamp, toolpath->GetPosData(), nullptr,
        nullptr, false);
    if (result)
        result->SetDouble(kToleranceKey, tolerance);
    return result;
}

double mcGetMeshNodeHeight(const gePoint3& point, bool, bool clamp, const cmMeshModel& model)
{
    int column = -1, row = -1;
    const bool indexed = model.m_cellWidth > 0.0 && model.m_cellHeight > 0.0
                         && cmMeshModel::CellIndex((point.x - model.m_originX) / model.m_cellWidth, column)
                         && cmMeshModel::CellIndex((point.y - model.m_originY) / model.m_cellHeight, row);
    // Off the grid the clamped value cancels the origin that DropPolyline adds, which puts the
    // surface at Z 0 there. The cell size test above also keeps a zero size from being divided by.
    if (!indexed || column < 0 || row < 0 || column >= model.m_columns || row >= model.m_rows)
        return clamp ? -static_cast<double>(model.m_originZ) : kNoHeight;
    const float h = model.Height(column, row);
    if (h == cmMeshModel::NoHeight)
        return clamp ? 0.0 : kNoHeight;
    return h;
}

bool mcCanMergePolylinePoints(const gePoint3* points, int first, int last, double tolerance)
{
    // Two points always pass, so mcSimplifyPolyline never stores its first anchor twice.
    if (last - first + 1 <= 2)
        return true;
    const gePoint3& a = points[first];
    const gePoint3& b = points[last];
    // u is the chord up to the point before last, not the previous step, and v is the last step.
    // If either is too short to have a direction, the turn test is skipped but the distance test
    // still runs.
    gePoint3 u = points[last - 1] - a;
    gePoint3 v = b - points[last - 1];
    const double lu = u.Length(), lv = v.Length();
    if (lu > kShortStep && lv > kShortStep) {
        const gePoint3 sum = u * (1.0 / lu) + v * (1.0 / lv);
        if (sum.LengthSquared() < kLeastTurnSum)
            return false;
    }
    // The distance is taken to the segment, not to the endless line, so a point that overshoots
    // either end by more than the tolerance fails too.
    for (int i = first + 1; i < last; ++i)
        if ((gePoint3::ClosestPointOnSegment(a, b, points[i]) - points[i]).Length() > tolerance)
            return false;
    return true;
}

int mcSimplifyPolyline(const gePoint3* points, int count, double tolerance, std::vector<gePoint3>& out,
                       vdProgress* progress)
{
    out.clear();
    if (!points || count <= 0)
        return 0;
    out.push_back(points[0]);
    if (count == 1)
        return 1;
    const bool report = progress && count > kProgressPoints;
    const int every = std::max(1, count / 100);
    int anchor = 0;
    // Stretches the chord from the anchor until the test fails, then makes the point before the
    // failure the new anchor. Five points with a right-angle corner at index 2 fail at j = 3 and
    // leave 0, 2 and 4. Each passing test rescans the points since the anchor, so long straight
    // runs cost quadratic time.
    for (int j = 1; j < count; ++j) {
        if (!mcCanMergePolylinePoints(points, anchor, j, tolerance)) {
            anchor = j - 1;
            out.push_back(points[anchor]);
        }
        if (report && j % every == 0)
            progress->SetPercent(static_cast<int>(100.0 * j / count));
    }
    out.push_back(points[count - 1]);
    return static_cast<int>(out.size());
}
