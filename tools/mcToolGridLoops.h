// The two loops over the grid cells under a tool, shared by the tool kinds: each kind hands in its
// profile height as a function of the squared distance from the axis. Single precision and no
// allocation: they run for every cell under the tool at every position of a cut or a drop.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/cmMeshModel.h"
#include "geometry/gePoint3.h"
#include "tools/mcTool.h"

// The cells the cutting loops have visited, counted once per call (the simulation's benchmark reads
// it against the memory's own pace).
std::atomic<int64_t>& mcCutCellVisits();
inline void mcCountCutCells(int64_t cells)
{
    if (cells > 0)
        mcCutCellVisits().fetch_add(cells, std::memory_order_relaxed);
}
inline void mcCountCutCells(const mcCellRange& range)
{
    if (range.lastRow >= range.firstRow && range.lastColumn >= range.firstColumn)
        mcCountCutCells(int64_t{range.lastRow - range.firstRow + 1} * (range.lastColumn - range.firstColumn + 1));
}

template <typename Height>
bool mcCutCells(const gePoint3& tip, const mcCellRange& range, float limitSquared, cmMeshModel& grid, Height height)
{
    if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
        return false;
    const auto x = static_cast<float>(tip.x), y = static_cast<float>(tip.y), z = static_cast<float>(tip.z);
    // The columns' squared distances from the axis are the same in every row: worked out once.
    const int width = range.lastColumn - range.firstColumn + 1;
    constexpr int kOnStack = 1024;
    float onStack[kOnStack];
    std::vector<float> onHeap;
    float* dx2 = onStack;
    if (width > kOnStack) {
        onHeap.resize(static_cast<std::size_t>(width));
        dx2 = onHeap.data();
    }
    for (int i = 0; i < width; ++i) {
        const float dx = static_cast<float>((range.firstColumn + i) * grid.m_cellWidth + grid.m_originX) - x;
        dx2[i] = dx * dx;
    }
    bool changed = false;
    int64_t visited = 0;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const float dy = static_cast<float>(row * grid.m_cellHeight + grid.m_originY) - y;
        const float dy2 = dy * dy;
        // Only the row's chord under the tool is visited; the distances grow towards both ends.
        int first = 0, last = width - 1;
        while (first <= last && dx2[first] + dy2 > limitSquared)
            ++first;
        while (last >= first && dx2[last] + dy2 > limitSquared)
            --last;
        if (first > last)
            continue;
        visited += last - first + 1;
        float* cells = grid.m_heights.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.m_columns) +
                       range.firstColumn;
        // No branch inside: every cell is written back, lowered where the tool goes below it.
        int rowChanged = 0;
        for (int i = first; i <= last; ++i) {
            const float cell = cells[i];
            const float v = z + height(dx2[i] + dy2);
            const bool cut = (cell != cmMeshModel::NoHeight) & (v < cell);
            cells[i] = cut ? v : cell;
            rowChanged |= static_cast<int>(cut);
        }
        changed |= rowChanged != 0;
    }
    mcCountCutCells(visited);
    if (changed)
        grid.OnHeightsChanged();
    return changed;
}

template <typename Height>
float mcTouchCells(const gePoint3& point, float startHeight, const mcCellRange& range, float limitSquared,
                   const cmMeshModel& grid, Height height)
{
    constexpr float kNone = -99999.0f;
    float best = startHeight == cmMeshModel::NoHeight ? kNone : startHeight;
    const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const float dy = static_cast<float>(row * grid.m_cellHeight + grid.m_originY) - y;
        const float* cells =
            grid.m_heights.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.m_columns);
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const float dx = static_cast<float>(column * grid.m_cellWidth + grid.m_originX) - x;
            const float d2 = dx * dx + dy * dy;
            const float cell = cells[column];
            if (d2 > limitSquared || cell == cmMeshModel::NoHeight)
                continue;
            best = std::max(best, cell - height(d2));
        }
    }
    return best == kNone ? cmMeshModel::NoHeight : best;
}
