// cmMeshModel: the edits of the heights (fill, offset, scale, combine, copy, crop, background
// removal, cut-out isolation, triangle rasterisation, unit conversion) and the palette picture.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "components/cmMeshModel.h"
#include "geometry/gePlane.h"
#include "geometry/gePoint3.h"
#include "util/utByteGrid.h"
#include "util/utImage.h"

namespace {
// The missing-height mark is an ordinary float tested by exact equality, so the edits below check
// for it before doing arithmetic. Offsetting or scaling it would turn a gap into a huge real
// height.
constexpr float kNoHeight = cmMeshModel::NoHeight;

// A byte grid over the model's cells (laid out as the heights are), each cell 1 where marked(height)
// holds, else 0; none when the model has no grid or the bytes cannot be allocated.
template <typename Marked>
std::optional<utByteGrid> MarkCells(const cmMeshModel& m, Marked marked)
{
    // HasGrid ties the number of heights to columns x rows, which lets this loop and
    // SetMarkedCells walk bytes and heights with the same index k.
    if (!m.HasGrid())
        return std::nullopt;
    try {
        utByteGrid grid(m.m_columns, m.m_rows);
        uint8_t* bytes = grid.GetBytes();
        for (size_t k = 0; k < m.m_heights.size(); ++k)
            bytes[k] = marked(m.m_heights[k]) ? 1 : 0;
        return grid;
    } catch (const std::bad_alloc&) {
        // A failed allocation ends as an empty result, so the callers return false before any
        // height has been changed.
        return std::nullopt;
    }
}

// Every cell whose byte is mark becomes value.
void SetMarkedCells(cmMeshModel& m, const utByteGrid& grid, uint8_t mark, float value)
{
    const uint8_t* bytes = grid.GetBytes();
    for (size_t k = 0; k < m.m_heights.size(); ++k)
        if (bytes[k] == mark)
            m.m_heights[k] = value;
}

// Floods the border cells marked from with to: the bottom row, the top row, then the first and
// last columns without their corners.
void FloodFromBorder(utByteGrid& grid, uint8_t from, uint8_t to)
{
    const int columns = grid.GetWidth(), rows = grid.GetHeight();
    // The byte is read again for each seed, because an earlier flood may already have reached this
    // border cell; such cells are passed over.
    auto seed = [&](int x, int y) {
        if (grid.At(x, y) == from)
            grid.FloodFill(x, y, to);
    };
    for (int x = 0; x < columns; ++x) {
        seed(x, 0);
        seed(x, rows - 1);
    }
    // Rows 0 and rows - 1 were seeded above, so a grid of one or two rows skips this loop
    // altogether.
    for (int y = 1; y < rows - 1; ++y) {
        seed(0, y);
        seed(columns - 1, y);
    }
}
}  // namespace

void cmMeshModel::Fill(float value)
{
    // Gaps are overwritten as well, so filling with NoHeight empties the grid.
    std::fill(m_heights.begin(), m_heights.end(), value);
    InvalidateHeightRange();
}

void cmMeshModel::OffsetHeights(float delta)
{
    for (float& h : m_heights)
        if (h != kNoHeight)
            h += delta;
    InvalidateHeightRange();
}

void cmMeshModel::ScaleHeights(float factor)
{
    for (float& h : m_heights)
        if (h != kNoHeight)
            h *= factor;
    InvalidateHeightRange();
}

// The comparison is strict: a height equal to level stays. Passing NoHeight as value turns the low
// cells into gaps, and the answer tells whether a cell was below level, even if value equals its
// old height.
bool cmMeshModel::ReplaceHeightsBelow(float level, float value)
{
    bool changed = false;
    for (float& h : m_heights)
        if (h != kNoHeight && h < level) {
            h = value;
            changed = true;
        }
    InvalidateHeightRange();
    return changed;
}

