// cmMeshModel: the grid, its size and its queries. The edits are in cmMeshModelEdits.cpp, the
// storage formats in cmMeshModelStorage.cpp.
#include "components/cmMeshModel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"
#include "platform/LargeBuffer.h"

namespace {
// A 16.16 fixed-point value holds cell indices from -32768 to 32767.
constexpr double kFixedOne = 65536.0;
constexpr double kLowestCell = -32768.0;
constexpr double kBeyondCell = 32768.0;

bool IsUsable(float h) { return h != cmMeshModel::NoHeight && !std::isnan(h); }
}  // namespace

cmMeshModel::cmMeshModel(int columns, int rows, float width, float height)
{
    Initialise(columns, rows, width, height);
}

// Rounds the cell counts to the nearest whole number and keeps at least 10 each way. A box 3 wide
// with cells of 1 becomes 10 columns over a width of 10, while one 100.4 wide gets 100 columns of
// 1.004. An empty box, a tiny or NaN cell size or too many cells leave the model without a grid.
cmMeshModel::cmMeshModel(const geBox2& box, double cellSize)
{
    if (box.IsEmpty() || !(cellSize >= 1e-10))
        return;
    double width = box.GetWidth(), height = box.GetHeight();
    const double columns = std::nearbyint(width / cellSize), rows = std::nearbyint(height / cellSize);
    // Compared as doubles before the casts to int, and negated so that a NaN count is refused too.
    if (!(columns * rows <= static_cast<double>(kMaxCells)))
        return;
    int c = static_cast<int>(columns), r = static_cast<int>(rows);
    if (c < 10) {
        c = 10;
        width = 10 * cellSize;
    }
    if (r < 10) {
        r = 10;
        height = 10 * cellSize;
    }
    if (Initialise(c, r, static_cast<float>(width), static_cast<float>(height))) {
        m_originX = static_cast<float>(box.minX);
        m_originY = static_cast<float>(box.minY);
    }
}

