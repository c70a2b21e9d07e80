// The two loops over the grid cells under a tool, shared by the tool kinds: each kind hands in its
// profile height as a function of the squared distance from the axis. Single precision and no
// allocation: they run for every cell under the tool at every position of a cut or a drop.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "components/cmMeshModel.h"
#include "geometry/gePoint3.h"
#include "tools/mcTool.h"

// The cells the cutting loops have visited, counted once per call (the simulation's benchmark reads
// it against the memory's own pace).
std::atomic<int64_t>& mcCutCellVisits();
inline void mcCountCutCells(const mcCellRange& range)
{
    if (range.lastRow >= range.firstRow && range.lastColumn >= range.firstColumn)
        mcCutCellVisits().fetch_add(int64_t{range.lastRow - range.firstRow + 1} * (range.lastColumn - range.firstColumn + 1),
                                    std::memory_order_relaxed);
}

template <typename Height>
bool mcCutCells(const gePoint3& tip, const mcCellRange& range, float limitSquared, cmMeshModel& grid, Height height)
{
    mcCountCutCells(range);
    bool changed = false;
    const auto x = static_cast<float>(tip.x), y = static_cast<float>(tip.y), z = static_cast<float>(tip.z);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const float dy = static_cast<float>(row * grid.m_cellHeight + grid.m_originY) - y;
        float* cells = grid.m_heights.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.m_columns);
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const float dx = static_cast<float>(column * grid.m_cellWidth + grid.m_originX) - x;
            const float d2 = dx * dx + dy * dy;
            if (d2 > limitSquared)
                continue;
            float& cell = cells[column];
            if (cell == cmMeshModel::NoHeight)
                continue;
            const float v = z + height(d2);
            if (v < cell) {
                cell = v;
                changed = true;
            }
        }
    }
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
