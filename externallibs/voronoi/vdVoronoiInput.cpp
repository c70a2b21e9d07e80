/*
 * Turns the caller's points, segments and arcs into sites on an integer grid whose segments meet
 * only at shared ends. BuildSites replaces arcs by chords, chooses scale and shift, snaps
 * everything and hands it to a Cleaner, which merges points on one grid spot, merges repeated
 * pieces and cuts pieces where they cross or touch. A cut point is rounded to the grid, which
 * bends the piece slightly and can cause new crossings, so rounds repeat until one makes no cut.
 * Points are only appended while this runs, so the indices by which pieces refer to them stay
 * valid.
 */
#include "externallibs/voronoi/vdVoronoiInput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// Input is mapped into +-kHalfRange toolkit units; the bounding-box points may go further but
// never past kMaxCoord, which keeps every coordinate and difference well inside 32 bits.
constexpr double kHalfRange = 67108864.0; // 2^26
constexpr double kMaxCoord = 1073741824.0; // 2^30
// The last permitted round has to find nothing to cut; if it still cuts, BuildSites gives up and
// returns false.
constexpr int kMaxSplitRounds = 12;
// Upper limit for the chords of one arc, also taken when the tolerance is too small beside the
// radius to give an angle.
constexpr int kMaxChords = 100000;

struct IP {
    int64_t x;
    int64_t y;
};

using i128 = __int128;

// Positive when c lies left of a->b, negative when right. The integers make it exact, so 0 really
// means collinear. For a=(0,0), b=(4,0), c=(2,3) it is 4*3 - 0*2 = 12: left.
i128 Orient(const IP& a, const IP& b, const IP& c)
{
    return i128(b.x - a.x) * (c.y - a.y) - i128(b.y - a.y) * (c.x - a.x);
}

int Sign(i128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// c lies strictly inside segment a-b (collinear and between the ends).
bool StrictlyInside(const IP& a, const IP& b, const IP& c)
{
    if (Orient(a, b, c) != 0)
        return false;
    // Both dot products must be positive. On a line with a=0 and b=10, c=4 gives 40 and 60 and is
    // inside; c=10 gives d2=0 and c=12 gives d2=-20, so an end itself or a point beyond it does
    // not count.
    i128 d1 = i128(c.x - a.x) * (b.x - a.x) + i128(c.y - a.y) * (b.y - a.y);
    i128 d2 = i128(c.x - b.x) * (a.x - b.x) + i128(c.y - b.y) * (a.y - b.y);
    return d1 > 0 && d2 > 0;
}

// Distinct grid points get distinct keys only while both coordinates fit 32 bits. The step through
// uint32_t keeps the sign of a negative y out of x's half: (1,-1) becomes 0x00000001ffffffff.
uint64_t Key(int64_t x, int64_t y)
{
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}

// The order of the ends does not matter: 3,7 and 7,3 give the same key, so a piece and its reverse
// are found as one.
uint64_t PairKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint64_t(uint32_t(b));
}

// Integer keys to indices by open addressing: the cleaning looks every point and piece up once,
// and a node of its own for each of them cost more than the look-up itself.
class FlatIndex {
public:
    // The capacity stays a power of two because the look-up masks instead of dividing. Twice the
    // expected count lets that many keys in without growing: 100 expected gives 256 slots.
    explicit FlatIndex(size_t expected = 0)
    {
        size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
    }

