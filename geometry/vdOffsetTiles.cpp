#include "geometry/vdOffsetTiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The offset's pieces may lie as far as the reach from the contours they come from; each tile
// takes the contours within twice that of it and a border may move up to a quarter of it.
constexpr double kReachFactor = 1.01;
constexpr double kShiftShare = 0.25;

double Along(const gePoint2& p, int axis) { return axis == 0 ? p.x : p.y; }
gePoint2 OnAxis(int axis, double at, double other) { return axis == 0 ? gePoint2(at, other) : gePoint2(other, at); }

// An arc span as a circle and the angles it sweeps.
struct Circle {
    gePoint2 centre;
    double radius = 0.0;
    double start = 0.0;  // the angle of the span's start
    double sweep = 0.0;  // counter-clockwise positive
};

bool IsCurved(const vdSpan& span) { return span.IsArc() && static_cast<const vdArcSpan&>(span).GetBulge() != 0.0; }

Circle CircleOf(const vdSpan& span)
{
    const auto& arc = static_cast<const vdArcSpan&>(span);
    Circle c;
    gePoint3 centre;
    arc.GetCentre(centre);
    c.centre = centre.XY();
    const gePoint2 s = arc.GetStartXY();
    c.radius = (s - c.centre).Length();
    c.start = std::atan2(s.y - c.centre.y, s.x - c.centre.x);
    c.sweep = 4.0 * std::atan(arc.GetBulge());
    return c;
}

// Where the angle lies along the arc: 0 at its start, 1 at its end, outside [0, 1] when off it.
double ArcParameter(const Circle& c, double angle)
{
    double turn = std::fmod(angle - c.start, kTwoPi);
    if (c.sweep >= 0.0 && turn < 0.0)
        turn += kTwoPi;
    if (c.sweep < 0.0 && turn > 0.0)
        turn -= kTwoPi;
    return turn / c.sweep;
}

gePoint2 ArcPoint(const Circle& c, double t)
{
    const double a = c.start + c.sweep * t;
    return c.centre + gePoint2(std::cos(a), std::sin(a)) * c.radius;
}

// A border: the line where the coordinate of axis (0 x, 1 y) is at.
struct Border {
    int axis = 0;
    double at = 0.0;
    int id = 0;
};

// A place where a span crosses a border.
struct Cut {
    double t = 0.0;  // along the span
    gePoint2 point;
    int border = -1;
};

// The crossings of a span with a border, added to cuts. A span only touching it is not cut (the
// borders are placed away from such places).
void AddCrossings(const vdSpan& span, const Border& border, std::vector<Cut>& cuts)
{
    const int other = 1 - border.axis;
    if (IsCurved(span)) {
        const Circle c = CircleOf(span);
        const double off = border.at - Along(c.centre, border.axis);
        if (std::fabs(off) >= c.radius)
            return;
        const double h = std::sqrt(c.radius * c.radius - off * off);
        for (const double side : {-1.0, 1.0}) {
            const gePoint2 p = OnAxis(border.axis, border.at, Along(c.centre, other) + side * h);
            const double t = ArcParameter(c, std::atan2(p.y - c.centre.y, p.x - c.centre.x));
            if (t > 0.0 && t < 1.0)
                cuts.push_back({t, p, border.id});
        }
        return;
    }
    const gePoint2 s = span.GetStartXY(), e = span.GetEndXY();
    const double a = Along(s, border.axis) - border.at, b = Along(e, border.axis) - border.at;
    if ((a < 0.0) == (b < 0.0))
        return;
    const double t = a / (a - b);
    cuts.push_back({t, OnAxis(border.axis, border.at, Along(s, other) + t * (Along(e, other) - Along(s, other))),
                    border.id});
}

// The part of a span between two of its points (t0 < t1 along it, p0 and p1 on it).
vdSpan* PartOf(const vdSpan& span, double t0, const gePoint2& p0, double t1, const gePoint2& p1)
{
    if (t0 <= 0.0 && t1 >= 1.0)
        return span.Clone();
    const double z = span.GetStart().z;
    vdSpan* part = nullptr;
    if (IsCurved(span)) {
        const Circle c = CircleOf(span);
        part = new vdArcSpan(gePoint3(p0, z), gePoint3(p1, z), c.centre, c.sweep > 0.0);
    } else {
        part = new vdLineSpan(gePoint3(p0, z), gePoint3(p1, z));
    }
    part->SetKind(span.GetStoredKind());
    return part;
}