bool cmMeshModel::AllocateValues(int columns, int rows, float value)
{
    // The product is taken in 64 bits, as two valid int sizes can overflow an int when multiplied.
    if (columns <= 0 || rows <= 0 || int64_t{columns} * rows > kMaxCells)
        return false;
    try {
        // A large grid sits on huge pages before it is first touched: filling it is then not a
        // page fault every 4 KB.
        const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
        // Filled in a local vector and swapped in at the end, so a failed allocation leaves the
        // old heights untouched. Initialise is the one that then clears them.
        std::vector<float> values;
        values.reserve(cells);
        AdviseHugePages(values.data(), cells * sizeof(float));
        values.resize(cells, value);
        m_heights.swap(values);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool cmMeshModel::Initialise(int columns, int rows, float width, float height)
{
    m_columns = columns;
    m_rows = rows;
    // A size not above 0 falls back to one unit per cell: 200 columns with width 0 give a width of
    // 200 and a cell width of 1.
    m_width = width > 0 ? width : static_cast<float>(columns);
    m_height = height > 0 ? height : static_cast<float>(rows);
    m_cellWidth = columns != 0 ? m_width / static_cast<float>(columns) : 0.0f;
    m_cellHeight = rows != 0 ? m_height / static_cast<float>(rows) : 0.0f;
    m_originX = m_originY = 0.0f;
    // The cells are made at NoHeight: one pass over a large grid's fresh memory, not two.
    if (!AllocateValues(columns, rows, NoHeight)) {
        // The counts and sizes stay set after a failure while the cells are gone, so code that
        // reads cells must test for them and not trust m_columns and m_rows alone.
        m_heights.clear();
        InvalidateHeightRange();
        return false;
    }
    InvalidateHeightRange();
    return true;
}

std::unique_ptr<cmMeshModel> cmMeshModel::CreateNew(int columns, int rows, float width, float height) const
{
    auto model = std::make_unique<cmMeshModel>();
    if (!model->Initialise(columns, rows, width, height))
        return nullptr;
    return model;
}

// Without copyHeights the result has the same grid and origin with every cell at NoHeight. The
// cached range is not copied and is worked out when first asked for. Null means the allocation
// failed.
std::unique_ptr<cmMeshModel> cmMeshModel::Clone(bool copyHeights) const
{
    auto copy = CreateNew(m_columns, m_rows, m_width, m_height);
    if (!copy)
        return nullptr;
    copy->m_originX = m_originX;
    copy->m_originY = m_originY;
    copy->m_originZ = m_originZ;
    if (copyHeights && copy->m_heights.size() == m_heights.size())
        copy->m_heights = m_heights;
    return copy;
}

// Stretches or shrinks the cells around the same heights and origin. The heights do not change, so
// the cached range stays valid.
void cmMeshModel::SetSize(float width, float height)
{
    m_width = width;
    m_height = height;
    m_cellWidth = m_columns != 0 ? width / static_cast<float>(m_columns) : 0.0f;
    m_cellHeight = m_rows != 0 ? height / static_cast<float>(m_rows) : 0.0f;
}

void cmMeshModel::InvalidateHeightRange()
{
    // NoHeight in these fields means that no range is cached. Code that writes heights has to call
    // this, or GetHeightRange goes on answering the old values.
    m_minimum = m_maximum = NoHeight;
}

bool cmMeshModel::Swap(cmMeshModel* other)
{
    if (!other)
        return false;
    // The cached range travels with the heights it describes, so neither model needs a new scan.
    std::swap(m_heights, other->m_heights);
    std::swap(m_columns, other->m_columns);
    std::swap(m_rows, other->m_rows);
    std::swap(m_width, other->m_width);
    std::swap(m_height, other->m_height);
    std::swap(m_cellWidth, other->m_cellWidth);
    std::swap(m_cellHeight, other->m_cellHeight);
    std::swap(m_originX, other->m_originX);
    std::swap(m_originY, other->m_originY);
    std::swap(m_originZ, other->m_originZ);
    std::swap(m_minimum, other->m_minimum);
    std::swap(m_maximum, other->m_maximum);
    return true;
}

void cmMeshModel::GetBounds(geBox2& box) const
{
    box = geBox2();
    box.AddXY(m_originX, m_originY);
    // The far corner is added in double, so a large origin does not swallow a small width through
    // float rounding.
    box.AddXY(static_cast<double>(m_originX) + m_width, static_cast<double>(m_originY) + m_height);
}

float cmMeshModel::Height(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return NoHeight;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    // The second test covers a model whose counts are set but whose cells could not be allocated.
    return i < m_heights.size() ? m_heights[i] : NoHeight;
}

// ---- height range ----

bool cmMeshModel::ScanRange(float& minimum, float& maximum, const cmCellRect& rect, bool skipNaN) const
{
    // Both ends of the rectangle are included, and the caller must have checked that it lies in
    // the grid, as the cells are read without a bounds test. With no height found, both results
    // stay NoHeight.
    minimum = maximum = NoHeight;
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    for (int row = rect.bottom; row <= rect.top; ++row) {
        const float* cells = m_heights.data() + static_cast<size_t>(row) * static_cast<size_t>(m_columns);
        for (int column = rect.left; column <= rect.right; ++column) {
            const float h = cells[column];
            if (h == NoHeight || (skipNaN && std::isnan(h)))
                continue;
            if (!any || h < lo)
                lo = h;
            if (!any || h > hi)
                hi = h;
            any = true;
        }
    }
    if (!any)
        return false;
    // The minimum is never above 0, so heights from 2 to 5 give 0 to 5, while -1 to 5 stays as it
    // is. The maximum is not adjusted in the same way.
    minimum = std::min(lo, 0.0f);
    maximum = hi;
    return true;
}

bool cmMeshModel::GetHeightRange(float& minimum, float& maximum)
{
    // Both ends must be real numbers for the cache to count. Otherwise the whole grid is scanned
    // once, and the result is kept until InvalidateHeightRange.
    if (IsUsable(m_minimum) && IsUsable(m_maximum)) {
        minimum = m_minimum;
        maximum = m_maximum;
        return true;
    }
    if (!HasGrid() || !ScanRange(minimum, maximum, {0, m_rows - 1, m_columns - 1, 0}, true)) {
        minimum = maximum = NoHeight;
        return false;
    }
    m_minimum = minimum;
    m_maximum = maximum;
    return true;
}

bool cmMeshModel::RangeInRect(float& minimum, float& maximum, const cmCellRect& rect) const
{
    minimum = maximum = NoHeight;
    // A rectangle that is reversed or partly outside is refused, not clipped.
    if (!HasGrid() || rect.left < 0 || rect.right >= m_columns || rect.bottom < 0 || rect.top >= m_rows
        || rect.right < rect.left || rect.top < rect.bottom)
        return false;
    return ScanRange(minimum, maximum, rect, false);
}

bool cmMeshModel::GetHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect)
{
    return RangeInRect(minimum, maximum, rect);
}

bool cmMeshModel::GetCellHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect) const
{
    return RangeInRect(minimum, maximum, rect);
}

bool cmMeshModel::ComputeHeightRange(float& minimum, float& maximum) const
{
    minimum = maximum = NoHeight;
    if (!HasGrid())
        return false;
    // Scans afresh and neither reads nor stores the cached range, so it can serve a const model.
    return ScanRange(minimum, maximum, {0, m_rows - 1, m_columns - 1, 0}, false);
}

