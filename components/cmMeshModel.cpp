#include "components/cmMeshModel.h"

#include <cmath>
#include <utility>
#include <algorithm>

namespace {
// A 16.16 fixed-point value holds cell indices from -32768 to 32767.
constexpr double kFixedOne = 65536.0;
constexpr double kLowestCell = -32768.0;
constexpr double kBeyondCell = 32768.0;
}  // namespace

bool cmMeshModel::CellIndex(double cells, int& index)
{
    // Rounded to the fixed-point step (to nearest, ties to even) before the floor, so a value a hair
    // below a cell boundary counts as on it.
    const double fixed = std::nearbyint(cells * kFixedOne);
    if (!(fixed >= kLowestCell * kFixedOne && fixed < kBeyondCell * kFixedOne)) {
        index = -1;
        return false;
    }
    index = static_cast<int>(std::floor(fixed / kFixedOne));
    return true;
}

float cmMeshModel::Height(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return NoHeight;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    return i < m_heights.size() ? m_heights[i] : NoHeight;
}

double cmMeshModel::GetHeightAt(double x, double y) const
{
    if (m_heights.empty() || !(m_cellWidth > 0.0) || !(m_cellHeight > 0.0))
        return NoHeight;
    const double u = (x - m_originX) / m_cellWidth, v = (y - m_originY) / m_cellHeight;
    if (!(u >= 0.0) || !(v >= 0.0) || u > m_columns - 1 || v > m_rows - 1)
        return NoHeight;
    const int c = std::min(static_cast<int>(u), std::max(0, m_columns - 2));
    const int r = std::min(static_cast<int>(v), std::max(0, m_rows - 2));
    const float h00 = Height(c, r), h10 = Height(c + 1, r), h01 = Height(c, r + 1), h11 = Height(c + 1, r + 1);
    const double fu = u - c, fv = v - r;
    auto at = [](float h, double w) { return w == 0.0 ? 0.0 : h * w; };
    for (const auto& [h, w] : {std::pair{h00, (1 - fu) * (1 - fv)}, std::pair{h10, fu * (1 - fv)},
                               std::pair{h01, (1 - fu) * fv}, std::pair{h11, fu * fv}})
        if (h == NoHeight && w > 0.0)
            return NoHeight;
    return at(h00, (1 - fu) * (1 - fv)) + at(h10, fu * (1 - fv)) + at(h01, (1 - fu) * fv) + at(h11, fu * fv);
}

bool cmMeshModel::ComputeHeightRange(float& lowest, float& highest) const
{
    bool any = false;
    for (float h : m_heights) {
        if (h == NoHeight)
            continue;
        if (!any || h < lowest)
            lowest = h;
        if (!any || h > highest)
            highest = h;
        any = true;
    }
    return any;
}

bool cmMeshModel::GetHeightRange(float& lowest, float& highest)
{
    if (!m_rangeValid) {
        if (!ComputeHeightRange(m_lowest, m_highest))
            return false;
        m_rangeValid = true;
    }
    lowest = m_lowest;
    highest = m_highest;
    return true;
}

bool cmMeshModel::WorldToCell(double x, double y, int& column, int& row) const
{
    column = 0;
    row = 0;
    const bool inColumns = !(m_cellWidth > 0.0) || CellIndex((x - m_originX) / m_cellWidth, column);
    const bool inRows = !(m_cellHeight > 0.0) || CellIndex((y - m_originY) / m_cellHeight, row);
    if (inColumns && inRows)
        return true;
    column = row = -1;
    return false;
}