// One span made of the two parts a border cut a span into (a ending where b starts, each from its
// own tile); none when they are not parts of one line or one circle.
vdSpan* JoinParts(const vdSpan& a, const vdSpan& b, double tol)
{
    if (a.GetStoredKind() != b.GetStoredKind() || IsCurved(a) != IsCurved(b)
        || !a.GetEndXY().IsNear(b.GetStartXY(), tol))
        return nullptr;
    const gePoint3 start = a.GetStart(), end = b.GetEnd();
    vdSpan* joined = nullptr;
    if (IsCurved(a)) {
        const Circle ca = CircleOf(a), cb = CircleOf(b);
        if ((ca.sweep > 0.0) != (cb.sweep > 0.0) || !ca.centre.IsNear(cb.centre, tol)
            || std::fabs(ca.radius - cb.radius) > tol)
            return nullptr;
        joined = new vdArcSpan(start, end, ca.centre, ca.sweep > 0.0);
    } else {
        gePoint2 dir = a.GetEndXY() - a.GetStartXY();
        const double length = dir.Length();
        if (length <= 0.0)
            return nullptr;
        dir = dir * (1.0 / length);
        const gePoint2 off = b.GetEndXY() - a.GetStartXY();
        if (std::fabs(off.x * dir.y - off.y * dir.x) > tol || off.x * dir.x + off.y * dir.y <= length)
            return nullptr;
        joined = new vdLineSpan(start, end);
    }
    joined->SetKind(a.GetStoredKind());
    return joined;
}

// A tile's own area (open at the outer sides of the grid) and the borders around it.
struct TileArea {
    double x0 = -kInfinity, x1 = kInfinity, y0 = -kInfinity, y1 = kInfinity;
    std::vector<Border> borders;
    bool Holds(const gePoint2& p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
};

// An open piece of a ring inside a tile; it starts and ends on borders.
struct Piece {
    std::unique_ptr<vdContour> contour;
    int tile = 0;
    Cut first, last;
};

// What a tile keeps of one of its rings: the ring whole when it lies inside, nothing when it lies
// outside, else its pieces inside. False when the ring holds a span that cannot be cut.
bool ClipRing(vdContour* ring, const TileArea& area, int tile, std::vector<std::unique_ptr<vdContour>>& whole,
              std::vector<Piece>& pieces)
{
    const geBox2& box = ring->GetExtents();
    if (box.minX > area.x0 && box.maxX < area.x1 && box.minY > area.y0 && box.maxY < area.y1) {
        whole.emplace_back(ring);
        return true;
    }
    std::unique_ptr<vdContour> owned(ring);
    if (box.maxX <= area.x0 || box.minX >= area.x1 || box.maxY <= area.y0 || box.minY >= area.y1)
        return true;
    if (ring->IsPoint()) {
        // A lone point goes with the tile that holds it.
        if (area.Holds(ring->GetStartPoint().XY()))
            whole.push_back(std::move(owned));
        return true;
    }
    struct Part {
        std::unique_ptr<vdSpan> span;
        bool inside = false;
        Cut from, to;  // border -1: the span's own end
    };
    std::vector<Part> parts;
    std::vector<Cut> cuts;
    for (const vdSpan* span : ring->GetSpans()) {
        if (!span->IsArc() && !span->IsLine())
            return false;
        cuts.clear();
        for (const Border& border : area.borders)
            AddCrossings(*span, border, cuts);
        std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
        Cut from{0.0, span->GetStartXY(), -1};
        cuts.push_back({1.0, span->GetEndXY(), -1});
        for (const Cut& to : cuts) {
            Part part;
            part.from = from;
            part.to = to;
            part.span.reset(PartOf(*span, from.t, from.point, to.t, to.point));
            const gePoint2 middle = IsCurved(*span) ? ArcPoint(CircleOf(*span), 0.5 * (from.t + to.t))
                                                    : gePoint2::Midpoint(from.point, to.point);
            part.inside = area.Holds(middle);
            parts.push_back(std::move(part));
            from = to;
        }
    }
    const size_t n = parts.size();
    const bool closed = ring->IsClosed();
    size_t outside = n;
    for (size_t i = 0; i < n && outside == n; ++i)
        if (!parts[i].inside)
            outside = i;
    if (outside == n) {
        whole.push_back(std::move(owned));
        return true;
    }
    // Runs of parts inside: each begins and ends at a border, or at an end of an open ring (which
    // a walk that broke off leaves). A closed ring is gone through from a part outside.
    Piece* open = nullptr;
    for (size_t k = 0; k < n; ++k) {
        Part& part = closed ? parts[(outside + 1 + k) % n] : parts[k];
        if (!part.inside) {
            if (open) {
                if (part.from.border < 0)
                    return false;
                open->last = part.from;
                open = nullptr;
            }
            continue;
        }
        if (!open) {
            if (part.from.border < 0 && (closed || k > 0))
                return false;
            pieces.push_back({std::make_unique<vdContour>(ring->GetTolerance()), tile, part.from, {}});
            open = &pieces.back();
        }
        if (!open->contour->AddSpan(part.span.get()))
            return false;
        part.span.release();
    }
    if (open) {
        if (closed)
            return false;
        open->last = parts[n - 1].to;
    }
    return true;
}

// The coordinates where a span must not meet the border line of axis near at (within reach):
// its ends and, for an arc, its extremes across the border's direction.
void AddCriticalValues(const vdSpan& span, int axis, double low, double high, std::vector<double>& values)
{
    auto add = [&](double v) {
        if (v > low && v < high)
            values.push_back(v);
    };
    add(Along(span.GetStartXY(), axis));
    add(Along(span.GetEndXY(), axis));
    if (!IsCurved(span))
        return;
    const Circle c = CircleOf(span);
    const double base = axis == 0 ? 0.0 : 0.5 * std::numbers::pi;
    for (const double angle : {base, base + std::numbers::pi}) {
        const double t = ArcParameter(c, angle);
        if (t >= 0.0 && t <= 1.0)
            add(Along(c.centre, axis) + (angle == base ? c.radius : -c.radius));
    }
}

// The middle of the widest gap between the values in (low, high); NaN when it is narrower than
// least.
double WidestGapMiddle(std::vector<double>& values, double low, double high, double least)
{
    std::sort(values.begin(), values.end());
    double before = low, best = -1.0, middle = std::numeric_limits<double>::quiet_NaN();
    values.push_back(high);
    for (const double v : values) {
        if (v - before > best) {
            best = v - before;
            middle = 0.5 * (before + v);
        }
        before = v;
    }
    return best >= least ? middle : std::numeric_limits<double>::quiet_NaN();
}

struct Grid {
    int nx = 1, ny = 1;
    double x0 = 0.0, y0 = 0.0, width = 0.0, height = 0.0;  // of a tile
    int Column(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0) / width)), 0, nx - 1); }
    int Row(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0) / height)), 0, ny - 1); }
    int Count() const { return nx * ny; }
};