// Turns each NaN cell into NoHeight and answers false if there was one, so a second call on the
// same heights answers true. The range found on the way is cached only when no cell had to be
// changed.
bool cmMeshModel::CheckValid()
{
    InvalidateHeightRange();
    bool foundNaN = false, any = false;
    float lo = 0.0f, hi = 0.0f;
    for (float& h : m_heights) {
        if (std::isnan(h)) {
            h = NoHeight;
            foundNaN = true;
        }
        if (h == NoHeight)
            continue;
        if (!any || h < lo)
            lo = h;
        if (!any || h > hi)
            hi = h;
        any = true;
    }
    if (foundNaN)
        return false;
    if (any) {
        m_minimum = lo;
        m_maximum = hi;
    }
    return true;
}

// ---- queries ----

bool cmMeshModel::CellIndex(double cells, int& index)
{
    // Rounded to the fixed-point step (to nearest, ties to even) before the floor, so a value a hair
    // below a cell boundary counts as on it.
    const double fixed = std::nearbyint(cells * kFixedOne);
    // Written as a negated test so that NaN fails as well. For the rounding above, 2.999999 cells
    // become 196608 steps, which is exactly cell 3, while -0.3 floors to cell -1.
    if (!(fixed >= kLowestCell * kFixedOne && fixed < kBeyondCell * kFixedOne)) {
        index = -1;
        return false;
    }
    index = static_cast<int>(std::floor(fixed / kFixedOne));
    return true;
}

// True means the indices could be computed, not that they lie in the grid: a point left of the
// origin gives a negative column, so callers must still check. A cell size not above 0 gives index
// 0 on that axis, and a failure on one axis sets both to -1.
bool cmMeshModel::WorldToCell(double x, double y, int& column, int& row) const
{
    column = 0;
    row = 0;
    const bool inColumns = !(m_cellWidth > 0.0f) || CellIndex((x - m_originX) / m_cellWidth, column);
    const bool inRows = !(m_cellHeight > 0.0f) || CellIndex((y - m_originY) / m_cellHeight, row);
    if (inColumns && inRows)
        return true;
    column = row = -1;
    return false;
}

float cmMeshModel::InterpolateHeight(float a, float b, double t)
{
    // An edge next to a missing cell falls to 0 only in the last 5 % of a cell beside a positive
    // height, and stays missing elsewhere.
    if (a == NoHeight) {
        // With b at 4, t 0.96 gives 0.96 * 4 = 3.84, while t 0.9 stays missing. The negated
        // comparisons also treat NaN as missing.
        if (b == NoHeight || !(b > 0.00001f) || !(t > 0.95))
            return NoHeight;
        a = 0.0f;
    }
    if (b == NoHeight) {
        // The mirror case: with a at 4 and b missing, t 0.02 gives 3.92.
        if (!(a > 0.00001f) || !(t < 0.05))
            return NoHeight;
        b = 0.0f;
    }
    return static_cast<float>(a + t * (static_cast<double>(b) - a));
}

float cmMeshModel::GetHeightAt(double x, double y) const
{
    if (m_heights.empty() || !(m_cellWidth > 0.0f) || !(m_cellHeight > 0.0f))
        return NoHeight;
    const double u = (x - m_originX) / m_cellWidth, v = (y - m_originY) / m_cellHeight;
    int j = 0, i = 0;
    // The signs are tested on u and v themselves, because CellIndex would round a value just below
    // 0 up to cell 0.
    if (!(u >= 0.0) || !(v >= 0.0) || !CellIndex(u, j) || !CellIndex(v, i) || j >= m_columns || i >= m_rows)
        return NoHeight;
    // The last column and row have no further neighbour and reuse their own heights, so the
    // surface runs flat to the grid's edge.
    const int j1 = j + 1 < m_columns ? j + 1 : j, i1 = i + 1 < m_rows ? i + 1 : i;
    const double fu = u - j, fv = v - i;
    const float h00 = Height(j, i), h10 = Height(j1, i), h01 = Height(j, i1), h11 = Height(j1, i1);
    // Interpolates along rows first, then along columns first, because missing corners make the
    // two differ. With three corners at 4, h11 missing, fu 0.5 and fv 0.02, the first order gives
    // 3.92 and the second 3.96, so the answer is 3.94. If only one order finds a height, that one
    // is used.
    const float a = InterpolateHeight(InterpolateHeight(h00, h10, fu), InterpolateHeight(h01, h11, fu), fv);
    const float b = InterpolateHeight(InterpolateHeight(h00, h01, fv), InterpolateHeight(h10, h11, fv), fu);
    if (a == NoHeight)
        return b;
    if (b == NoHeight)
        return a;
    return (a + b) / 2;
}

