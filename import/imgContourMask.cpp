/*
 * Turns closed contours into polygons whose corners are rounded to whole cell coordinates, then
 * marks cells in two passes: an even-odd scanline fill over all polygons together, and a line walk
 * along the edges of each one. Both passes read the same rounded polygons and only set bits, so
 * bits set earlier survive. The mask is not touched until at least one usable polygon has been
 * gathered.
 */
#include "import/imgContourMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "components/cmCellMask.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

namespace {
struct Cell {
    int x;
    int y;
};

void DrawOutline(cmCellMask& mask, const std::vector<Cell>& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i) {
        Cell a = polygon[i];
        const Cell b = polygon[(i + 1) % polygon.size()];
        const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
        const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            mask.SetBit(a.x, a.y);
            if (a.x == b.x && a.y == b.y)
                break;
            // Both tests may pass in one turn, which makes a diagonal step. From (0, 0) to (3, 1),
            // err starts at 2 and the cells set are (0, 0), (1, 0), (2, 1) and (3, 1).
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
        const double y = row + 0.5;
        crossings.clear();
        for (const auto& poly : polygons) {
            for (size_t i = 0; i < poly.size(); ++i) {
                const Cell a = poly[i];
                const Cell b = poly[(i + 1) % poly.size()];
                // Corners are integers and y ends in .5, so no corner lies on the scanline and a
                // closed polygon crosses it an even number of times. Horizontal edges are skipped
                // here, which keeps the division below from dividing by zero.
                if ((a.y < y) == (b.y < y))
                    continue;
                crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // A cell counts when its centre lies from the left crossing up to, not including, the
            // right one: crossings 1.2 and 3.5 give cells 1 and 2.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
            const int to = std::min(mask.width, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
            for (int c = from; c < to; ++c)
                mask.SetBit(c, row);
        }
    }
}
}  // namespace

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
        contour->GetPoints(points, (sx + sy) / 4.0);
        if (points.size() < 3)
            continue;
        if ((points.back() - points.front()).Length() >= 1e-8)
            points.push_back(points.front());
        std::vector<Cell> poly;
        poly.reserve(points.size());
        // Rounds to the nearest grid line: 2.4 cells becomes 2, 2.6 becomes 3.
        for (const gePoint2& p : points)
            poly.push_back({static_cast<int>(std::floor((p.x - origin.x) / sx + 0.5)),
                            static_cast<int>(std::floor((p.y - origin.y) / sy + 0.5))});
        polygons.push_back(std::move(poly));
    }
    if (polygons.empty())
        return false;
    FillEvenOdd(mask, polygons);
    for (const auto& poly : polygons)
        DrawOutline(mask, poly);
    return true;
}