size_t SpanCount(const vdContourGroup& group)
{
    size_t spans = 0;
    for (const vdContour* c : group.GetContours())
        spans += static_cast<size_t>(c->GetSpanCount());
    return spans;
}

// The tiles' borders between the grid's nominal lines moved by at most shift, away from every end
// and extreme of the tiles' spans; the x borders first, the y borders also away from where spans
// cross them. Each border is placed on its own, side by side. False when no such place was found.
bool PlaceBorders(const Grid& grid, const std::vector<std::unique_ptr<vdContourGroup>>& rings, double shift,
                  double least, std::vector<double>& xs, std::vector<double>& ys, vdProgress* progress)
{
    xs.assign(static_cast<size_t>(grid.nx - 1), 0.0);
    ys.assign(static_cast<size_t>(grid.ny - 1), 0.0);
    auto placeX = [&](int i) {
        std::vector<double> values;
        const double nominal = grid.x0 + i * grid.width, low = nominal - shift, high = nominal + shift;
        for (int j = 0; j < grid.ny; ++j)
            for (const int column : {i - 1, i})
                if (const vdContourGroup* g = rings[static_cast<size_t>(j * grid.nx + column)].get())
                    for (const vdContour* c : g->GetContours())
                        if (c->GetExtents().maxX > low && c->GetExtents().minX < high)
                            for (const vdSpan* s : c->GetSpans())
                                AddCriticalValues(*s, 0, low, high, values);
        xs[static_cast<size_t>(i - 1)] = WidestGapMiddle(values, low, high, least);
    };
    auto placeY = [&](int j) {
        std::vector<double> values;
        std::vector<Cut> cuts;
        const double nominal = grid.y0 + j * grid.height, low = nominal - shift, high = nominal + shift;
        for (int i = 0; i < grid.nx; ++i)
            for (const int row : {j - 1, j})
                if (const vdContourGroup* g = rings[static_cast<size_t>(row * grid.nx + i)].get())
                    for (const vdContour* c : g->GetContours()) {
                        const geBox2& box = c->GetExtents();
                        if (box.maxY <= low || box.minY >= high)
                            continue;
                        for (const vdSpan* s : c->GetSpans()) {
                            AddCriticalValues(*s, 1, low, high, values);
                            cuts.clear();
                            for (int k = 0; k + 1 < grid.nx; ++k)
                                AddCrossings(*s, Border{0, xs[static_cast<size_t>(k)], k}, cuts);
                            for (const Cut& cut : cuts)
                                if (cut.point.y > low && cut.point.y < high)
                                    values.push_back(cut.point.y);
                        }
                    }
        ys[static_cast<size_t>(j - 1)] = WidestGapMiddle(values, low, high, least);
    };
    auto found = [](const std::vector<double>& lines) {
        return std::none_of(lines.begin(), lines.end(), [](double v) { return std::isnan(v); });
    };
    // A tile's rings are read for the borders on both its sides, and a contour makes its extents
    // when first asked: each tile's are made first, by one thread, before the borders share them.
    vdRunEach(
        rings.size(), 1,
        [&](size_t k) {
            if (const vdContourGroup* g = rings[k].get())
                for (const vdContour* c : g->GetContours())
                    c->GetExtents();
        },
        progress, false);
    // Short: not cancelled half way. Border n lies between columns (rows) n - 1 and n.
    vdRunEach(xs.size(), 1, [&](size_t k) { placeX(static_cast<int>(k) + 1); }, progress, false);
    if (!found(xs))
        return false;
    vdRunEach(ys.size(), 1, [&](size_t k) { placeY(static_cast<int>(k) + 1); }, progress, false);
    return found(ys);
}


