/*
 * Keeps one bit per grid cell and offers two ways to set them from contours.
 * RasteriseContoursToMask maps closed contours to whole-cell polygons, fills them together by the
 * even-odd rule and then draws their outlines. MarkSideOfContour takes an open contour and tests
 * each cell of a matching mesh model against its nearest span. Both write through SetBit and clear
 * nothing, so bits set earlier stay set.
 */
#include "components/cmCellMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "components/cmMeshModel.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utProgressBar.h"

cmCellMask::cmCellMask(int columns, int rows)
{
    // A size of zero or less allocates no bits.
    if (columns <= 0 || rows <= 0)
        return;
    width = columns;
    height = rows;
    // Rounds the bits up to whole bytes and the bytes up to an even number: 17 columns need 3
    // bytes and get 4, while 16 columns need 2 and keep 2.
    bytesPerRow = ((columns + 7) / 8 + 1) & ~1;
    bits.assign(static_cast<size_t>(bytesPerRow) * static_cast<size_t>(rows), 0);
}

bool cmCellMask::GetBit(int column, int row) const
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return false;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(column / 8);
    // The leftmost cell sits in the highest bit: column 10 is byte 1 of its row, mask 0x80 >> 2 =
    // 0x20.
    return (bits[at] & (0x80 >> (column % 8))) != 0;
}

void cmCellMask::SetBit(int column, int row)
{
    // Cells outside are dropped silently; DrawOutline relies on this, as polygon corners may lie
    // on or beyond the mask's edge.
    if (column < 0 || row < 0 || column >= width || row >= height)
        return;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(bytesPerRow) + static_cast<size_t>(column / 8);
    bits[at] = static_cast<uint8_t>(bits[at] | (0x80 >> (column % 8)));
}

namespace {
struct Cell {
    int x;
    int y;
};

// Walks each edge with integer steps (Bresenham), both end cells included, and wraps from the last
// corner to the first. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
void DrawOutline(cmCellMask& mask, const std::vector<Cell>& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i) {
        Cell a = polygon[i];
        const Cell b = polygon[(i + 1) % polygon.size()];
        const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
        // Held negative, so that err balances the two axes in a single sum.
        const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            mask.SetBit(a.x, a.y);
            if (a.x == b.x && a.y == b.y)
                break;
            // Both tests below must use this one value, taken before err changes; a diagonal step
            // passes both.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                a.y += sy;
            }
        }
    }
}

// Even-odd fill of all polygons at once, sampling each cell at its centre.
void FillEvenOdd(cmCellMask& mask, const std::vector<std::vector<Cell>>& polygons)
{
    std::vector<double> crossings;
    for (int row = 0; row < mask.height; ++row) {
        // Corners are whole numbers, so a scan line at a half never meets one and each closed
        // polygon gives an even number of crossings.
        const double y = row + 0.5;
        crossings.clear();
        for (const auto& poly : polygons) {
            for (size_t i = 0; i < poly.size(); ++i) {
                const Cell a = poly[i];
                const Cell b = poly[(i + 1) % poly.size()];
                // Skips edges that do not span the scan line, horizontal ones included, so the
                // division below never has a zero divisor.
                if ((a.y < y) == (b.y < y))
                    continue;
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
        }
        // Crossings of all polygons are sorted together, so a contour inside another cuts a hole.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Takes the cells whose centres lie from the first crossing up to, but not including,
            // the second: crossings 2.0 and 5.0 set columns 2, 3 and 4.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
            const int to = std::min(mask.width, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
            for (int c = from; c < to; ++c)
                mask.SetBit(c, row);
        }
    }
}
}  // namespace

