#include "geometry/mcTPO_Grid.h"

#include <algorithm>
#include <new>
#include <utility>

mcTPO_Grid::mcTPO_Grid(const geBox2& extents, int columns, int rows, int mode) : m_mode(mode), m_extents(extents)
{
    if (columns < 1 || rows < 1 || mode < 0 || mode > 2) {
        m_failed = true;
        return;
    }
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
        if (mode == 1) {
            for (int row = 0; row < rows; ++row)
                for (int k = 0; k < columns; ++k)
                    m_cells.push_back(cell(row % 2 == 0 ? k : columns - 1 - k, row));
        } else {
            for (int column = 0; column < columns; ++column)
                for (int k = 0; k < rows; ++k)
                    m_cells.push_back(cell(column, column % 2 == 0 ? k : rows - 1 - k));
        }
    } catch (const std::bad_alloc&) {
        m_cells.clear();
        m_failed = true;
    }
}

bool mcTPO_Grid::AddSegment(mcTPO_Segment* segment)
{
    if (m_cells.empty() || !segment)
        return false;
    const gePoint2 entry(segment->m_start.x, segment->m_start.y);
    mcTPO_GridCell* home = &m_cells.front();
    for (mcTPO_GridCell& c : m_cells)
        if (c.m_box.Contains(entry)) {
            home = &c;
            break;
        }
    try {
        home->m_segments.push_back(segment);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void mcTPO_Grid::OrderCell(mcTPO_GridCell& cell, mcTPO_Point& at)
{
    auto& s = cell.m_segments;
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
}

void mcTPO_Grid::PlaceCellsNearestFirst(mcTPO_Point at)
{
    // The non-empty cells still to place, in visiting order; the empty ones follow the placed
    // cells in their previous order.
    std::vector<size_t> waiting;
    std::vector<size_t> order;
    order.reserve(m_cells.size());
    for (size_t c = 0; c < m_cells.size(); ++c)
        if (!m_cells[c].m_segments.empty())
            waiting.push_back(c);
    while (!waiting.empty()) {
        size_t best = 0;
        float bestD = 0.0f;
        bool found = false;
        for (size_t w = 0; w < waiting.size(); ++w)
            for (const mcTPO_Segment* s : m_cells[waiting[w]].m_segments) {
                const float d = mcTPO_DistanceSquared(at, s->m_start);
                if (!found || d < bestD) {
                    found = true;
                    best = w;
                    bestD = d;
                }
            }
        order.push_back(waiting[best]);
        waiting.erase(waiting.begin() + best);
        OrderCell(m_cells[order.back()], at);
    }
    for (size_t c = 0; c < m_cells.size(); ++c)
        if (m_cells[c].m_segments.empty())
            order.push_back(c);
    std::vector<mcTPO_GridCell> placed;
    placed.reserve(m_cells.size());
    for (size_t c : order)
        placed.push_back(std::move(m_cells[c]));
    m_cells.swap(placed);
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
    for (mcTPO_GridCell& c : m_cells)
        if (!c.m_segments.empty())
            OrderCell(c, at);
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