// Appends the spans of piece to ring, the span the border cut made one again. Where the two
// parts are not of one span (the tiles' walks differed where a ring broke off) the piece is
// appended as it is; joins counts those.
bool JoinPiece(vdContour& ring, vdContour& piece, double tol, size_t& joins)
{
    std::unique_ptr<vdSpan> joined(JoinParts(*ring.GetLastSpan(), *piece.GetFirstSpan(), tol));
    if (joined) {
        ring.DeleteLastSpan();
        piece.DeleteFirstSpan();
        if (!ring.AddSpan(joined.get()))
            return false;
        joined.release();
    } else {
        if (!ring.GetEndPoint().IsNear(piece.GetStartPoint(), tol))
            return false;
        piece.GetFirstSpan()->SetStart(ring.GetEndPoint());
        ++joins;
    }
    while (!piece.IsEmpty()) {
        std::unique_ptr<vdSpan> span(piece.RemoveFirstSpan());
        if (!ring.AddSpan(span.get()))
            return false;
        span.release();
    }
    return true;
}

// Closes a ring whose last span and first span are the two parts of one span.
bool CloseRing(vdContour& ring, double tol, size_t& joins)
{
    if (ring.GetSpanCount() < 2)
        return false;
    std::unique_ptr<vdSpan> joined(JoinParts(*ring.GetLastSpan(), *ring.GetFirstSpan(), tol));
    if (!joined) {
        if (!ring.GetEndPoint().IsNear(ring.GetStartPoint(), tol))
            return false;
        ring.GetLastSpan()->SetEnd(ring.GetStartPoint());
        ring.ClearCache();
        ++joins;
        return ring.IsClosed();
    }
    ring.DeleteLastSpan();
    vdSpan* first = ring.GetFirstSpan();
    if (!ring.ReplaceSpan(first, joined.get()))
        return false;
    delete first;
    joined.release();
    return ring.IsClosed();
}

