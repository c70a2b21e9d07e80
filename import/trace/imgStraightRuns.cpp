#include "import/trace/imgStraightRuns.h"

#include <algorithm>
#include <utility>

namespace {
// Blocks hold 8 points or more; smaller steps go point by point.
constexpr int kLeafLevel = 3;
// A block whose halves' hulls would pair more often than this, or whose region has more sides,
// is never passed whole (a straight run's hulls are a few points each).
constexpr size_t kMostPairs = 256;
constexpr size_t kMostSides = 256;
// The regions' sums stay exact in 128 bits for chains up to this wide.
constexpr int64_t kWidest = int64_t{1} << 20;

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return ax * by - ay * bx;
}
}  // namespace

struct imgStraightRuns::Region {
    bool usable = false;
    // The region's sides in counter-clockwise order; corner i lies where side i meets side i + 1.
    std::vector<Line> lines;
};

// A block's points relative to its first: their extent, their hull, and the regions of the
// starts (relative to the first point too) by the side the block lies on.
struct imgStraightRuns::Shape {
    int level = 0;
    int64_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::vector<Vec> hull;
    // Halves, and the second half's first point; a leaf keeps its points instead.
    int left = -1, right = -1;
    Vec offset;
    std::vector<Vec> points;
    std::array<std::unique_ptr<Region>, 8> regions;
};