// Returns false, with the mask untouched, when there is no data, no extent or no usable closed
// contour.
bool RasteriseContoursToMask(cmCellMask& mask, const geBox2& box, const vdContourGroup* group)
{
    if (!mask.HasData() || box.IsEmpty() || box.GetWidth() <= 0.0 || box.GetHeight() <= 0.0 || !group ||
        group->GetCount() == 0)
        return false;
    const double sx = box.GetWidth() / mask.width;
    const double sy = box.GetHeight() / mask.height;
    const gePoint2 origin = box.Min();

    std::vector<std::vector<Cell>> polygons;
    std::vector<gePoint2> points;
    for (const vdContour* contour : group->GetContours()) {
        if (!contour || !contour->IsClosed())
            continue;
        points.clear();
        // The tolerance is half the mean cell size: cells of 2 by 2 give 1.
        contour->GetPoints(points, (sx + sy) / 4.0);
        if (points.size() < 3)
            continue;
        if ((points.back() - points.front()).Length() >= 1e-8)
            points.push_back(points.front());
        std::vector<Cell> poly;
        poly.reserve(points.size());
        // Rounds each point to the nearest cell corner: with cells 2 wide, a point 7 from the
        // origin is at 3.5 and goes to 4.
        for (const gePoint2& p : points)
            poly.push_back({static_cast<int>(std::floor((p.x - origin.x) / sx + 0.5)),
                            static_cast<int>(std::floor((p.y - origin.y) / sy + 0.5))});
        polygons.push_back(std::move(poly));
    }
    if (polygons.empty())
        return false;
    FillEvenOdd(mask, polygons);
    // The fill misses shapes thinner than a cell and leaves out the far edges; the outline sets
    // those cells too. For corners at 2 and 5 it adds column 5 to the filled 2 to 4. It comes
    // after the fill and also marks the rims of holes.
    for (const auto& poly : polygons)
        DrawOutline(mask, poly);
    return true;
}

// ---- the side of an open contour ----

bool cmCellMask::MarkSideOfContour(const cmMeshModel& model, const vdContour& contour, utProgressBar* progress,
                                   double tolerance)
{
    // The mask must match the model cell for cell, since one row and column index serves both, and
    // the contour must be open.
    if (!HasData() || width != model.m_columns || height != model.m_rows || contour.IsEmpty() || contour.IsClosed())
        return false;
    std::vector<gePoint2> flat;
    contour.GetPoints(flat, tolerance);
    // Spans of no length have no direction: their points are dropped.
    std::vector<gePoint2> points;
    for (const gePoint2& p : flat)
        if (points.empty() || (p - points.back()).Length() > 1e-12)
            points.push_back(p);
    if (points.size() < 2)
        return false;
    const size_t last = points.size() - 2;  // index of the last span
    // Unit length, so that a long span does not outweigh a short one in the mean at a vertex. The
    // division relies on the dropped zero-length spans.
    const auto direction = [&](size_t span) {
        const gePoint2 d = points[span + 1] - points[span];
        return d * (1.0 / d.Length());
    };

    // Measures every cell against every span, so the work is cells times spans.
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const gePoint2 p(column * static_cast<double>(model.m_cellWidth) + model.m_originX,
                             row * static_cast<double>(model.m_cellHeight) + model.m_originY);
            // The nearest span and the parameter of the nearest point on it; the first wins a tie.
            size_t best = 0;
            double bestT = 0.0, bestDistance = std::numeric_limits<double>::max();
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const gePoint2 a = points[i], d = points[i + 1] - a;
                // Clamping keeps the nearest point on the span: for a span from (0,0) to (4,0) and
                // p = (6,3), 24 / 16 = 1.5 becomes 1, the nearest point is (4,0) and the squared
                // distance is 13.
                const double t = std::clamp((p - a).Dot(d) / d.Dot(d), 0.0, 1.0);
                const double distance = (p - (a + d * t)).LengthSquared();
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                    bestT = t;
                }
            }
            int side = 0;
            const bool inside = bestT > 1e-9 && bestT < 1.0 - 1e-9;
            const bool atStart = bestT < 0.5;
            // Beyond either end of the contour no second span meets, so the end span's line is
            // taken as running on. This also keeps the indexes in the other branch within range.
            if (inside || (atStart && best == 0) || (!atStart && best == last)) {
                side = gePoint2::Orientation(p, points[best], points[best + 1]);
            } else {
                // At a vertex: against the mean of the directions of the spans meeting there.
                const size_t before = atStart ? best - 1 : best;
                const gePoint2 vertex = points[before + 1];
                // Near a sharp corner one span alone can put a cell on the wrong side. Spans
                // heading (1,0) and (0,1) give the direction (1,1) through the vertex.
                gePoint2 mean = direction(before) + direction(before + 1);
                if (mean.Length() < 1e-12)  // the contour doubles back on itself
                    mean = direction(before);
                side = gePoint2::Orientation(p, vertex, vertex + mean);
            }
            // A cell exactly on the line has side 0 and stays unset.
            if (side > 0)
                SetBit(column, row);
        }
        // A cancel returns false but keeps the bits of the rows already done, so the mask is then
        // partly marked.
        if (progress && !progress->SetPercent(static_cast<int>((row + 1) * 100.0 / height)))
            return false;
    }
    return true;
}