    // The index kept under the key and false, or the given one, now kept there, and true.
    std::pair<int, bool> TryEmplace(uint64_t key, int index)
    {
        // At most half the slots are ever filled, so the probing below is sure to meet an empty
        // one and end.
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            // Nothing is ever removed, so the first empty slot on the way proves the key is
            // absent. Stored indices must not be negative, since that marks a slot as empty.
            if (slot.index < 0) {
                slot = {key, index};
                ++m_count;
                return {index, true};
            }
            if (slot.key == key)
                return {slot.index, false};
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        int index = -1; // -1: empty
    };
    // The mask keeps only the low bits, which in a raw key come from y or the larger index alone.
    // The shifts and the multiplication bring the upper half into them, so points on one row do
    // not all start at the same slot.
    static size_t Hash(uint64_t k)
    {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
    void Grow()
    {
        utLargeVector<Slot> old(2 * m_slots.size(), Slot{});
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        // The longer mask changes the home slot of a key, so every entry is placed anew. Keys are
        // distinct here, so looking for an empty slot is enough.
        for (const Slot& slot : old) {
            if (slot.index < 0)
                continue;
            size_t i = Hash(slot.key) & mask;
            while (m_slots[i].index >= 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    utLargeVector<Slot> m_slots;
    size_t m_count = 0;
};

// A stretch between two point ids. A piece of an input segment has its index in input and -1 in
// arc; a chord has it the other way round.
struct Piece {
    int p;
    int q;
    int input;
    int arc;
    vdSiteWords words;
    int turns = 1; // runs from p to q less runs from q to p
};

// What a point keeps of its origin. Both indices stay -1 for crossing points and for the far
// corners.
struct PointInfo {
    vdSiteWords words;
    int arc = -1;
    int input = -1;
};

// The working set of points and pieces. A point's id is its position in both m_pts and m_info, so
// points may be added through PointId only, which keeps the two arrays and the index in step.
class Cleaner {
public:
    // points: how many points will be looked up at first, to size the arrays once.
    Cleaner(vdKitWork& work, size_t points) : m_work(work), m_index(points)
    {
        // The four extra places are for the far corners that BuildSites adds at the end.
        m_pts.reserve(points + 4);
        m_info.reserve(points + 4);
        m_pieces.reserve(points);
    }

    // The first point on a grid spot decides its info; a later one gets the same id and its own
    // words and indices are dropped. Adding can move m_pts, so references into it do not outlast a
    // call.
    int PointId(int64_t x, int64_t y, const PointInfo& info)
    {
        const auto [id, added] = m_index.TryEmplace(Key(x, y), static_cast<int>(m_pts.size()));
        if (added) {
            m_pts.push_back({x, y});
            m_info.push_back(info);
        }
        return id;
    }

    void AddPiece(int p, int q, int input, int arc, const vdSiteWords& words)
    {
        m_pieces.push_back({p, q, input, arc, words});
    }

    // Drops zero-length pieces and merges the repeats of a piece into the first one, counting
    // how often the input runs along it each way: a piece run back as often as forth (a spike,
    // or a kink the grid folded onto its neighbour) has the same area on both sides. A piece
    // run back more often than forth is turned round, so its left side is the side the input
    // encloses.
    void DropDegenerate()
    {
        FlatIndex first(m_pieces.size());
        utLargeVector<Piece> kept;
        kept.reserve(m_pieces.size());
        for (const Piece& s : m_pieces) {
            // Ends that snapped to one grid spot share an id. Such a piece has no direction, and
            // BuildSites later divides by the length.
            if (s.p == s.q)
                continue;
            const auto [at, added] = first.TryEmplace(PairKey(s.p, s.q), static_cast<int>(kept.size()));
            if (added) {
                kept.push_back(s);
                continue;
            }
            Piece& k = kept[at];
            // Pieces 1-2, 2-1, 2-1 bring the count to 1, 0, -1, and the loop below then turns the
            // kept piece into 2-1 with turns 1. A count of 0 leaves the piece in place as a site.
            k.turns += k.p == s.p ? s.turns : -s.turns;
        }
        for (Piece& k : kept)
            if (k.turns < 0) {
                std::swap(k.p, k.q);
                k.turns = -k.turns;
            }
        m_pieces.swap(kept);
    }

    // The ids come in ascending order. When BuildSites calls this at the end, the corners are
    // among them.
    std::vector<int> Isolated() const
    {
        std::vector<char> used(m_pts.size(), 0);
        for (const Piece& s : m_pieces)
            used[s.p] = used[s.q] = 1;
        std::vector<int> out;
        for (size_t i = 0; i < m_pts.size(); ++i)
            if (!used[i])
                out.push_back(static_cast<int>(i));
        return out;
    }

    // One pass of crossing detection; answers the number of splits made, -1 when aborted.
    long SplitRound()
    {
        // Items are numbered with the pieces first and the isolated points after them; the item
        // numbers below rely on this order.
        std::vector<int> isolated = Isolated();
        const size_t nItems = m_pieces.size() + isolated.size();
        if (nItems < 2)
            return 0;

        int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
        int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
        for (const IP& p : m_pts) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const double extent = double(std::max(maxX - minX, maxY - minY)) + 1.0;
        // About as many cells as items: 10000 items give 100 by 100 cells. The cap bounds the
        // memory for very large input.
        const int g = std::clamp(static_cast<int>(std::sqrt(double(nItems))), 1, 2048);
        const double cell = extent / g + 1.0;
        auto cellOf = [&](int64_t v, int64_t lo) {
            return std::clamp(static_cast<int>(double(v - lo) / cell), 0, g - 1);
        };

        // Cells a piece passes through: column by column, the rows its y-range covers there.
        auto visitCells = [&](int item, auto&& fn) {
            if (item >= static_cast<int>(m_pieces.size())) {
                const IP& p = m_pts[isolated[item - m_pieces.size()]];
                fn(cellOf(p.x, minX) * g + cellOf(p.y, minY));
                return;
            }
            const IP& a = m_pts[m_pieces[item].p];
            const IP& b = m_pts[m_pieces[item].q];
            const int c0 = cellOf(std::min(a.x, b.x), minX), c1 = cellOf(std::max(a.x, b.x), minX);
            for (int c = c0; c <= c1; ++c) {
                double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
                // A vertical piece would divide by zero below, and a piece within one column needs
                // its whole y-range anyway.
                if (a.x != b.x && c0 != c1) {
                    const double x0 = std::max<double>(minX + c * cell, std::min(a.x, b.x));
                    const double x1 = std::min<double>(minX + (c + 1) * cell, std::max(a.x, b.x));
                    const double t0 = (x0 - a.x) / double(b.x - a.x), t1 = (x1 - a.x) / double(b.x - a.x);
                    const double y0 = a.y + t0 * double(b.y - a.y), y1 = a.y + t1 * double(b.y - a.y);
                    // The unit on either side covers rounding in the interpolation. A cell too
                    // many only costs a box test, while a missed cell could lose a crossing.
                    lo = std::min(y0, y1) - 1.0;
                    hi = std::max(y0, y1) + 1.0;
                }
                const int r0 = std::clamp(static_cast<int>((lo - minY) / cell), 0, g - 1);
                const int r1 = std::clamp(static_cast<int>((hi - minY) / cell), 0, g - 1);
                for (int r = r0; r <= r1; ++r)
                    fn(c * g + r);
            }
        };

        // Counts per cell become start positions: counts 2, 0, 3 give 0, 2, 2, 5, and cell c owns
        // items from start[c] up to start[c + 1]. Both passes must visit the same cells, or the
        // second would write outside its ranges.
        utLargeVector<int> start(size_t(g) * g + 1, 0);
        for (size_t i = 0; i < nItems; ++i)
            visitCells(static_cast<int>(i), [&](int c) { ++start[c + 1]; });
        for (size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        utLargeVector<int> items(start.back());
        utLargeVector<int> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < nItems; ++i)
            visitCells(static_cast<int>(i), [&](int c) { items[fill[c]++] = static_cast<int>(i); });

        // Each item's box: two items whose boxes do not meet can neither cross nor touch, and
        // most pairs sharing a cell are told apart by it before any orientation is worked out.
        struct Box {
            int64_t x0, y0, x1, y1;
        };
        utLargeVector<Box> boxes(nItems);
        for (size_t i = 0; i < nItems; ++i) {
            if (i >= m_pieces.size()) {
                const IP& p = m_pts[isolated[i - m_pieces.size()]];
                boxes[i] = {p.x, p.y, p.x, p.y};
                continue;
            }
            const IP& a = m_pts[m_pieces[i].p];
            const IP& b = m_pts[m_pieces[i].q];
            boxes[i] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        }

        // The cuts as found (piece, point); grouped by piece afterwards in the order found.
        utLargeVector<std::pair<int, int>> splits;
        long made = 0;
        auto split = [&](int piece, int point) {
            const Piece& s = m_pieces[piece];
            // A crossing may round onto an end of one piece, and a cut there would leave a part
            // without length. At a proper crossing the other piece is still cut, because the two
            // share no end.
            if (point != s.p && point != s.q) {
                splits.emplace_back(piece, point);
                ++made;
            }
        };
        const int nPieces = static_cast<int>(m_pieces.size());
        long steps = 0;
        for (size_t c = 0; c + 1 < start.size(); ++c) {
            for (int i = start[c]; i < start[c + 1]; ++i) {
                for (int j = i + 1; j < start[c + 1]; ++j) {
                    int u = items[i], v = items[j];
                    if (u >= nPieces && v >= nPieces)
                        continue; // two single points never cross (they are distinct)
                    const Box &bu = boxes[u], &bv = boxes[v];
                    // The comparisons are strict so that boxes which merely touch go on to the
                    // exact test; an end resting on another piece needs a cut too.
                    if (bu.x1 < bv.x0 || bv.x1 < bu.x0 || bu.y1 < bv.y0 || bv.y1 < bu.y0)
                        continue;
                    // Two points were ruled out above, so after the swap u is certainly a piece
                    // and only v can be a point.
                    if (u >= nPieces)
                        std::swap(u, v);
                    if (v >= nPieces) {
                        const int pt = isolated[v - nPieces];
                        const Piece& s = m_pieces[u];
                        if (StrictlyInside(m_pts[s.p], m_pts[s.q], m_pts[pt]))
                            split(u, pt);
                        continue;
                    }
                    TestPieces(u, v, split);
                }
            }
            // Cells are counted here, not pairs. On an abort the pieces are still unchanged, as
            // cuts have only been collected so far.
            if (++steps % 4096 == 0) {
                m_work.Step(4096);
                if (m_work.Aborted())
                    return -1;
            }
        }
        if (made == 0)
            return 0;

        utLargeVector<int> cutStart(m_pieces.size() + 1, 0);
        for (const auto& [piece, point] : splits)
            ++cutStart[piece + 1];
        for (size_t k = 1; k < cutStart.size(); ++k)
            cutStart[k] += cutStart[k - 1];
        utLargeVector<int> cuts(splits.size());
        {
            utLargeVector<int> at(cutStart.begin(), cutStart.end() - 1);
            for (const auto& [piece, point] : splits)
                cuts[at[piece]++] = point;
        }

        utLargeVector<Piece> rebuilt;
        rebuilt.reserve(m_pieces.size() + made);
        for (size_t k = 0; k < m_pieces.size(); ++k) {
            const Piece s = m_pieces[k];
            int* const cut0 = cuts.data() + cutStart[k];
            int* cut1 = cuts.data() + cutStart[k + 1];
            if (cut0 == cut1) {
                rebuilt.push_back(s);
                continue;
            }
            const IP a = m_pts[s.p], b = m_pts[s.q];
            // The projection onto the piece, left undivided since only the order matters. A
            // rounded crossing may lie slightly off the piece, so its position has to be measured
            // this way.
            auto along = [&](int id) {
                return i128(m_pts[id].x - a.x) * (b.x - a.x) + i128(m_pts[id].y - a.y) * (b.y - a.y);
            };
            std::sort(cut0, cut1, [&](int l, int r) { return along(l) < along(r); });
            // A pair that shares several cells reports its cut several times. On a piece from
            // (0,0) to (10,0), cuts at x = 7, 3, 7 sort to 3, 7, 7 and shrink to 3, 7, giving
            // three parts.
            cut1 = std::unique(cut0, cut1);
            int from = s.p;
            for (const int* c = cut0; c != cut1; ++c) {
                const int id = *c;
                // Each part runs the way the whole piece ran and keeps its turns, so left stays
                // left.
                rebuilt.push_back({from, id, s.input, s.arc, s.words, s.turns});
                from = id;
            }
            rebuilt.push_back({from, s.q, s.input, s.arc, s.words, s.turns});
        }
        m_pieces.swap(rebuilt);
        // Cutting an overlap leaves the common stretch twice: 0-10 and 5-15 on one line become
        // 0-5, 5-10, 5-10, 10-15. Merging makes the middle one piece with turns 2.
        DropDegenerate();
        return made;
    }

    // Only reports cuts through split and leaves the pieces alone, so the piece numbers stay valid
    // for the whole round.
    template <class SplitFn>
    void TestPieces(int u, int v, SplitFn& split)
    {
        const Piece& s = m_pieces[u];
        const Piece& t = m_pieces[v];
        const IP &a = m_pts[s.p], &b = m_pts[s.q], &c = m_pts[t.p], &d = m_pts[t.q];
        const int o1 = Sign(Orient(a, b, c)), o2 = Sign(Orient(a, b, d));
        const int o3 = Sign(Orient(c, d, a)), o4 = Sign(Orient(c, d, b));
        const bool shared = s.p == t.p || s.p == t.q || s.q == t.p || s.q == t.q;
        if (!shared && o1 * o2 < 0 && o3 * o4 < 0) {
            // A proper crossing: both pieces are cut at the crossing rounded to the grid.
            const long double w3 = static_cast<long double>(Orient(c, d, a));
            const long double w4 = static_cast<long double>(Orient(c, d, b));
            // w3 and w4 have opposite signs here, so the divisor is not zero and f lies between 0
            // and 1. For a=(0,0), b=(10,0), c=(4,-3), d=(4,3) they are 24 and -36, so f = 0.4 and
            // x = 4.
            const long double f = w3 / (w3 - w4);
            const int64_t x = std::llround(a.x + f * (b.x - a.x));
            const int64_t y = std::llround(a.y + f * (b.y - a.y));
            PointInfo info;
            info.words = s.words;
            // May answer a point that already exists on that spot. It can also move m_pts, after
            // which a to d are no longer valid, hence the return straight after the splits.
            const int id = PointId(x, y, info);
            split(u, id);
            split(v, id);
            return;
        }
        // Touching and overlapping: an end of one lying inside the other cuts the other there.
        if (o1 == 0 && StrictlyInside(a, b, c))
            split(u, t.p);
        // Several of these tests can hold at once: a piece lying within another cuts it at both
        // ends, and a partial overlap cuts both pieces.
        if (o2 == 0 && StrictlyInside(a, b, d))
            split(u, t.q);
        if (o3 == 0 && StrictlyInside(c, d, a))
            split(v, s.p);
        if (o4 == 0 && StrictlyInside(c, d, b))
            split(v, s.q);
    }

    vdKitWork& m_work;
    utLargeVector<IP> m_pts;
    utLargeVector<PointInfo> m_info;
    FlatIndex m_index;
    utLargeVector<Piece> m_pieces;
};

double Frac(double v) { return v - std::floor(v); }

} // namespace

// Inputs that fit the same box get the same scale and shift for the same variant, so equal
// coordinates land on equal grid points. BuildSites ignores the box when a point or chord point
// lies outside it.
void vdVoronoiInput::SetGridBox(double minX, double minY, double maxX, double maxY)
{
    m_gridBox = true;
    m_gridMinX = minX;
    m_gridMinY = minY;
    m_gridMaxX = maxX;
    m_gridMaxY = maxY;
}

// Indices handed out before are void afterwards. The grid box stays set.
void vdVoronoiInput::Clear()
{
    m_points.clear();
    m_segments.clear();
    m_arcs.clear();
}

// Points with equal coordinates are accepted and keep separate indices; they become one only when
// snapped. The -1 for a coordinate that is not finite may be passed on, as AddSegment and AddArc
// refuse it.
int vdVoronoiInput::AddPoint(double x, double y, const vdSiteWords& words)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    m_points.push_back({x, y, words});
    return PointCount() - 1;
}

int vdVoronoiInput::AddSegment(int from, int to, const vdSiteWords& words)
{
    if (from < 0 || to < 0 || from >= PointCount() || to >= PointCount())
        return -1;
    m_segments.push_back({from, to, words});
    return SegmentCount() - 1;
}

int vdVoronoiInput::AddArc(int from, int to, double cx, double cy, bool ccw, const vdSiteWords& words)
{
    if (from < 0 || to < 0 || from >= PointCount() || to >= PointCount() || !std::isfinite(cx) ||
        !std::isfinite(cy))
        return -1;
    vdKitArcSite arc;
    arc.cx = cx;
    arc.cy = cy;
    // Arcs are stored counter-clockwise. A clockwise arc from 5 to 9 is kept as start 9, end 5
    // with reversed set, and BuildSites turns its chords back. Equal ends mean a full circle.
    arc.start = ccw ? from : to;
    arc.end = ccw ? to : from;
    arc.reversed = !ccw;
    arc.r = std::hypot(m_points[arc.start].x - cx, m_points[arc.start].y - cy);
    arc.words = words;
    m_arcs.push_back(arc);
    return ArcCount() - 1;
}

// A variant above 0 changes only scale and shift, so a caller can try another one after a failure.
// No points give empty sites and true. False means the work was aborted or the cutting did not
// settle, and out may then be partly filled.
bool vdVoronoiInput::BuildSites(int variant, vdKitWork& work, vdVoronoiSites& out) const
{
    out = vdVoronoiSites{};
    if (m_points.empty())
        return true;

    // Chord points of every arc, in world units, in the arc's counter-clockwise order.
    std::vector<std::vector<vdKitXY>> chords(m_arcs.size());
    for (size_t k = 0; k < m_arcs.size(); ++k) {
        const vdKitArcSite& arc = m_arcs[k];
        const Point& s = m_points[arc.start];
        const Point& e = m_points[arc.end];
        const double rs = std::hypot(s.x - arc.cx, s.y - arc.cy);
        const double re = std::hypot(e.x - arc.cx, e.y - arc.cy);
        const double a0 = std::atan2(s.y - arc.cy, s.x - arc.cx);
        double sweep = std::atan2(e.y - arc.cy, e.x - arc.cx) - a0;
        const bool closed = arc.start == arc.end || (s.x == e.x && s.y == e.y);
        if (closed)
            sweep = 2.0 * M_PI;
        else {
            // Brings the sweep into the range above 0 up to a full turn: from 170 to -170 degrees
            // the difference is -340, which becomes 20.
            while (sweep <= 0.0)
                sweep += 2.0 * M_PI;
            while (sweep > 2.0 * M_PI)
                sweep -= 2.0 * M_PI;
        }
        const double r = std::max(rs, re);
        int n = 1;
        if (r > 0.0 && m_arcTolerance > 0.0) {
            // A chord over twice this angle strays from the arc by just the tolerance. With r = 10
            // and tolerance 0.1 the angle is about 0.1415, so a quarter circle needs 1.571 / 0.283
            // = 5.55, rounded up to 6 chords.
            const double half = std::acos(std::clamp(1.0 - m_arcTolerance / r, -1.0, 1.0));
            n = half > 0.0 ? static_cast<int>(std::ceil(sweep / (2.0 * half))) : kMaxChords;
        }
        // One or two chords round a full circle would enclose no area.
        if (closed)
            n = std::max(n, 3);
        n = std::clamp(n, 1, kMaxChords);
        for (int i = 1; i < n; ++i) {
            const double f = double(i) / n;
            // The ends may lie at slightly different distances from the centre; the radius runs
            // evenly from one to the other, so the chords meet both.
            const double rr = rs + (re - rs) * f;
            const double ang = a0 + sweep * f;
            chords[k].push_back({arc.cx + rr * std::cos(ang), arc.cy + rr * std::sin(ang)});
        }
    }

    // Scale: a power of two, so grid points convert back exactly; shift: the box centre.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    auto grow = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const Point& p : m_points)
        grow(p.x, p.y);
    for (const auto& list : chords)
        for (const vdKitXY& p : list)
            grow(p.x, p.y);
    if (m_gridBox && m_gridMinX <= minX && m_gridMinY <= minY && m_gridMaxX >= maxX && m_gridMaxY >= maxY) {
        minX = m_gridMinX;
        minY = m_gridMinY;
        maxX = m_gridMaxX;
        maxY = m_gridMaxY;
    }
    const double half = std::max(maxX - minX, maxY - minY) / 2.0;
    double scale = 1.0;
    // For half = 100 the quotient is about 671089, and rounding down to a power of two gives
    // 524288, which maps 100 to 52428800, within the range. A single point has no extent and keeps
    // scale 1.
    if (half > 0.0)
        scale = std::exp2(std::floor(std::log2(kHalfRange / half)));
    out.shiftX = (minX + maxX) / 2.0;
    out.shiftY = (minY + maxY) / 2.0;
    if (variant > 0) {
        // Variants 1 to 3 keep the scale, 4 to 7 halve it, and so on. The shifts use the reduced
        // scale, so they stay below one grid step: variant 1 moves x by 0.618 of a step and y by
        // 0.414, which changes how coordinates round.
        scale /= std::exp2(std::min(20, variant / 4));
        out.shiftX += Frac(variant * 0.6180339887498949) / scale;
        out.shiftY += Frac(variant * 0.4142135623730950) / scale;
    }
    out.scale = scale;
    auto snapX = [&](double x) { return std::llround((x - out.shiftX) * scale); };
    auto snapY = [&](double y) { return std::llround((y - out.shiftY) * scale); };

    size_t chordPoints = 0;
    for (const auto& list : chords)
        chordPoints += list.size();
    Cleaner cl(work, m_points.size() + chordPoints);
    std::vector<int> pointId(m_points.size());
    // Input points go in before the chord points, so where both fall on one spot the input's words
    // and index are kept.
    for (size_t i = 0; i < m_points.size(); ++i) {
        PointInfo info;
        info.words = m_points[i].words;
        info.input = static_cast<int>(i);
        pointId[i] = cl.PointId(snapX(m_points[i].x), snapY(m_points[i].y), info);
    }
    work.Step(static_cast<long>(m_points.size()));
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        cl.AddPiece(pointId[s.from], pointId[s.to], static_cast<int>(i), -1, s.words);
    }
    for (size_t k = 0; k < m_arcs.size(); ++k) {
        const vdKitArcSite& arc = m_arcs[k];
        // The ends reuse the ids of the input points, so the chords join exactly to segments that
        // share those points.
        std::vector<int> ids{pointId[arc.start]};
        PointInfo info;
        info.words = arc.words;
        info.arc = static_cast<int>(k);
        for (const vdKitXY& p : chords[k])
            ids.push_back(cl.PointId(snapX(p.x), snapY(p.y), info));
        ids.push_back(pointId[arc.end]);
        if (arc.reversed)
            std::reverse(ids.begin(), ids.end()); // chords run the caller's way
        for (size_t i = 0; i + 1 < ids.size(); ++i)
            cl.AddPiece(ids[i], ids[i + 1], -1, static_cast<int>(k), arc.words);
    }
    work.Step(static_cast<long>(m_segments.size() + m_arcs.size()));
    // SplitRound merges only after it has made cuts, so repeats in input without crossings have to
    // go here.
    cl.DropDegenerate();

    for (int round = 0;; ++round) {
        const long made = cl.SplitRound();
        if (made < 0)
            return false;
        if (made == 0)
            break;
        if (round + 1 >= kMaxSplitRounds)
            return false; // the grid keeps making new crossings: another snapping is needed
    }

    // Four far points around everything, so every edge near the input is finite.
    int64_t reach = 0;
    for (const IP& p : cl.m_pts)
        reach = std::max({reach, int64_t(std::llabs(p.x)), int64_t(std::llabs(p.y))});
    // The 16 keeps the corners off the input even with a factor of 0 or a single point at the
    // origin. A reach of 1000 with factor 1 gives 2032.
    const double far = std::min(kMaxCoord, (double(reach) + 16.0) * (1.0 + std::max(0.0, m_boxFactor)));
    const int64_t f = static_cast<int64_t>(far);
    const size_t firstCorner = cl.m_pts.size();
    // The corners lie beyond every point so far, so each gets a new id, from firstCorner on. No
    // piece uses them.
    for (const IP& c : {IP{-f, -f}, IP{f, -f}, IP{f, f}, IP{-f, f}})
        cl.PointId(c.x, c.y, PointInfo{});

    out.points.resize(cl.m_pts.size());
    for (size_t i = 0; i < cl.m_pts.size(); ++i) {
        vdKitPointSite& p = out.points[i];
        p.x = double(cl.m_pts[i].x);
        p.y = double(cl.m_pts[i].y);
        p.words = cl.m_info[i].words;
        p.arc = cl.m_info[i].arc;
        p.inputIndex = cl.m_info[i].input;
        p.corner = i >= firstCorner;
    }
    out.segments.reserve(cl.m_pieces.size());
    for (const Piece& s : cl.m_pieces) {
        vdKitSegmentSite seg;
        seg.start = s.p;
        seg.end = s.q;
        const double dx = out.points[s.q].x - out.points[s.p].x;
        const double dy = out.points[s.q].y - out.points[s.p].y;
        const double len = std::hypot(dx, dy);
        // The unit normal points left of start->end, so a*x + b*y + c is the signed distance,
        // positive on the left. From (0,2) to (4,2) this gives a=0, b=1, c=-2, and the point (1,5)
        // lies at 3. DropDegenerate has ensured that len is not zero.
        seg.a = -dy / len;
        seg.b = dx / len;
        seg.c = -(seg.a * out.points[s.p].x + seg.b * out.points[s.p].y);
        seg.words = s.words;
        seg.arc = s.arc;
        seg.inputIndex = s.input;
        seg.turns = s.turns;
        out.segments.push_back(seg);
    }
    out.isolated = cl.Isolated();
    return !work.Aborted();
}