void cmMeshModel::SetOrigin(float x, float y, float z)
{
    m_originX = x;
    m_originY = y;
    m_originZ = z;
    // Heights are stored relative to m_originZ, so a move leaves them and the cached range as they
    // are; subclasses are told that the counts did not change.
    OnGridChanged(false);
}

void cmMeshModel::ConvertUnits(bool toMillimetres)
{
    // The model keeps no record of its unit, so a second call with the same argument scales again.
    // The inch factor is a rounded 1 / 25.4: 2 becomes 50.8 and comes back as 2 only to float
    // precision.
    const float factor = toMillimetres ? 25.4f : 0.03937008f;
    m_width *= factor;
    m_height *= factor;
    m_cellWidth *= factor;
    m_cellHeight *= factor;
    m_originX *= factor;
    m_originY *= factor;
    m_originZ *= factor;
    // The cached range scales with the heights, so it stays valid.
    if (m_minimum != kNoHeight && m_maximum != kNoHeight) {
        m_minimum *= factor;
        m_maximum *= factor;
    }
    for (float& h : m_heights)
        if (h != kNoHeight)
            h *= factor;
    OnGridChanged(false);
}

bool cmMeshModel::Combine(const cmMeshModel* other, int mode)
{
    // Cells are paired by index alone. Only the counts are compared, so origin x, origin y and
    // cell sizes may differ without affecting the result.
    if (!other || !HasSameGrid(*other) || m_heights.size() != other->m_heights.size())
        return false;
    for (size_t k = 0; k < m_heights.size(); ++k) {
        const bool hasA = m_heights[k] != kNoHeight, hasB = other->m_heights[k] != kNoHeight;
        // Both heights are raised by their own origin z before they meet. A height of 2 over
        // origin 1 gives 3, and 5 over origin -1 gives 4; merge high picks 4, which is stored as 3
        // in this model.
        const float a = hasA ? m_heights[k] + m_originZ : kNoHeight;
        const float b = hasB ? other->m_heights[k] + other->m_originZ : kNoHeight;
        float result = a;
        switch (mode) {
        case 0:
            result = hasA && hasB ? a + b : (hasB ? b : a);
            break;
        case 1:
            // Where only the other model has a height, it is subtracted from zero, so the cell
            // becomes -b.
            result = hasA && hasB ? a - b : (hasB ? -b : a);
            break;
        case 2:
            // A gap here takes the other model's height whatever its value; a gap there leaves
            // this cell alone.
            if (hasB && (!hasA || b > a))
                result = b;
            break;
        case 3:
            if (hasB && (!hasA || b < a))
                result = b;
            break;
        case 4:
            // Multiplying needs both heights; otherwise the cell keeps what it had, gap or height.
            if (hasA && hasB)
                result = a * b;
            break;
        case 5:
            // Replace copies gaps too, so a cell missing in the other model loses its height here.
            result = b;
            break;
        default:
            break;
        }
        // The result goes back to being relative to this model's origin z. A gap must skip the
        // subtraction, or it would no longer equal NoHeight.
        m_heights[k] = result != kNoHeight ? result - m_originZ : kNoHeight;
    }
    InvalidateHeightRange();
    OnGridChanged(false);
    return true;
}

std::unique_ptr<cmMeshModel> cmMeshModel::CopyCellsInto(std::unique_ptr<cmMeshModel> copy, int firstColumn,
                                                        int firstRow, int lastColumn, int lastRow) const
{
    // The target must already be exactly as large as the rectangle, which the callers have checked
    // against the grid. An empty pointer from a failed CreateNew passes straight through.
    if (!copy)
        return nullptr;
    // The origin moves by the cells left out, so the copied cells keep their place in the job:
    // origin 10, cell width 0.5 and first column 4 give 12.
    copy->m_originX = m_originX + static_cast<float>(firstColumn) * m_cellWidth;
    copy->m_originY = m_originY + static_cast<float>(firstRow) * m_cellHeight;
    copy->m_originZ = m_originZ;
    const int columns = lastColumn - firstColumn + 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const float* from = m_heights.data() + static_cast<size_t>(row) * m_columns + firstColumn;
        std::copy(from, from + columns, copy->m_heights.data() + static_cast<size_t>(row - firstRow) * columns);
    }
    copy->InvalidateHeightRange();
    return copy;
}