bool cmMeshModel::GetNormalAt(int column, int row, gePoint3& normal, bool normalise) const
{
    // Border cells are refused, since the slope needs a neighbour on both sides.
    if (column <= 0 || row <= 0 || column >= m_columns - 1 || row >= m_rows - 1)
        return false;
    const float centre = Height(column, row);
    if (centre == NoHeight)
        return false;
    // A missing neighbour takes the cached lowest height, or, without one, the centre's with the
    // step shortened to the one remaining cell.
    auto slope = [&](float before, float after, double cell, double& step) {
        step = 2 * cell;
        for (float* h : {&before, &after})
            if (*h == NoHeight) {
                // The answer beside a missing cell thus depends on whether a range is cached at
                // the time.
                if (m_minimum == NoHeight) {
                    *h = centre;
                    step -= cell;
                } else {
                    *h = m_minimum;
                }
            }
        return static_cast<double>(after) - before;
    };
    double stepX = 0, stepY = 0;
    const double dx = slope(Height(column - 1, row), Height(column + 1, row), m_cellWidth, stepX);
    const double dy = slope(Height(column, row - 1), Height(column, row + 1), m_cellHeight, stepY);
    // A level direction takes a unit tangent, which also covers two missing neighbours whose step
    // has shrunk to 0 and would leave a zero vector. For stepX 2, dx 1 and dy 0 the tangents (2,
    // 0, 1) and (0, 1, 0) give the normal (-1, 0, 2).
    const gePoint3 tx = dx == 0 ? gePoint3(1, 0, 0) : gePoint3(stepX, 0, dx);
    const gePoint3 ty = dy == 0 ? gePoint3(0, 1, 0) : gePoint3(0, stepY, dy);
    normal = gePoint3::Cross(tx, ty);
    if (normalise)
        normal.Normalise();
    return true;
}

bool cmMeshModel::IsEmpty() const
{
    // A model without cells counts as empty too.
    return std::all_of(m_heights.begin(), m_heights.end(), [](float h) { return h == NoHeight; });
}

double cmMeshModel::GetVolume() const
{
    // Heights below 0 are subtracted: cells of 0.5 by 0.5 at heights 2 and -1 give 0.25, where
    // GetVolumeAboveBase gives 0.5.
    double sum = 0.0;
    for (float h : m_heights)
        if (h != NoHeight)
            sum += h;
    return sum * m_cellWidth * m_cellHeight;
}

double cmMeshModel::GetVolumeAboveBase() const
{
    double sum = 0.0;
    for (float h : m_heights)
        if (h != NoHeight && h > 0.0f)
            sum += h;
    return sum * m_cellWidth * m_cellHeight;
}

// Finds the smallest rectangle of cells that differ from the background, widens it by the margin
// and clips it to the grid. With 100 columns, data in 10 to 20 and a margin of 5, the columns are
// 5 to 25 and the count is 21.
bool cmMeshModel::GetDataExtent(float background, int& firstColumn, int& firstRow, int& lastColumn, int& lastRow,
                                int& columnCount, int& rowCount, int margin) const
{
    int c0 = m_columns, r0 = m_rows, c1 = -1, r1 = -1;
    for (int row = 0; row < m_rows && HasGrid(); ++row)
        for (int column = 0; column < m_columns; ++column) {
            const float h = m_heights[static_cast<size_t>(row) * m_columns + column];
            // A NaN difference fails the comparison and counts as background.
            if (!(std::fabs(h - background) > 1e-6f))
                continue;
            c0 = std::min(c0, column);
            c1 = std::max(c1, column);
            r0 = std::min(r0, row);
            r1 = std::max(r1, row);
        }
    if (c1 < 0) {  // no data: the whole grid, before the margin
        c0 = r0 = 0;
        c1 = m_columns - 1;
        r1 = m_rows - 1;
    }
    auto clampTo = [](int64_t v, int count) {
        return static_cast<int>(std::clamp<int64_t>(v, 0, std::max(0, count - 1)));
    };
    // The margin is applied in 64 bits, so a very large one is clipped instead of overflowing.
    firstColumn = clampTo(int64_t{c0} - margin, m_columns);
    firstRow = clampTo(int64_t{r0} - margin, m_rows);
    lastColumn = clampTo(int64_t{c1} + margin, m_columns);
    lastRow = clampTo(int64_t{r1} + margin, m_rows);
    columnCount = lastColumn >= firstColumn ? lastColumn - firstColumn + 1 : 0;
    rowCount = lastRow >= firstRow ? lastRow - firstRow + 1 : 0;
    // True only when the rectangle is smaller than the grid, that is, when cropping to it would
    // remove something. A grid with no data and a margin of 0 or more therefore answers false.
    return !(firstColumn == 0 && firstRow == 0 && lastColumn == m_columns - 1 && lastRow == m_rows - 1);
}
