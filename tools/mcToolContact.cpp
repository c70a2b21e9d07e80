// mcTool's contact with a height grid: the probe set-up and release, drops of the tool onto the
// grid for projection, and cuts of the tool into it for the simulation.
#include <algorithm>
#include <cmath>
#include <memory>

#include "components/cmMeshModel.h"
#include "geometry/geBox2.h"
#include "tools/mcTool.h"
#include "tools/mcToolContactData.h"
#include "tools/mcToolFootprint.h"
#include "tools/mcToolGridLoops.h"
#include "tools/mcToolType.h"
#include "tools/mcToolpathProgressMonitor.h"

namespace {
// Marks a cell or a query without a height. It is compared for exact equality, so test a value
// against it before doing arithmetic on it.
constexpr float kNoHeight = cmMeshModel::NoHeight;
// A tool less than this many cells across drops with its footprint.
constexpr float kFootprintCells = 8.0f;
// Level segments longer than this many cells are swept in one go.
constexpr float kLongSegmentCells = 5.0f;
// Level within this, in millimetres or inches.
constexpr float kLevelMm = 0.001f;
// 0.001 divided by 25.4, so the level test allows the same physical difference in both units.
constexpr float kLevelInch = 0.0000393700787f;

bool IsOnGrid(const cmMeshModel& model, int column, int row)
{
    return column >= 0 && row >= 0 && column < model.m_columns && row < model.m_rows;
}
}  // namespace

// The counter is created on the first call and lasts for the whole run of the program. Callers get
// a reference, so they can read, add to or reset the one shared value.
std::atomic<int64_t>& mcCutCellVisits()
{
    static std::atomic<int64_t> visits{0};
    return visits;
}

// Supplies the tool's shape to the cell loop as a height above the tip for a squared distance from
// the axis. Where the profile answers kOutside, the height becomes 0, so such a cell is treated as
// level with the tip.
bool mcTool::CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared, cmMeshModel& grid) const
{
    const bool metric = IsMetric();
    return mcCutCells(tip, range, limitSquared, grid, [&](float d2) {
        const float h = GetHeightAtRadius(std::sqrt(d2), metric);
        return h == kOutside ? 0.0f : h;
    });
}

float mcTool::GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range, float limitSquared,
                             const cmMeshModel& grid) const
{
    const bool metric = IsMetric();
    return mcTouchCells(point, startHeight, range, limitSquared, grid, [&](float d2) {
        const float h = GetHeightAtRadius(std::sqrt(d2), metric);
        return h == kOutside ? 0.0f : h;
    });
}

// Must succeed before a run of drops or segment cuts, since it fills the cell sizes and radius
// limits they read. The old run is cleared first, so a null model or one without a height range
// leaves no model, monitor or footprint behind.
bool mcTool::PrepareMeshProbe(cmMeshModel* model, mcToolpathProgressMonitor* monitor, bool metric, float offGridHeight)
{
    mcToolContactData& c = *m_contact;
    c.m_footprint.reset();
    c.m_offGridHeight = offGridHeight;
    c.m_model = nullptr;
    c.m_monitor = nullptr;
    float lo = 0.0f, hi = 0.0f;
    if (!model || !model->ComputeHeightRange(lo, hi))
        return false;

    const float radius = GetRadius(metric);
    const auto cell = static_cast<float>(model->GetMeanCellSize());
    // Compares the diameter with the grid: radius 3 on cells of 1 gives 6 < 8, so a footprint is
    // made. An empty footprint is dropped, and drops then use the cell methods.
    if (2.0f * radius < kFootprintCells * cell) {
        auto footprint = std::make_unique<mcToolFootprint>(*this, metric);
        if (!footprint->IsEmpty())
            c.m_footprint = std::move(footprint);
    }
    c.m_monitor = monitor;
    c.m_model = model;
    c.m_cellSize = c.m_stepSize = cell;
    c.m_longSegmentLimit = (kLongSegmentCells * cell) * (kLongSegmentCells * cell);
    // Rounds to the nearest whole cell: radius 3.2 on cells of 0.5 is 6.4 cells, stored as 6. The
    // squared radius stays exact and does the fine limiting.
    c.m_radiusInCells = cell > 0.0f ? static_cast<int>(std::floor(radius / cell + 0.5f)) : 0;
    c.m_effectiveRadiusSquared = radius * radius;

    lo += model->m_originZ;
    hi += model->m_originZ;
    if (model->GetMaterialThickness() > 0.0)
        hi = std::max(hi, static_cast<float>(model->GetMaterialTop()));
    // Only the part of the tool that can reach into the relief counts.
    if (hi - lo > 0.001f) {
        // A tool cannot touch the relief with parts higher above its tip than the relief is deep.
        // For a ball of radius 3 and a relief of 1, the radius at that height is about 2.24, so
        // with cells of 0.25 the search shrinks from 12 cells to 9.
        const float r = GetRadiusAtHeight(hi - lo, metric);
        if (r < radius && r > 0.001f) {
            c.m_radiusInCells = cell > 0.0f ? static_cast<int>(std::floor(r / cell + 0.5f)) : 0;
            c.m_effectiveRadiusSquared = r * r;
        }
    }
    return true;
}