namespace {
bool IsCellRangeInside(const cmMeshModel& m, int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    // Both ends are inclusive, so a single cell has first equal to last; a reversed rectangle is
    // refused.
    return m.HasGrid() && firstColumn >= 0 && firstRow >= 0 && lastColumn < m.m_columns
           && lastRow < m.m_rows && lastColumn >= firstColumn && lastRow >= firstRow;
}
}  // namespace

std::unique_ptr<cmMeshModel> cmMeshModel::CopyCells(int firstColumn, int firstRow, int lastColumn, int lastRow) const
{
    if (!IsCellRangeInside(*this, firstColumn, firstRow, lastColumn, lastRow))
        return nullptr;
    const int columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
    // CreateNew is virtual, so a subclass gets a copy of its own kind. The extent is built from
    // the cell size, so the cells stay the same size: 3 columns of 0.5 give a width of 1.5.
    return CopyCellsInto(CreateNew(columns, rows, static_cast<float>(columns) * m_cellWidth,
                                   static_cast<float>(rows) * m_cellHeight),
                         firstColumn, firstRow, lastColumn, lastRow);
}

bool cmMeshModel::Crop(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    if (!IsCellRangeInside(*this, firstColumn, firstRow, lastColumn, lastRow))
        return false;
    const int columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
    // Always a plain model: only the grid moves over into this one.
    auto plain = std::make_unique<cmMeshModel>();
    // Nothing in this model has changed yet, so a failed allocation leaves it whole.
    if (!plain->Initialise(columns, rows, static_cast<float>(columns) * m_cellWidth,
                           static_cast<float>(rows) * m_cellHeight))
        return false;
    const auto copy = CopyCellsInto(std::move(plain), firstColumn, firstRow, lastColumn, lastRow);
    // The qualified call bypasses a subclass's override, so only the base fields are exchanged.
    // The old grid ends up in copy and is freed on return.
    cmMeshModel::Swap(copy.get());
    OnGridChanged(true);
    return true;
}

bool cmMeshModel::RemoveBackground(float background, float value, float tolerance)
{
    // Gaps and background are marked alike, so the flood can pass from one to the other. The
    // comparison is strict, so a tolerance of 0 marks gaps only.
    auto grid = MarkCells(*this, [&](float h) { return h == kNoHeight || std::fabs(h - background) < tolerance; });
    if (!grid)
        return false;
    // Only marked cells connected to the border turn into 2. Background enclosed by relief stays 1
    // and keeps its heights.
    FloodFromBorder(*grid, 1, 2);
    SetMarkedCells(*this, *grid, 2, value);
    InvalidateHeightRange();
    return true;
}

bool cmMeshModel::IsolateCutOutParts(float level, float value)
{
    // Gaps and cells at or below level get 0, the same mark that pieces touching the border
    // receive next; all of them end up as value.
    auto grid = MarkCells(*this, [&](float h) { return h != kNoHeight && h > level; });
    if (!grid)
        return false;
    FloodFromBorder(*grid, 1, 0);
    const auto kept = std::count(grid->GetBytes(), grid->GetBytes() + m_heights.size(), uint8_t{1});
    // The count comes before the first write to the heights, so a refusal leaves the model
    // unchanged.
    if (kept < 10)
        return false;
    // Every cell but the enclosed pieces (still marked 1) becomes value.
    SetMarkedCells(*this, *grid, 0, value);
    InvalidateHeightRange();
    return true;
}