namespace {
// The two corners of a point's square (one pixel each way) that bound a ray from the start, the
// one it must pass to the left of and the one to the right, for the point at (x, y) from the start.
std::pair<int64_t, int64_t> LowCorner(int64_t x, int64_t y)
{
    return {x + ((y >= 0 && (y > 0 || x < 0)) ? 1 : -1), y + ((x <= 0 && (x < 0 || y < 0)) ? 1 : -1)};
}

std::pair<int64_t, int64_t> HighCorner(int64_t x, int64_t y)
{
    return {x + ((y <= 0 && (y < 0 || x < 0)) ? 1 : -1), y + ((x >= 0 && (x > 0 || y < 0)) ? 1 : -1)};
}

// The bounds c0 and c1 narrowed to the corners of a passed point at (x, y) from the start; a
// neighbour of the start narrows nothing.
template <class Vec>
void NarrowTo(int64_t x, int64_t y, Vec& c0, Vec& c1)
{
    if (x > 1 || x < -1 || y > 1 || y < -1) {
        const auto [lx, ly] = LowCorner(x, y);
        if (Cross(c0.x, c0.y, lx, ly) >= 0)
            c0 = {lx, ly};
        const auto [hx, hy] = HighCorner(x, y);
        if (Cross(c1.x, c1.y, hx, hy) <= 0)
            c1 = {hx, hy};
    }
}

// The eight places a block can lie from the start: the four open quadrants and the four
// half-axes. A point in each, and the direction whose open half-plane holds every bound.
constexpr int kSideX[8] = {2, -2, -2, 2, 2, -2, 0, 0};
constexpr int kSideY[8] = {2, 2, -2, -2, 0, 0, 2, -2};
constexpr int kNormalX[8] = {1, -1, -1, 1, 1, -1, 0, 0};
constexpr int kNormalY[8] = {1, 1, -1, -1, 0, 0, 1, -1};

// The place of a block from the start, when all its points lie in one and each is two pixels or
// more from the start in some axis; -1 otherwise.
int SideOf(int64_t xmin, int64_t xmax, int64_t ymin, int64_t ymax)
{
    if (xmin > 0 && ymin > 0)
        return (xmin >= 2 || ymin >= 2) ? 0 : -1;
    if (xmax < 0 && ymin > 0)
        return (xmax <= -2 || ymin >= 2) ? 1 : -1;
    if (xmax < 0 && ymax < 0)
        return (xmax <= -2 || ymax <= -2) ? 2 : -1;
    if (xmin > 0 && ymax < 0)
        return (xmin >= 2 || ymax <= -2) ? 3 : -1;
    if (ymin == 0 && ymax == 0)
        return xmin >= 2 ? 4 : (xmax <= -2 ? 5 : -1);
    if (xmin == 0 && xmax == 0)
        return ymin >= 2 ? 6 : (ymax <= -2 ? 7 : -1);
    return -1;
}

// a * x + b * y + c >= 0 for the start (x, y), as three numbers.
using Edge = std::array<int64_t, 3>;

// The sign of line h at the corner where lines l1 and l2 meet (not parallel), exactly.
int SignAt(const Edge& l1, const Edge& l2, const Edge& h)
{
    using Wide = __int128;
    const Wide det = Wide{l1[0]} * l2[1] - Wide{l2[0]} * l1[1];
    const Wide xn = Wide{l1[1]} * l2[2] - Wide{l2[1]} * l1[2];
    const Wide yn = Wide{l2[0]} * l1[2] - Wide{l1[0]} * l2[2];
    const Wide v = Wide{h[0]} * xn + Wide{h[1]} * yn + Wide{h[2]} * det;
    const int sv = v > 0 ? 1 : (v < 0 ? -1 : 0);
    return det > 0 ? sv : -sv;
}

// Cuts the convex region (its sides counter-clockwise) by h >= 0. False when what is left has no
// inside (a point, a segment or nothing): such a region is not used.
bool Cut(std::vector<Edge>& sides, const Edge& h)
{
    if (h[0] == 0 && h[1] == 0)
        return h[2] >= 0;
    const size_t k = sides.size();
    std::vector<int> sign(k);
    bool below = false, above = false;
    for (size_t i = 0; i < k; ++i) {
        sign[i] = SignAt(sides[i], sides[(i + 1) % k], h);
        below = below || sign[i] < 0;
        above = above || sign[i] > 0;
    }
    if (!below)
        return true;
    if (!above)
        return false;
    // The corners below h run together: from first to last.
    size_t first = 0;
    while (!(sign[first] < 0 && sign[(first + k - 1) % k] >= 0))
        ++first;
    size_t last = first;
    while (sign[(last + 1) % k] < 0)
        last = (last + 1) % k;
    // Side t runs from corner t - 1 to corner t: the sides first + 1 .. last lie wholly below.
    std::vector<Edge> kept;
    kept.reserve(k + 1);
    for (size_t t = (last + 1) % k;; t = (t + 1) % k) {
        kept.push_back(sides[t]);
        if (t == first)
            break;
    }
    kept.push_back(h);
    sides.swap(kept);
    return true;
}

// The line on which the start sees x and y along one direction: cross(x - start, y - start) >= 0.
Edge Facing(int64_t xx, int64_t xy, int64_t yx, int64_t yy)
{
    return {xy - yy, -(xx - yx), Cross(xx, xy, yx, yy)};
}

std::vector<std::pair<int64_t, int64_t>> Hull(std::vector<std::pair<int64_t, int64_t>> pts)
{
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3)
        return pts;
    std::vector<std::pair<int64_t, int64_t>> h(2 * pts.size());
    size_t k = 0;
    const auto turn = [](const auto& o, const auto& a, const auto& b) {
        return Cross(a.first - o.first, a.second - o.second, b.first - o.first, b.second - o.second);
    };
    for (const auto& p : pts) {
        while (k >= 2 && turn(h[k - 2], h[k - 1], p) <= 0)
            --k;
        h[k++] = p;
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(h[k - 2], h[k - 1], pts[i - 1]) <= 0)
            --k;
        h[k++] = pts[i - 1];
    }
    h.resize(k - 1);
    return h;
}
}  // namespace