// The rings the pieces make when joined end to end across the borders; false when an end on a
// border finds no partner from the tile on the other side. Ends of open rings stay ends.
bool StitchPieces(std::vector<Piece>& pieces, double tol, vdContourGroup& result, size_t& joins, size_t& loose)
{
    // End e of piece e / 2: its first (e even) or last cut.
    auto cutOf = [&](size_t e) -> const Cut& { return e % 2 ? pieces[e / 2].last : pieces[e / 2].first; };
    std::vector<size_t> order;
    order.reserve(2 * pieces.size());
    for (size_t e = 0; e < 2 * pieces.size(); ++e)
        if (cutOf(e).border >= 0)
            order.push_back(e);
    // Along a border only the other coordinate changes: the sum orders the ends along it.
    auto along = [&](size_t e) { return cutOf(e).point.x + cutOf(e).point.y; };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return cutOf(a).border != cutOf(b).border ? cutOf(a).border < cutOf(b).border : along(a) < along(b);
    });
    constexpr size_t kFree = static_cast<size_t>(-1);
    std::vector<size_t> partner(2 * pieces.size(), kFree);
    // Ends from the tiles on either side meet within the tolerance; an end that finds none (where
    // the tiles' walks broke off differently) stays an end.
    for (size_t k = 0; k < order.size();) {
        const size_t a = order[k];
        const size_t b = k + 1 < order.size() ? order[k + 1] : a;
        if (b == a || cutOf(a).border != cutOf(b).border || pieces[a / 2].tile == pieces[b / 2].tile
            || std::fabs(along(a) - along(b)) > tol) {
            ++loose;
            ++k;
            continue;
        }
        partner[a] = b;
        partner[b] = a;
        k += 2;
    }
    std::vector<char> used(pieces.size(), 0);
    // Follows the pieces from end `from` of piece p (its other end is where the chain begins)
    // until an end of an open ring or, for a ring, back to where it began.
    auto chain = [&](size_t p, bool reversed) {
        used[p] = 1;
        std::unique_ptr<vdContour> ring = std::move(pieces[p].contour);
        if (reversed && !ring->Reverse())
            return false;
        const size_t begin = reversed ? 2 * p + 1 : 2 * p;
        size_t free = begin ^ 1;
        while (partner[free] != kFree) {
            const size_t meet = partner[free];
            const size_t q = meet / 2;
            if (meet == begin) {
                if (!CloseRing(*ring, tol, joins))
                    return false;
                break;
            }
            if (used[q])
                return false;
            used[q] = 1;
            std::unique_ptr<vdContour> piece = std::move(pieces[q].contour);
            if (meet % 2 == 1 && !piece->Reverse())
                return false;
            if (!JoinPiece(*ring, *piece, tol, joins))
                return false;
            free = meet ^ 1;
        }
        result.AddContour(ring.release());
        return true;
    };
    // Open rings from their first ends, then from their last ones, then the closed rings.
    for (size_t p = 0; p < pieces.size(); ++p)
        if (!used[p] && partner[2 * p] == kFree && !chain(p, false))
            return false;
    for (size_t p = 0; p < pieces.size(); ++p)
        if (!used[p] && partner[2 * p + 1] == kFree && !chain(p, true))
            return false;
    for (size_t p = 0; p < pieces.size(); ++p)
        if (!used[p] && !chain(p, false))
            return false;
    return true;
}
}  // namespace

bool vdWorthTiling(const vdContourGroup& group, const vdOffsetTiling& tiling)
{
    return group.GetCount() > 1 && SpanCount(group) >= tiling.minSpans;
}