// Flushes the monitor before letting go of it, so pending redraw data is not lost. Calling it
// again is harmless because the pointers are then already null.
bool mcTool::ReleaseMeshProbe()
{
    mcToolContactData& c = *m_contact;
    c.m_model = nullptr;
    c.m_footprint.reset();
    if (c.m_monitor)
        c.m_monitor->Flush();
    c.m_monitor = nullptr;
    return true;
}

// Clips a square of cells around a centre that may itself lie off the grid. With radius 5, column
// -3 gives columns 0 to 2, while column -9 gives an empty range and false. The limits are
// inclusive.
bool mcTool::GetCellRange(int column, int row, int radiusCells, const cmMeshModel& model, mcCellRange& range)
{
    // A grid whose heights do not fill it has no cells to look at.
    if (model.m_columns <= 0 || model.m_rows <= 0
        || model.m_heights.size() < static_cast<size_t>(model.m_columns) * static_cast<size_t>(model.m_rows))
        return false;
    range.firstColumn = std::max(0, column - radiusCells);
    range.lastColumn = std::min(model.m_columns - 1, column + radiusCells);
    range.firstRow = std::max(0, row - radiusCells);
    range.lastRow = std::min(model.m_rows - 1, row + radiusCells);
    return range.firstColumn <= range.lastColumn && range.firstRow <= range.lastRow;
}

// Samples the grid under the axis and at four rim points. A rim sample may stand higher than the
// tip by the profile's height there: with a centre of 3, a rim sample of 5 and a lift of 1.5, the
// tip rests at 3.5. Rim points without a height are ignored.
float mcTool::GetTouchHeightFourPoints(const gePoint3& point, bool clamp, const cmMeshModel& model) const
{
    double h = model.GetHeightAt(point.x, point.y);
    if (h == kNoHeight) {
        if (!clamp)
            return kNoHeight;
        h = 0.0;
    }
    const double r = m_radius;
    // Read just inside the rim, so that the lift does not depend on how the profile answers
    // exactly at its edge.
    const float c = GetHeightAtRadius(0.99f * m_radius, IsMetric());
    const double lift = c == kOutside ? 0.0 : c;
    for (const auto& [dx, dy] : {std::pair{0.0, r}, {r, 0.0}, {0.0, -r}, {-r, 0.0}}) {
        const double e = model.GetHeightAt(point.x + dx, point.y + dy);
        if (e != kNoHeight)
            h = std::max(h, e - lift);
    }
    return static_cast<float>(h);
}

// Finds a starting height under the axis, then lets one of three methods raise it: the footprint,
// the four points, or the full cell search. Without clamping, a point off the grid or over a cell
// without height gives kNoHeight; with it, the start is m_offGridHeight or 0 respectively.
float mcTool::DropOntoMesh(const gePoint3& point, bool clamp, const cmMeshModel& model) const
{
    const mcToolContactData& c = *m_contact;
    int column = -1, row = -1;
    float h = 0.0f;
    const bool indexed = model.WorldToCell(point.x, point.y, column, row);
    if (!indexed || !IsOnGrid(model, column, row)) {
        if (!clamp)
            return kNoHeight;
        h = c.m_offGridHeight;
    } else {
        const double at = model.GetHeightAt(point.x, point.y);
        if (at == kNoHeight) {
            if (!clamp)
                return kNoHeight;
            h = 0.0f;
        } else {
            h = static_cast<float>(at);
        }
    }
    if (c.m_footprint) {
        const float r = c.m_footprint->GetTouchHeight(point, h, model);
        return r != kNoHeight ? r : h;
    }
    // Reached without a footprint, for instance when a shallow relief has cut the useful radius of
    // a larger tool down to a cell or less.
    if (c.m_radiusInCells <= 1)
        return GetTouchHeightFourPoints(point, clamp, model);
    mcCellRange range;
    // Beyond the reach of cell indices nothing of the grid is near.
    if (!indexed || !GetCellRange(column, row, c.m_radiusInCells, model, range))
        return h;
    return GetTouchHeight(point, h, range, c.m_effectiveRadiusSquared, model);
}

// Returns the tool's radius at the depth of the cut, or 0 when the tip is above topZ. The radius
// comes back even if no cell was cut; only the monitor depends on CutHeightGrid's result.
float mcTool::CutAtPoint(const gePoint3& point, float topZ, bool metric, cmMeshModel& model)
{
    const float depth = topZ - static_cast<float>(point.z);
    if (depth < 0.0f)
        return 0.0f;
    const float radius = GetRadius(metric);
    float r = GetRadiusAtHeight(depth, metric);
    if (r == kOutside || r > radius)
        r = radius;
    const auto cell = static_cast<float>(model.GetMeanCellSize());
    const int n = cell > 0.0f ? static_cast<int>(std::floor(r / cell + 0.5f)) : 0;
    int column = -1, row = -1;
    mcCellRange range;
    if (model.WorldToCell(point.x, point.y, column, row) && GetCellRange(column, row, n, model, range)
        && CutHeightGrid(point, range, r * r, model) && m_contact->m_monitor)
        m_contact->m_monitor->AddPoint(point, r);
    return r;
}