imgStraightRuns::imgStraightRuns(const std::vector<int>& px, const std::vector<int>& py, int pointsFirst)
    : m_n(static_cast<int>(std::min(px.size(), py.size()))), m_pointsFirst(std::max(0, pointsFirst))
{
    if (m_n == 0)
        return;
    const int64_t x0 = *std::min_element(px.begin(), px.begin() + m_n);
    const int64_t y0 = *std::min_element(py.begin(), py.begin() + m_n);
    m_points.resize(2 * static_cast<size_t>(m_n));
    for (size_t i = 0; i < m_points.size(); ++i) {
        const size_t k = i % static_cast<size_t>(m_n);
        m_points[i] = {px[k] - x0, py[k] - y0};
        m_high.x = std::max(m_high.x, m_points[i].x);
        m_high.y = std::max(m_high.y, m_points[i].y);
    }
    m_blocks = m_high.x < kWidest && m_high.y < kWidest;
    m_side.assign(m_points.size(), 0);
    for (size_t i = m_points.size() - 1; i-- > 0;) {
        const Vec a = m_points[i], b = m_points[i + 1];
        if ((a.x == b.x) == (a.y == b.y))
            continue;  // no step, or not one along an axis
        m_side[i] = 1;
        if (i + 2 < m_points.size()) {
            const Vec c = m_points[i + 2];
            if (c.x - b.x == b.x - a.x && c.y - b.y == b.y - a.y)
                m_side[i] += m_side[i + 1];
        }
    }
    for (int level = 0; (size_t{1} << level) <= m_points.size(); ++level)
        m_levels.emplace_back(level < kLeafLevel ? 0 : m_points.size() >> level, -1);
}

imgStraightRuns::~imgStraightRuns() = default;

int imgStraightRuns::GetShape(int level, int index)
{
    int& slot = m_levels[static_cast<size_t>(level)][static_cast<size_t>(index)];
    if (slot >= 0)
        return slot;
    const Vec first = At(index << level);
    std::vector<std::pair<int64_t, int64_t>> pts;
    int* found = nullptr;
    auto shape = std::make_unique<Shape>();
    shape->level = level;
    if (level == kLeafLevel) {
        std::vector<int64_t> key;
        for (int i = index << level; i < (index + 1) << level; ++i) {
            const Vec v = At(i);
            shape->points.push_back({v.x - first.x, v.y - first.y});
            pts.emplace_back(v.x - first.x, v.y - first.y);
            key.push_back(v.x - first.x);
            key.push_back(v.y - first.y);
        }
        const auto [it, added] = m_leafShapes.emplace(std::move(key), static_cast<int>(m_shapes.size()));
        found = added ? nullptr : &it->second;
    } else {
        shape->left = GetShape(level - 1, 2 * index);
        shape->right = GetShape(level - 1, 2 * index + 1);
        const Vec second = At((2 * index + 1) << (level - 1));
        shape->offset = {second.x - first.x, second.y - first.y};
        const std::array<int64_t, 4> key = {shape->left, shape->right, shape->offset.x, shape->offset.y};
        const auto [it, added] = m_pairShapes.emplace(key, static_cast<int>(m_shapes.size()));
        found = added ? nullptr : &it->second;
        if (!found) {
            for (const Vec& v : m_shapes[static_cast<size_t>(shape->left)]->hull)
                pts.emplace_back(v.x, v.y);
            for (const Vec& v : m_shapes[static_cast<size_t>(shape->right)]->hull)
                pts.emplace_back(v.x + shape->offset.x, v.y + shape->offset.y);
        }
    }
    if (found)
        return slot = *found;
    shape->xmin = shape->ymin = kWidest * 4;
    shape->xmax = shape->ymax = -kWidest * 4;
    for (const auto& [x, y] : pts) {
        shape->xmin = std::min(shape->xmin, x);
        shape->xmax = std::max(shape->xmax, x);
        shape->ymin = std::min(shape->ymin, y);
        shape->ymax = std::max(shape->ymax, y);
    }
    for (const auto& [x, y] : Hull(std::move(pts)))
        shape->hull.push_back({x, y});
    m_work += static_cast<long>(shape->hull.size()) + (1L << kLeafLevel);
    m_shapes.push_back(std::move(shape));
    return slot = static_cast<int>(m_shapes.size()) - 1;
}