vdTiledOffset vdOffsetInTiles(vdContourGroup& group, double distance, const vdOffsetTiling& tiling,
                              vdProgress* progress, std::unique_ptr<vdContourGroup>& result)
{
    result.reset();
    if (distance <= 0.0 || !vdWorthTiling(group, tiling) || tiling.spansPerTile == 0)
        return vdTiledOffset::Whole;
    std::vector<const vdContour*> contours;
    for (const vdContour* c : group.GetContours()) {
        if (c->IsEmpty() || c->IsPoint())
            continue;
        if (!c->IsClosed())
            return vdTiledOffset::Whole;
        contours.push_back(c);
    }
    if (contours.size() < 2)
        return vdTiledOffset::Whole;
    const double tol = contours.front()->GetTolerance();
    const double reach = kReachFactor * distance + 10.0 * tol;
    geBox2 box;
    for (const vdContour* c : contours)
        box.AddBox(c->GetExtents());
    // The diagram of the whole group would span its frame: the tiles snap to its grid.
    geBox2 frame = box;
    frame.Inflate(3.0 * distance);
    const double width = box.maxX - box.minX, height = box.maxY - box.minY;
    if (box.IsEmpty() || width <= 0.0 || height <= 0.0)
        return vdTiledOffset::Whole;

    // A grid of about square tiles, each much wider than the band it shares with its neighbours.
    const size_t spans = SpanCount(group);
    const double tiles = std::ceil(static_cast<double>(spans) / static_cast<double>(tiling.spansPerTile));
    const double shift = kShiftShare * reach;
    const double margin = 2.0 * reach + shift;
    Grid grid;
    grid.nx = std::max(1, static_cast<int>(std::lround(std::sqrt(tiles * width / height))));
    grid.ny = std::max(1, static_cast<int>(std::ceil(tiles / grid.nx)));
    grid.nx = std::min(grid.nx, std::max(1, static_cast<int>(width / (4.0 * margin))));
    grid.ny = std::min(grid.ny, std::max(1, static_cast<int>(height / (4.0 * margin))));
    if (grid.Count() < 2)
        return vdTiledOffset::Whole;
    grid.x0 = box.minX;
    grid.y0 = box.minY;
    grid.width = width / grid.nx;
    grid.height = height / grid.ny;

    // Each tile takes the contours whose boxes come within the margin of it.
    const int count = grid.Count();
    std::vector<std::unique_ptr<vdContourGroup>> sources(static_cast<size_t>(count));
    for (auto& s : sources)
        s = std::make_unique<vdContourGroup>(false);
    size_t taken = 0;
    for (const vdContour* c : contours) {
        const geBox2& b = c->GetExtents();
        const int i0 = grid.Column(b.minX - margin), i1 = grid.Column(b.maxX + margin);
        const int j0 = grid.Row(b.minY - margin), j1 = grid.Row(b.maxY + margin);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                sources[static_cast<size_t>(j * grid.nx + i)]->AddContour(const_cast<vdContour*>(c));
        taken += static_cast<size_t>((i1 - i0 + 1) * (j1 - j0 + 1) * c->GetSpanCount());
    }
    auto detachAll = [&] {
        for (auto& s : sources)
            s->DetachAll();
    };
    if (static_cast<double>(taken) > tiling.mostOverlap * static_cast<double>(spans)) {
        detachAll();
        return vdTiledOffset::Whole;
    }

    std::vector<std::unique_ptr<vdContourGroup>> rings(static_cast<size_t>(count));
    const int reached = vdRunRegions(
        count,
        [&](int t) {
            const size_t k = static_cast<size_t>(t);
            if (sources[k]->IsEmpty())
                return true;
            bool failed = false;
            rings[k].reset(sources[k]->CreateOuterRings(distance, true, failed, nullptr, &frame));
            return !failed;
        },
        progress);
    detachAll();
    if (reached < count)
        return vdTiledOffset::Failed;

    std::vector<double> xs, ys;
    if (!PlaceBorders(grid, rings, std::min(shift, 0.1 * std::min(grid.width, grid.height)), 0.01 * tol, xs, ys,
                      progress))
        return vdTiledOffset::Whole;

    // Each tile keeps what lies inside its borders.
    std::vector<std::vector<std::unique_ptr<vdContour>>> whole(static_cast<size_t>(count));
    std::vector<std::vector<Piece>> pieces(static_cast<size_t>(count));
    const int clipped = vdRunRegions(
        count,
        [&](int t) {
            const size_t k = static_cast<size_t>(t);
            if (!rings[k])
                return true;
            const int i = t % grid.nx, j = t / grid.nx;
            TileArea area;
            // Border n of an axis lies at lines[n]; the x borders are numbered first.
            auto bound = [&](int axis, int n, double& side) {
                const std::vector<double>& lines = axis == 0 ? xs : ys;
                side = lines[static_cast<size_t>(n)];
                area.borders.push_back({axis, side, axis == 0 ? n : grid.nx - 1 + n});
            };
            if (i > 0)
                bound(0, i - 1, area.x0);
            if (i + 1 < grid.nx)
                bound(0, i, area.x1);
            if (j > 0)
                bound(1, j - 1, area.y0);
            if (j + 1 < grid.ny)
                bound(1, j, area.y1);
            bool ok = true;
            while (!rings[k]->IsEmpty())
                ok = ClipRing(rings[k]->RemoveFirstContour(), area, t, whole[k], pieces[k]) && ok;
            rings[k].reset();
            return ok;
        },
        progress);
    if (clipped < count)
        return progress && progress->IsCancelled() ? vdTiledOffset::Failed : vdTiledOffset::Whole;

    auto joined = std::make_unique<vdContourGroup>(true);
    std::vector<Piece> all;
    for (size_t k = 0; k < whole.size(); ++k) {
        for (auto& ring : whole[k])
            joined->AddContour(ring.release());
        for (Piece& piece : pieces[k])
            all.push_back(std::move(piece));
    }
    size_t joins = 0, loose = 0;
    if (!StitchPieces(all, tol, *joined, joins, loose))
        return vdTiledOffset::Whole;
    bool unmatched = false;
    result.reset(group.FinishOuterRings(joined.release(), distance, &unmatched, progress));
    return result ? vdTiledOffset::Done : vdTiledOffset::Failed;
}