// Cuts at evenly spaced points about one cell apart. Length 10 with step 3 gives 3 steps: two
// inner points, then b itself, so rounding cannot shift the end. A zero length or step size cuts
// just b, apart from the optional start.
float mcTool::CutAlongSegment(const gePoint3& a, const gePoint3& b, bool cutStart, float topZ, bool metric,
                              cmMeshModel& model, double length)
{
    const double step = m_contact->m_stepSize;
    const double count = step > 0.0 ? std::floor(length / step + 0.5) : 1.0;
    // Far more steps than cells make no difference: the grid caps what a cut can change.
    const int steps = static_cast<int>(std::clamp(count, 1.0, 1e8));
    if (cutStart && topZ > a.z)
        CutAtPoint(a, topZ, metric, model);
    const gePoint3 d = (b - a) * (1.0 / steps);
    for (int k = 1; k < steps; ++k)
        CutAtPoint(a + d * static_cast<double>(k), topZ, metric, model);
    return CutAtPoint(b, topZ, metric, model);
}

// Steps along short or sloped moves and all end mill moves; other long level moves are swept. With
// cells of 0.5 the limit is 6.25, so a level move of length 3 (q = 9) is swept.
float mcTool::DropSegmentOntoMesh(const gePoint3& a, const gePoint3& b, bool cutStart, float topZ, bool metric,
                                  cmMeshModel& model)
{
    const mcToolContactData& c = *m_contact;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double q = dx * dx + dy * dy;
    const float level = metric ? kLevelMm : kLevelInch;
    if (m_kind == mcToolEndMill || !(q > c.m_longSegmentLimit) || !(std::fabs(a.z - b.z) <= level))
        return CutAlongSegment(a, b, cutStart, topZ, metric, model, std::sqrt(q));

    // A level sweep: every cell in the band the tool sweeps between the two ends at once.
    if (cutStart)
        CutAtPoint(a, topZ, metric, model);
    // The cut at the end point also yields the half width of the band to sweep.
    const float r = CutAtPoint(b, topZ, metric, model);
    const double len = std::sqrt(q);
    // Perpendicular to the move and r long: for dx 3, dy 4 and r 2 it is (-1.6, 1.2). Added to and
    // taken from both ends, it gives the band's corners.
    const gePoint2 n(-dy / len * r, dx / len * r);
    geBox2 box;
    for (const gePoint2& p : {a.XY() + n, a.XY() - n, b.XY() + n, b.XY() - n})
        box.AddPoint(p);
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    model.WorldToCell(box.minX, box.minY, c0, r0);
    model.WorldToCell(box.maxX, box.maxY, c1, r1);
    mcCellRange range;
    // Used only to check that the grid is filled; the limits it sets are replaced below.
    if (!GetCellRange(0, 0, 0, model, range))
        return 0.0f;
    range.firstColumn = std::max(0, c0);
    range.firstRow = std::max(0, r0);
    range.lastColumn = std::min(model.m_columns - 1, c1);
    range.lastRow = std::min(model.m_rows - 1, r1);
    if (c1 < 0 || r1 < 0 || range.firstColumn > range.lastColumn || range.firstRow > range.lastRow)
        return 0.0f;

    mcCountCutCells(range);
    const float r2 = r * r;
    const auto z = static_cast<float>(a.z);
    bool changed = false;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const double py = row * model.m_cellHeight + model.m_originY - a.y;
        float* cells = model.m_heights.data() + static_cast<size_t>(row) * static_cast<size_t>(model.m_columns);
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const double px = column * model.m_cellWidth + model.m_originX - a.x;
            // The position along the move as a fraction from a to b. For a move from (0, 0) to
            // (10, 0), a cell at (4, 1) has t = 0.4 and e = 1. Cells at or beyond the ends are
            // left to the point cuts.
            const double t = (px * dx + py * dy) / q;
            if (!(t > 0.0 && t < 1.0))
                continue;
            const double ex = px - t * dx, ey = py - t * dy;
            const auto e = static_cast<float>(ex * ex + ey * ey);
            float& cell = cells[column];
            if (e > r2 || cell == kNoHeight)
                continue;
            const float h = GetHeightAtRadius(std::sqrt(e), metric);
            const float v = z + (h == kOutside ? 0.0f : h);
            // Material is only ever removed, so a cell already lower keeps its height.
            if (v < cell) {
                cell = v;
                changed = true;
            }
        }
    }
    if (!changed)
        return 0.0f;
    // The loop writes straight into m_heights, so the model is told once afterwards, before the
    // monitor hears of the segment.
    model.OnHeightsChanged();
    if (c.m_monitor)
        c.m_monitor->AddSegment(a, b, r);
    return r;
}
