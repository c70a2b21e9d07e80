#include "geometry/mcTPO_Grid.h"

#include "geometry/mcTPO_NearestIndex.h"
#include "geometry/vdProgress.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// Cells of at most this many segments are ordered by a plain scan; larger ones through the index.
constexpr size_t kTpoCellScanLimit = 32;

bool TpoEntryIsFinite(const mcTPO_Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

mcTPO_Grid::mcTPO_Grid(const geBox2& extents, int columns, int rows, int mode) : m_mode(mode), m_extents(extents)
{
    if (columns < 1 || rows < 1 || mode < 0 || mode > 2) {
        m_failed = true;
        return;
    }
    m_columns = columns;
    m_rows = rows;
    m_extents.Inflate(0.01);
    const double cellWidth = m_extents.GetWidth() / columns;
    const double cellHeight = m_extents.GetHeight() / rows;
    auto cell = [&](int column, int row) {
        mcTPO_GridCell c;
        c.m_column = column;
        c.m_row = row;
        if (!m_extents.IsEmpty()) {
            const double x = m_extents.minX + column * cellWidth;
            const double y = m_extents.minY + row * cellHeight;
            c.m_box = geBox2({x, y}, {x + cellWidth, y + cellHeight});
        }
        return c;
    };
    try {
        m_cells.reserve(static_cast<size_t>(columns) * rows);
        m_cellAt.resize(static_cast<size_t>(columns) * rows);
        if (mode == 1) {
            for (int row = 0; row < rows; ++row)
                for (int k = 0; k < columns; ++k)
                    m_cells.push_back(cell(row % 2 == 0 ? k : columns - 1 - k, row));
        } else {
            for (int column = 0; column < columns; ++column)
                for (int k = 0; k < rows; ++k)
                    m_cells.push_back(cell(column, column % 2 == 0 ? k : rows - 1 - k));
        }
        for (size_t c = 0; c < m_cells.size(); ++c)
            m_cellAt[static_cast<size_t>(m_cells[c].m_column) * rows + m_cells[c].m_row] = static_cast<int>(c);
    } catch (const std::bad_alloc&) {
        m_cells.clear();
        m_cellAt.clear();
        m_failed = true;
    }
}

int mcTPO_Grid::FindCell(const gePoint2& p) const
{
    if (m_extents.IsEmpty() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return -1;
    // The cell the point falls in by arithmetic, and its neighbours: a point on a border (or one
    // the rounding puts beside it) belongs to every cell whose box holds it, and the one visited
    // first takes it.
    const double fx = std::floor((p.x - m_extents.minX) / (m_extents.GetWidth() / m_columns));
    const double fy = std::floor((p.y - m_extents.minY) / (m_extents.GetHeight() / m_rows));
    if (fx < -1.0 || fx > m_columns || fy < -1.0 || fy > m_rows)
        return -1;
    const int column = static_cast<int>(fx), row = static_cast<int>(fy);
    int found = -1;
    for (int c = std::max(column - 1, 0); c <= std::min(column + 1, m_columns - 1); ++c)
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, m_rows - 1); ++r) {
            const int index = m_cellAt[static_cast<size_t>(c) * m_rows + r];
            if ((found < 0 || index < found) && m_cells[index].m_box.Contains(p))
                found = index;
        }
    return found;
}