// The starts from which the block's points pass among themselves, the block lying at side from
// them: each point j before a point m bounds the ray towards m by its two corners,
// cross(low_j - start, m - start) >= 0 and cross(m - start, high_j - start) >= 0, one line each
// in the start. Between the halves only the hulls' corners count, as each sum is linear in the
// points on either side.
const imgStraightRuns::Region& imgStraightRuns::GetRegion(int shapeIndex, int side)
{
    Shape& shape = *m_shapes[static_cast<size_t>(shapeIndex)];
    if (shape.regions[static_cast<size_t>(side)])
        return *shape.regions[static_cast<size_t>(side)];
    auto region = std::make_unique<Region>();
    const auto [lowX, lowY] = LowCorner(kSideX[side], kSideY[side]);
    const auto [highX, highY] = HighCorner(kSideX[side], kSideY[side]);
    const int64_t dlx = lowX - kSideX[side], dly = lowY - kSideY[side];
    const int64_t dhx = highX - kSideX[side], dhy = highY - kSideY[side];
    // Any start lies within the chain's extent of the block's first point.
    const int64_t wx = m_high.x + 4, wy = m_high.y + 4;
    std::vector<Edge> sides = {{0, 1, wy}, {-1, 0, wx}, {0, -1, wy}, {1, 0, wx}};
    bool usable = true;
    const auto cutPair = [&](const Vec& before, const Vec& after) {
        usable = usable && Cut(sides, Facing(before.x + dlx, before.y + dly, after.x, after.y));
        usable = usable && Cut(sides, Facing(after.x, after.y, before.x + dhx, before.y + dhy));
        usable = usable && sides.size() <= kMostSides;
    };
    if (shape.level == kLeafLevel) {
        for (size_t j = 0; j < shape.points.size() && usable; ++j)
            for (size_t m = j + 1; m < shape.points.size() && usable; ++m)
                cutPair(shape.points[j], shape.points[m]);
    } else {
        const Region& left = GetRegion(shape.left, side);
        const Region& right = GetRegion(shape.right, side);
        const auto& before = m_shapes[static_cast<size_t>(shape.left)]->hull;
        const auto& after = m_shapes[static_cast<size_t>(shape.right)]->hull;
        usable = left.usable && right.usable && before.size() * after.size() <= kMostPairs;
        if (usable) {
            sides.clear();
            for (const Line& l : left.lines)
                sides.push_back(Edge{l.a, l.b, l.c});
            // The second half's region is relative to its own first point.
            const Vec r = shape.offset;
            for (const Line& l : right.lines)
                usable = usable && Cut(sides, Edge{l.a, l.b, l.c - l.a * r.x - l.b * r.y});
        }
        for (const Vec& b : before)
            for (const Vec& a : after)
                if (usable)
                    cutPair(b, {a.x + shape.offset.x, a.y + shape.offset.y});
    }
    m_work += static_cast<long>(sides.size()) << kLeafLevel;
    region->usable = usable;
    if (usable)
        for (const Edge& l : sides)
            region->lines.push_back({l[0], l[1], l[2]});
    shape.regions[static_cast<size_t>(side)] = std::move(region);
    return *shape.regions[static_cast<size_t>(side)];
}

bool imgStraightRuns::PassBlock(int level, int index, Vec origin, Vec& c0, Vec& c1)
{
    const int shapeIndex = GetShape(level, index);
    const Shape& shape = *m_shapes[static_cast<size_t>(shapeIndex)];
    const Vec first = At(index << level);
    // The start and the bounds seen from the block's first point.
    const Vec o = {origin.x - first.x, origin.y - first.y};
    const int side = SideOf(shape.xmin - o.x, shape.xmax - o.x, shape.ymin - o.y, shape.ymax - o.y);
    if (side < 0)
        return false;
    const bool bound0 = c0.x != 0 || c0.y != 0, bound1 = c1.x != 0 || c1.y != 0;
    // The bounds so far and the block's own lie in one open half-plane, where a cross product
    // orders directions as their angles do.
    if (bound0 && c0.x * kNormalX[side] + c0.y * kNormalY[side] <= 0)
        return false;
    if (bound1 && c1.x * kNormalX[side] + c1.y * kNormalY[side] <= 0)
        return false;
    m_work += static_cast<long>(shape.hull.size());
    for (const Vec& v : shape.hull) {
        const int64_t x = v.x - o.x, y = v.y - o.y;
        if ((bound0 && Cross(c0.x, c0.y, x, y) < 0) || (bound1 && Cross(c1.x, c1.y, x, y) > 0))
            return false;
    }
    const Region& region = GetRegion(shapeIndex, side);
    if (!region.usable)
        return false;
    m_work += static_cast<long>(region.lines.size());
    for (const Line& l : region.lines)
        if (l.a * o.x + l.b * o.y + l.c < 0)
            return false;
    // The bounds move to the block's furthest corners.
    for (const Vec& v : shape.hull) {
        const auto [lx, ly] = LowCorner(v.x - o.x, v.y - o.y);
        if ((c0.x == 0 && c0.y == 0) || Cross(c0.x, c0.y, lx, ly) > 0)
            c0 = {lx, ly};
        const auto [hx, hy] = HighCorner(v.x - o.x, v.y - o.y);
        if ((c1.x == 0 && c1.y == 0) || Cross(c1.x, c1.y, hx, hy) < 0)
            c1 = {hx, hy};
    }
    return true;
}