bool cmMeshModel::IsPointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                    double py, double tolerance)
{
    // This is twice the signed area. Dividing by it makes the weights positive inside for either
    // winding and lets them sum to 1. For (0,0), (4,0), (0,4) and point (1,1) it is 16, and the
    // weights are 0.5, 0.25 and 0.25.
    const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (std::fabs(d) < 1e-10)
        return false;
    auto cross = [](double x1, double y1, double x2, double y2) { return x1 * y2 - y1 * x2; };
    double w[3] = {cross(bx - px, by - py, cx - px, cy - py) / d, cross(cx - px, cy - py, ax - px, ay - py) / d,
                   cross(ax - px, ay - py, bx - px, by - py) / d};
    if (w[0] > 0 && w[1] > 0 && w[2] > 0)
        return true;
    // On an edge (one weight 0, two positive) or at a corner (two weights 0), within the tolerance.
    int zeros = 0, positive = 0;
    for (double& weight : w) {
        // The tolerance is compared with a weight, not a distance, and a slightly negative weight
        // also counts as zero. In the same triangle, point (2,0) has weights 0.5, 0.5 and 0, so it
        // lies on an edge.
        if (std::fabs(weight) < tolerance)
            ++zeros;
        else if (weight > 0)
            ++positive;
    }
    return (zeros == 1 && positive == 2) || zeros == 2;
}

bool cmMeshModel::RasteriseTriangle(const gePoint3& p1, const gePoint3& p2, const gePoint3& p3, bool keepHigher)
{
    if (!HasGrid() || !(m_cellWidth > 0.0f) || !(m_cellHeight > 0.0f))
        return true;
    const gePoint3 origin(m_originX, m_originY, m_originZ);
    // Working relative to the origin lets x and y divide directly into cell coordinates and gives
    // z in the form the heights are stored in.
    const gePoint3 a = p1 - origin, b = p2 - origin, c = p3 - origin;
    gePlane plane(a, b, c);
    if (plane.IsUnset()) {
        gePoint3 n = gePoint3::Cross(b - a, c - a);
        if (n.Length() < 1e-99)
            return true;  // a degenerate triangle covers no cell
        n.Normalise();
        plane = gePlane(-n, a);
    }
    // The range test comes before the cast because converting an out-of-range double is undefined;
    // such values and NaN give 0. The 64-bit result leaves room for the extra cell added or
    // removed below.
    auto truncated = [](double v) { return v >= -2147483648.0 && v < 2147483648.0 ? static_cast<int64_t>(v) : 0; };
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    // One spare cell on each side covers the truncation and centres accepted by the tolerance. A
    // triangle off the grid gives an empty loop: with 20 columns, a minimum at cell 50 gives first
    // column 49 and last column 19.
    const int firstColumn = static_cast<int>(std::max<int64_t>(truncated(minX / m_cellWidth) - 1, 0));
    const int lastColumn = static_cast<int>(std::min<int64_t>(truncated(maxX / m_cellWidth) + 1, m_columns - 1));
    const int firstRow = static_cast<int>(std::max<int64_t>(truncated(minY / m_cellHeight) - 1, 0));
    const int lastRow = static_cast<int>(std::min<int64_t>(truncated(maxY / m_cellHeight) + 1, m_rows - 1));
    const double lowZ = std::min({a.z, b.z, c.z}), highZ = std::max({a.z, b.z, c.z});
    // This is one hundredth of the mean cell size: square cells of 0.2 give 0.002.
    const double tolerance = (static_cast<double>(m_cellWidth) + m_cellHeight) * 0.005;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const double x = (column + 0.5) * m_cellWidth, y = (row + 0.5) * m_cellHeight;
            if (!IsPointInTriangle(a.x, a.y, b.x, b.y, c.x, c.y, x, y, tolerance))
                continue;
            gePoint3 hit;
            if (!plane.IntersectRay(gePoint3(x, y, 0), gePoint3(0, 0, 1), hit, true))
                continue;
            // On a steep triangle, a centre accepted just outside an edge could meet the plane far
            // above or below the corners; the clamp holds it within their z range.
            const auto z = static_cast<float>(std::clamp(hit.z, lowZ, highZ));
            float& cell = m_heights[static_cast<size_t>(row) * m_columns + column];
            // A gap takes the first height that reaches it. After that the higher or the lower one
            // wins, so triangles can be drawn one after another in any order.
            if (cell == kNoHeight || (keepHigher ? z > cell : z < cell))
                cell = z;
        }
    InvalidateHeightRange();
    return true;
}