bool mcTPO_Grid::AddSegment(mcTPO_Segment* segment)
{
    if (m_cells.empty() || !segment)
        return false;
    const int found = FindCell(gePoint2(segment->m_start.x, segment->m_start.y));
    mcTPO_GridCell& home = m_cells[found < 0 ? 0 : found];
    try {
        home.m_segments.push_back(segment);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void mcTPO_Grid::OrderCell(mcTPO_GridCell& cell, mcTPO_Point& at)
{
    auto& s = cell.m_segments;
    const bool finite = std::all_of(s.begin(), s.end(), [](const mcTPO_Segment* g) { return TpoEntryIsFinite(g->m_start); });
    if (s.size() <= kTpoCellScanLimit || !finite) {
        for (size_t k = 0; k < s.size(); ++k) {
            size_t best = k;
            float bestD = mcTPO_DistanceSquaredXY(at, s[k]->m_start);
            for (size_t i = k + 1; i < s.size(); ++i) {
                const float d = mcTPO_DistanceSquaredXY(at, s[i]->m_start);
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            std::swap(s[k], s[best]);
            at = s[k]->m_end;
        }
        return;
    }
    // The same walk through the index: a point's rank is its segment's place in the array, which
    // the swap changes for the segment moved out of the way.
    std::vector<mcTPO_Point> entries;
    entries.reserve(s.size());
    for (const mcTPO_Segment* g : s)
        entries.push_back(g->m_start);
    mcTPO_NearestIndex index(std::move(entries));
    std::vector<int> pointAt(s.size()); // the index's point at each place of the array
    for (size_t k = 0; k < s.size(); ++k)
        pointAt[k] = static_cast<int>(k);
    for (size_t k = 0; k < s.size(); ++k) {
        const int point = index.Nearest(at, true);
        const size_t best = static_cast<size_t>(index.GetRank(point));
        const int displaced = pointAt[k];
        std::swap(s[k], s[best]);
        pointAt[best] = displaced;
        index.SetRank(displaced, static_cast<int>(best));
        pointAt[k] = point;
        index.Remove(point);
        at = s[k]->m_end;
    }
}

void mcTPO_Grid::PlaceCellsNearestFirst(mcTPO_Point at)
{
    // Every waiting segment's entry, cell by cell in visiting order: the first of the least
    // distance in that order picks the next cell. The empty cells follow the placed cells in their
    // previous order.
    std::vector<mcTPO_Point> entries;
    std::vector<size_t> cellOf;  // per entry
    std::vector<size_t> firstOf(m_cells.size() + 1, 0);  // per cell, its first entry
    bool finite = true;
    for (size_t c = 0; c < m_cells.size(); ++c) {
        firstOf[c] = entries.size();
        for (const mcTPO_Segment* g : m_cells[c].m_segments) {
            entries.push_back(g->m_start);
            cellOf.push_back(c);
            finite = finite && TpoEntryIsFinite(g->m_start);
        }
    }
    firstOf[m_cells.size()] = entries.size();
    std::vector<size_t> order;
    order.reserve(m_cells.size());
    if (finite) {
        mcTPO_NearestIndex index(std::move(entries));
        while (index.GetAliveCount() > 0) {
            const size_t c = cellOf[static_cast<size_t>(index.Nearest(at, false))];
            for (size_t e = firstOf[c]; e < firstOf[c + 1]; ++e)
                index.Remove(static_cast<int>(e));
            order.push_back(c);
            OrderCell(m_cells[c], at);
            vdProgress::Step();  // the running operation's bar moves on; ordering is not cancelled
        }
    } else {
        // A point the index cannot sort: the plain scan over every waiting segment.
        std::vector<size_t> waiting;
        for (size_t c = 0; c < m_cells.size(); ++c)
            if (!m_cells[c].m_segments.empty())
                waiting.push_back(c);
        while (!waiting.empty()) {
            size_t best = 0;
            float bestD = 0.0f;
            bool found = false;
            for (size_t w = 0; w < waiting.size(); ++w)
                for (const mcTPO_Segment* g : m_cells[waiting[w]].m_segments) {
                    const float d = mcTPO_DistanceSquared(at, g->m_start);
                    if (!found || d < bestD) {
                        found = true;
                        best = w;
                        bestD = d;
                    }
                }
            order.push_back(waiting[best]);
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best));
            OrderCell(m_cells[order.back()], at);
        }
    }
    for (size_t c = 0; c < m_cells.size(); ++c)
        if (m_cells[c].m_segments.empty())
            order.push_back(c);
    std::vector<mcTPO_GridCell> placed;
    placed.reserve(m_cells.size());
    for (size_t c : order)
        placed.push_back(std::move(m_cells[c]));
    m_cells.swap(placed);
    for (size_t c = 0; c < m_cells.size(); ++c)
        m_cellAt[static_cast<size_t>(m_cells[c].m_column) * m_rows + m_cells[c].m_row] = static_cast<int>(c);
}

bool mcTPO_Grid::Optimise(const mcTPO_Point& start)
{
    if (m_failed)
        return false;
    if (m_mode == 2) {
        try {
            PlaceCellsNearestFirst(start);
        } catch (const std::bad_alloc&) {
            return false; // the cells are still all there, though perhaps not yet in order
        }
        return true;
    }
    mcTPO_Point at = start;
    for (mcTPO_GridCell& c : m_cells) {
        if (!c.m_segments.empty())
            OrderCell(c, at);
        vdProgress::Step();
    }
    return true;
}

bool mcTPO_Grid::GetOrderedSegments(std::vector<mcTPO_Segment*>& out) const
{
    try {
        for (const mcTPO_GridCell& c : m_cells)
            out.insert(out.end(), c.m_segments.begin(), c.m_segments.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

mcTPO_Point mcTPO_Grid::GetFirstPoint() const
{
    for (const mcTPO_GridCell& c : m_cells)
        if (!c.m_segments.empty())
            return c.m_segments.front()->m_start;
    return mcTPO_Point::Unset();
}

mcTPO_Point mcTPO_Grid::GetLastPoint() const
{
    for (auto c = m_cells.rbegin(); c != m_cells.rend(); ++c)
        if (!c->m_segments.empty())
            return c->m_segments.back()->m_end;
    return mcTPO_Point::Unset();
}