bool imgStraightRuns::PassPoint(int index, Vec origin, Vec& c0, Vec& c1) const
{
    const int64_t x = At(index).x - origin.x, y = At(index).y - origin.y;
    if (Cross(c0.x, c0.y, x, y) < 0 || Cross(c1.x, c1.y, x, y) > 0)
        return false;
    NarrowTo(x, y, c0, c1);
    return true;
}

// Passes up to steps points along the level or upright side from from (already passed): when
// the side's far end passes, every point of it does and the far end alone bounds what follows;
// otherwise the points up to the last that both bounds still let through. Answers how many passed.
int imgStraightRuns::PassSide(int from, int steps, Vec origin, Vec& c0, Vec& c1) const
{
    const Vec start = At(from), end = At(from + steps);
    const int64_t x = end.x - origin.x, y = end.y - origin.y;
    if (Cross(c0.x, c0.y, x, y) < 0 || Cross(c1.x, c1.y, x, y) > 0) {
        // a + t b >= 0 and c + t d <= 0 along the side's unit step.
        const int64_t fx = start.x - origin.x, fy = start.y - origin.y;
        const int64_t sx = (end.x - start.x) / steps, sy = (end.y - start.y) / steps;
        const int64_t a = Cross(c0.x, c0.y, fx, fy), b = Cross(c0.x, c0.y, sx, sy);
        const int64_t c = Cross(c1.x, c1.y, fx, fy), d = Cross(c1.x, c1.y, sx, sy);
        // floor(p / q) for q > 0
        const auto floorDiv = [](int64_t p, int64_t q) { return p >= 0 ? p / q : -((-p + q - 1) / q); };
        int64_t t = steps - 1;
        if (b < 0)
            t = std::min(t, floorDiv(a, -b));
        if (d > 0)
            t = std::min(t, floorDiv(-c, d));
        return static_cast<int>(std::max<int64_t>(0, t));
    }
    NarrowTo(x, y, c0, c1);
    return steps;
}

int imgStraightRuns::Reach(int from, int most)
{
    if (m_n == 0 || most <= 0)
        return 0;
    most = std::min(most, m_n - 1);
    const Vec origin = At(from);
    Vec c0, c1;
    int pos = from + 1;
    const int end = from + most;
    const int top = static_cast<int>(m_levels.size()) - 1;
    while (pos <= end) {
        // A level or upright side ahead goes in one step, unless a larger block starts here.
        const int side = std::min(m_side[static_cast<size_t>(pos) - 1], end - pos + 1);
        int block = 0;
        if (m_blocks && pos - from > m_pointsFirst && (pos & ((1 << kLeafLevel) - 1)) == 0 &&
            end - pos + 1 >= (1 << kLeafLevel)) {
            block = 1 << kLeafLevel;
            while (block < (1 << top) && (pos & (2 * block - 1)) == 0 && pos + 2 * block - 1 <= end)
                block *= 2;
        }
        if (side >= 2 && side >= block) {
            ++m_work;
            const int passed = PassSide(pos - 1, side, origin, c0, c1);
            pos += passed;
            if (passed < side)
                break;
            continue;
        }
        if (block > 0) {
            int level = kLeafLevel;
            while ((1 << level) < block)
                ++level;
            bool passed = false;
            for (; level >= kLeafLevel && !passed; --level)
                if (PassBlock(level, pos >> level, origin, c0, c1)) {
                    pos += 1 << level;
                    passed = true;
                }
            if (passed)
                continue;
        }
        ++m_work;
        if (!PassPoint(pos, origin, c0, c1))
            break;
        ++pos;
    }
    return pos - from - 1;
}