bool cmMeshModel::MakeHeightImageIndices(int firstIndex, int lastIndex, std::vector<uint8_t>& pixels)
{
    if (m_heights.empty())
        return false;
    float lo = 0.0f, hi = 0.0f;
    // The range starts at 0 when the lowest height is above it. Heights from 2 to 10 with indices
    // 1 to 255 give a scale of 25.4, so 2.5 becomes 1 + 63 = 64.
    GetHeightRange(lo, hi);
    // A level range, or a grid with gaps only, would divide by zero below.
    if (lo == hi) {
        lo = 0.0f;
        hi = 1.0f;
    }
    const double scale = static_cast<double>(lastIndex - firstIndex) / (static_cast<double>(hi) - lo);
    pixels.assign(m_heights.size(), 0);
    for (size_t k = 0; k < m_heights.size(); ++k) {
        if (m_heights[k] == kNoHeight)
            continue;
        // Gaps already hold 0, so firstIndex must be at least 1 if the lowest heights are to
        // differ from them.
        const double index = firstIndex + std::trunc((m_heights[k] - lo) * scale);
        pixels[k] = static_cast<uint8_t>(std::clamp(index, 0.0, 255.0));
    }
    return true;
}

std::array<uint32_t, 256> cmMeshModel::MakeHeightImagePalette(uint32_t colour, uint32_t backgroundColour)
{
    std::array<uint32_t, 256> palette{};
    palette[0] = backgroundColour;
    for (uint32_t index = 1; index < 256; ++index) {
        uint32_t entry = 0xFF000000u;
        for (int shift : {0, 8, 16}) {
            // Integer division and the mask both round down: a channel of 200 at index 128 gives
            // 100, kept as 96.
            const uint32_t channel = ((colour >> shift) & 0xFF) * index / 255;
            entry |= (channel & 0xF0) << shift;
        }
        palette[index] = entry;
    }
    return palette;
}

bool cmMeshModel::MakeHeightImage(utImage& image, int firstIndex, int lastIndex, uint32_t colour,
                                  uint32_t backgroundColour)
{
    // The checks and the index computation come before the first change to the picture, so a
    // refusal leaves it as it was.
    if (image.GetBpp() != 8 || image.GetWidth() != m_columns || image.GetHeight() != m_rows)
        return false;
    std::vector<uint8_t> pixels;
    if (!MakeHeightImageIndices(firstIndex, lastIndex, pixels))
        return false;
    const std::array<uint32_t, 256> palette = MakeHeightImagePalette(colour, backgroundColour);
    uint8_t bgra[256 * 4];
    for (size_t k = 0; k < 256; ++k) {
        // The palette has red in its low byte while the picture is handed blue first, so the bytes
        // are reordered here.
        bgra[4 * k] = static_cast<uint8_t>(palette[k] >> 16);
        bgra[4 * k + 1] = static_cast<uint8_t>(palette[k] >> 8);
        bgra[4 * k + 2] = static_cast<uint8_t>(palette[k]);
        bgra[4 * k + 3] = static_cast<uint8_t>(palette[k] >> 24);
    }
    image.SetPalette(bgra, 256);
    // Going through GetRow for each row avoids assuming that the picture's rows lie back to back
    // as the indices do.
    for (int row = 0; row < m_rows; ++row)
        std::copy_n(pixels.data() + static_cast<size_t>(row) * m_columns, m_columns, image.GetRow(row));
    image.SetTransparentIndex(0);
    image.SetTransparentColour(backgroundColour);
    return true;
}
