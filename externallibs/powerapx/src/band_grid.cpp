/*
 * Looks for band parts that run into each other and shrinks them until the tested pairs are apart.
 * CheckBandOverlaps gives each part a bounding octagon and enters it in every grid cell its box
 * reaches; ResolveAll then sorts the entries by cell and compares the parts sharing a cell. Pairs
 * whose octagons meet go to ResolvePartPair, which does the exact tests and the shrinking. The
 * first pair that cannot be separated ends the run with false. The grid keeps addresses of the
 * bounds, so these must stay in place while it is in use.
 */
#include "externallibs/powerapx/src/band_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "externallibs/powerapx/src/apx_curve.h"

namespace apx {

Octagon EmptyOctagon() {
    Octagon o;
    // The largest value in every slot lets the first added point replace them all.
    o.fill(DBL_MAX);
    return o;
}

void OctagonAdd(Octagon& o, Pt p) {
    // Maxima are stored negated so that one minimum serves all eight slots. Adding (1,2) and
    // (4,-1) leaves 1 in slot 0 and -4 in slot 1, an x range of 1 to 4.
    const double v[8] = {p.x, -p.x, p.y, -p.y, p.x + p.y, -(p.x + p.y), p.x - p.y, -(p.x - p.y)};
    for (int i = 0; i < 8; ++i) o[i] = std::min(o[i], v[i]);
}

void OctagonMerge(Octagon& o, const Octagon& other) {
    for (int i = 0; i < 8; ++i) o[i] = std::min(o[i], other[i]);
}

namespace {

bool IsLeftTrapezoid(const TPart& p) {
    // The type alone does not tell the side; the vertex's left slot owning this very object does.
    return (p.type == TPart::kQuad || p.type == TPart::kTriangle) && p.vertex->left.get() == &p;
}

// Adds the points whose hull covers an arc of at most a half-turn: its ends, the tangent corner,
// and the crossing with the tangent at the far end.
void AddArcBulge(PartBound& b, Pt c, Pt a, Pt e, bool ccw) {
    // t is the tangent at a with the radius as its length, so a + t is a corner of the square
    // around the circle and f is the arc's point a quarter turn on.
    Pt t = ccw ? Perp(a - c) : -Perp(a - c);
    Pt f = c + t;
    Pt lineP = a, lineD = t;
    // For an arc past a quarter turn the first quarter is closed off here and the rest starts at
    // f. On the unit circle from (1,0) to (-1,0) this adds (1,1) and (0,1), and the crossing below
    // adds (-1,1). Leaving them out would let the arc bulge out of its octagon and hide overlaps.
    if (Orientation(c, f, e) == (ccw ? 1 : -1)) {
        b.AddPoint(a + t);
        b.AddPoint(f);
        lineP = f;
        lineD = c - a;
    }
    Pt x;
    if (IntersectLines(lineP, lineD, e, Perp(e - c), &x) == 1) b.AddPoint(x);
}

struct PartPieces {
    std::vector<std::pair<Pt, Pt>> segs;
    std::vector<Arc> arcs;
};

PartPieces PiecesOf(const TPart& p) {
    PartPieces pp;
    switch (p.type) {
        case TPart::kDisc: {
            auto& d = static_cast<const TDisc&>(p);
            pp.segs = {{d.Centre(), d.a}, {d.Centre(), d.b}};
            pp.arcs = {d.AsArc()};
            break;
        }
        case TPart::kRing: {
            auto& r = static_cast<const TRing&>(p);
            pp.segs = {{r.i1, r.o1}, {r.i2, r.o2}};
            pp.arcs = {r.InnerArc(), r.OuterArc()};
            break;
        }
        case TPart::kTriangle: {
            auto& t = static_cast<const TTrapez&>(p);
            pp.segs = {{t.c1, t.c2}, {t.c2, t.f1}, {t.f1, t.c1}};
            break;
        }
        default: {
            auto& t = static_cast<const TTrapez&>(p);
            pp.segs = {{t.c1, t.c2}, {t.c2, t.f2}, {t.f2, t.f1}, {t.f1, t.c1}};
            break;
        }
    }
    return pp;
}

// One point on the outline is enough for the containment test: if two outlines do not cross, a
// part lies in the other entirely or not at all.
Pt Representative(const TPart& p) {
    if (p.type == TPart::kDisc) return static_cast<const TDisc&>(p).a;
    if (p.type == TPart::kRing) return static_cast<const TRing&>(p).i1;
    return static_cast<const TTrapez&>(p).f1;
}

bool Contains(const TPart& p, Pt x) {
    switch (p.type) {
        case TPart::kDisc: {
            auto& d = static_cast<const TDisc&>(p);
            return Len(x - d.Centre()) < d.Radius() && InArcSector(x, d.AsArc(), true);
        }
        case TPart::kRing: {
            auto& r = static_cast<const TRing&>(p);
            Pt c = r.Centre();
            double a = Len(x - c);
            // Both radii are widened by 1e-10, so points on the ring's edges count as inside,
            // unlike the strict test for discs.
            return Len(r.o1 - c) > a - 1e-10 && Len(r.i1 - c) < a + 1e-10 &&
                   InArcSector(x, c, r.i1, r.i2, r.ccw, true);
        }
        default: {
            auto& t = static_cast<const TTrapez&>(p);
            // The corners run counter-clockwise in a left trapezoid and clockwise in a right one,
            // so the outer side changes with it. Points on an edge are on neither side and count
            // as inside.
            int outside = IsLeftTrapezoid(p) ? -1 : 1;
            std::vector<Pt> poly = t.IsTriangle() ? std::vector<Pt>{t.c1, t.c2, t.f1}
                                                  : std::vector<Pt>{t.c1, t.c2, t.f2, t.f1};
            for (size_t i = 0; i < poly.size(); ++i)
                if (Orientation(poly[i], poly[(i + 1) % poly.size()], x) == outside) return false;
            return true;
        }
    }
}

bool DiscAndRing(const TPart& p, const TPart& r) {
    return (p.type == TPart::kDisc && r.type == TPart::kRing) ||
           (p.type == TPart::kRing && r.type == TPart::kDisc);
}

// Shrinks the larger of the two parts (the second on a tie); false when the pair has used up its
// shrinks or the shrunk part has become degenerate.
bool ShrinkOne(PartBound& p, PartBound& r, int& count) {
    // The count belongs to the caller and runs on through all its loops, so kMaxShrinks limits the
    // pair as a whole, not each test.
    if (++count > kMaxShrinks) return false;
    PartBound& victim = p.part->Size(2, 0) > r.part->Size(2, 0) ? p : r;
    // Marks the octagon as out of date; it is rebuilt only when Update is called, not after each
    // shrink.
    victim.dirty = true;
    return victim.part->Shrink();
}

bool IsQuad(const TPart& p) { return p.type == TPart::kQuad; }

}  // namespace

void PartBound::Attach(TPart* p) {
    part = p;
    vertex = p->vertex;
    next = NextVertex(vertex);
    // Parts with side 1 and -1 lie on opposite sides of the polyline. A trapezoid's side follows
    // from its owner, while a disc or ring takes it from the class of its vertex: kRight gives the
    // value of left trapezoids.
    if (p->type == TPart::kDisc || p->type == TPart::kRing)
        side = p->vertex->cls == ApxVertex::kRight ? 1 : -1;
    else
        side = IsLeftTrapezoid(*p) ? 1 : -1;
    dirty = true;
    Update();
}

void PartBound::Update() {
    if (!dirty) return;
    octagon = EmptyOctagon();
    switch (part->type) {
        case TPart::kDisc: {
            auto& d = static_cast<const TDisc&>(*part);
            AddPoint(d.Centre());
            AddPoint(d.a);
            AddPoint(d.b);
            AddArcBulge(*this, d.Centre(), d.a, d.b, d.ccw);
            break;
        }
        case TPart::kRing: {
            auto& r = static_cast<const TRing&>(*part);
            AddPoint(r.i1);
            AddPoint(r.i2);
            AddPoint(r.o1);
            AddPoint(r.o2);
            AddArcBulge(*this, r.Centre(), r.o1, r.o2, r.ccw);
            break;
        }
        case TPart::kTriangle: {
            auto& t = static_cast<const TTrapez&>(*part);
            AddPoint(t.c1);
            AddPoint(t.c2);
            AddPoint(t.f1);
            break;
        }
        default: {
            auto& t = static_cast<const TTrapez&>(*part);
            AddPoint(t.c1);
            AddPoint(t.c2);
            AddPoint(t.f1);
            AddPoint(t.f2);
            break;
        }
    }
    dirty = false;
}

// Compares the ranges along x, y and both diagonals; one gap proves the parts apart. Ranges that
// only touch, such as 0 to 2 and 2 to 5, still count as overlapping and are left to the exact
// tests.
bool PartBound::Overlaps(const PartBound& other) const {
    for (int axis = 0; axis < 4; ++axis) {
        double minA = octagon[2 * axis], maxA = -octagon[2 * axis + 1];
        double minB = other.octagon[2 * axis], maxB = -other.octagon[2 * axis + 1];
        if (maxA < minB || maxB < minA) return false;
    }
    return true;
}

BandGrid::BandGrid(int partCount, double meanEdge, double meanWidth, const Octagon& all) {
    x0_ = all[0];
    x1_ = -all[1];
    y0_ = all[2];
    y1_ = -all[3];
    // An octagon without points has its lower limits above its upper ones. The negated comparisons
    // catch this and NaN as well.
    if (!(x0_ <= x1_) || !(y0_ <= y1_)) {  // no parts at all
        x0_ = x1_ = y0_ = y1_ = 0.0;
    }
    double w = x1_ - x0_, h = y1_ - y0_;
    double e, f;
    if (w <= 0.0 && h <= 0.0) {
        e = f = 1.0;
    } else {
        // e and f stretch the grid to the shape of the extent and multiply to 1. For w = 400 and h
        // = 100 they are 2 and 0.5, four times as many columns as rows, so the cells come out
        // about square. The limit of 10 keeps long thin extents from getting extreme counts.
        e = h > 0.0 ? std::sqrt(w / h) : 10.0;
        if (e < 0.1) {
            e = 0.1;
            f = 10.0;
        } else if (e > 10.0) {
            e = 10.0;
            f = 0.1;
        } else {
            f = 1.0 / e;
        }
    }
    int n = std::max(partCount, 0);
    double dens = n < 3000 ? 0.008 : n < 10000 ? 0.0015 : n < 30000 ? 0.001 : n < 100000 ? 0.0008 : 0.0004;
    double denom = meanEdge + meanWidth;
    // With n = 100, w + h = 500 and a mean edge plus width of 10, m is 0.4 and root is 10.
    // Together with e = 2 and f = 0.5 that makes 8 columns and 2 rows.
    double m = denom > 0.0 ? dens * (w + h) / denom : 0.0;
    double root = std::sqrt(static_cast<double>(n));
    // Bound the cell count so that a pathological mean size cannot ask for more cells than memory.
    constexpr double kMaxSide = 4096.0;
    // The limit of 4096 per side also keeps each cell index within 24 bits, which is all that
    // SortByCell looks at. Raising it would need more sorting passes.
    double nxd = std::clamp(std::floor(e * m * root), 1.0, kMaxSide);
    double nyd = std::clamp(std::floor(f * m * root), 1.0, kMaxSide);
    nx_ = static_cast<int>(nxd);
    ny_ = static_cast<int>(nyd);
    // A flat extent would make a zero cell size; one column or row of unit size covers it.
    if (w > 0.0) {
        cw_ = w / nx_;
    } else {
        nx_ = 1;
        cw_ = 1.0;
    }
    if (h > 0.0) {
        ch_ = h / ny_;
    } else {
        ny_ = 1;
        ch_ = 1.0;
    }
}

int BandGrid::Index(double v, double origin, double size, int count, double bias) const {
    double raw = (v + bias - origin) / size;
    // The cell of raw truncated and clamped to the grid; a value that is no number gives 0.
    int i = !(raw >= 0.0) ? 0 : raw >= static_cast<double>(count - 1) ? count - 1 : static_cast<int>(raw);
    // The division can round into the wrong cell, so the result is checked against the cell's own
    // limits and moved by one where needed.
    if (i > 0 && v < i * size + origin) --i;
    if (i < count - 1 && v > (i + 1) * size + origin) ++i;
    return i;
}

BandGrid::Range BandGrid::CellRange(const Octagon& o) const {
    Range r;
    // The lower ends are nudged down and the upper ends up, so a part touching a cell border is
    // entered on both sides of it. With cells of size 10 from 0, a lower end at 10 falls in cell 0
    // and an upper end at 10 in cell 1.
    r.i0 = Index(o[0], x0_, cw_, nx_, -1e-12);
    r.i1 = Index(-o[1], x0_, cw_, nx_, 1e-12);
    r.j0 = Index(o[2], y0_, ch_, ny_, -1e-12);
    r.j1 = Index(-o[3], y0_, ch_, ny_, 1e-12);
    return r;
}

// A part reaching several cells gets an entry in each, so the same pair can come up more than
// once.
void BandGrid::Insert(PartBound& bound) {
    Range r = CellRange(bound.octagon);
    for (int i = r.i0; i <= r.i1; ++i)
        for (int j = r.j0; j <= r.j1; ++j) entries_.emplace_back(static_cast<size_t>(i) * ny_ + j, &bound);
}

std::vector<PartBound*> BandGrid::Cell(int i, int j) const {
    std::vector<PartBound*> cell;
    // The key has to be formed as in Insert. All entries are scanned, so this works before and
    // after sorting.
    size_t key = static_cast<size_t>(i) * ny_ + j;
    for (auto& e : entries_)
        if (e.first == key) cell.push_back(e.second);
    return cell;
}

// A stable sort of the entries by cell, in two counting passes of 12 bits each (a cell index has
// at most 24): each cell's parts stay in the order they were inserted.
void BandGrid::SortByCell() {
    constexpr int kBits = 12;
    constexpr size_t kBuckets = size_t{1} << kBits;
    std::pmr::vector<std::pair<size_t, PartBound*>> sorted(entries_.size(), BufferResource());
    std::pmr::vector<size_t> start(kBuckets + 1, BufferResource());
    for (int shift = 0; shift < 2 * kBits; shift += kBits) {
        std::fill(start.begin(), start.end(), 0);
        // Counting one slot too high makes the running sum below yield each bucket's first
        // position. Digits 0, 2, 0 give the starts 0, 2, 2 for buckets 0, 1 and 2.
        for (const auto& e : entries_) ++start[((e.first >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
        // Each placement advances its bucket's start, which keeps equal digits in order. The
        // second pass depends on this to preserve the order made by the first.
        for (const auto& e : entries_) sorted[start[(e.first >> shift) & (kBuckets - 1)]++] = e;
        entries_.swap(sorted);
    }
}

bool BandGrid::ResolveAll(bool singleClosedCurve) {
    SortByCell();
    std::vector<PartBound*> cell;
    for (size_t i = 0; i < entries_.size();) {
        size_t j = i;
        cell.clear();
        // Sorting has put a cell's entries side by side, so one run of equal keys is one whole
        // cell.
        for (; j < entries_.size() && entries_[j].first == entries_[i].first; ++j) cell.push_back(entries_[j].second);
        if (!ResolveCell(cell, !singleClosedCurve)) return false;
        i = j;
    }
    return true;
}

bool BandGrid::ResolveCell(std::vector<PartBound*>& cell, bool allSides) {
    for (size_t i = 0; i < cell.size(); ++i) {
        for (size_t j = i + 1; j < cell.size(); ++j) {
            PartBound& a = *cell[i];
            PartBound& b = *cell[j];
            // For a single closed curve, parts on opposite sides are not compared.
            if (!allSides && a.side != b.side) continue;
            // Neighbours are left alone whether or not they meet.
            if (AreNeighbours(a, b) || !a.Overlaps(b)) continue;
            if (!ResolvePartPair(a, b)) return false;
            // Later pairs, in this cell and the following ones, have to see the reduced octagons;
            // for a part that was not shrunk the call returns at once.
            a.Update();
            b.Update();
        }
    }
    return true;
}

bool PartContainsOther(const TPart& p, const TPart& r) {
    if (DiscAndRing(p, r)) return false;
    // Tested both ways, since either part may be the one inside. Disc and ring pairs are excluded
    // here and in PartsCross, so ResolvePartPair leaves them unchanged.
    return Contains(p, Representative(r)) || Contains(r, Representative(p));
}

bool PartsCross(const TPart& p, const TPart& r) {
    if (DiscAndRing(p, r)) return false;
    PartPieces a = PiecesOf(p), b = PiecesOf(r);
    for (auto& s : a.segs)
        for (auto& t : b.segs)
            if (SegmentsIntersect(s.first, s.second, t.first, t.second)) return true;
    for (auto& s : a.segs)
        for (auto& arc : b.arcs)
            if (SegmentCrossesArc(s.first, s.second, arc)) return true;
    for (auto& s : b.segs)
        for (auto& arc : a.arcs)
            if (SegmentCrossesArc(s.first, s.second, arc)) return true;
    for (auto& x : a.arcs)
        for (auto& y : b.arcs)
            if (ArcsIntersect(x, y)) return true;
    return false;
}

bool ResolvePartPair(PartBound& pb, PartBound& rb) {
    if (AreNeighbours(pb, rb)) return true;
    ApxVertex* v1 = pb.vertex;
    ApxVertex* v2 = rb.vertex;
    ApxVertex* n1 = pb.next;
    ApxVertex* n2 = rb.next;
    int count = 0;
    ApxVertex* nn1 = n1 ? NextVertex(n1) : nullptr;
    ApxVertex* nn2 = n2 ? NextVertex(n2) : nullptr;
    // Two quadrilaterals with just one edge between them are handled apart. On opposite sides they
    // are accepted as they are.
    if ((nn1 == v2 || nn2 == v1) && IsQuad(*pb.part) && IsQuad(*rb.part)) {
        bool pLeft = IsLeftTrapezoid(*pb.part), rLeft = IsLeftTrapezoid(*rb.part);
        if (pLeft != rLeft) return true;
        PartBound* early = &pb;
        PartBound* late = &rb;
        // Puts the part that comes first along the curve into early, whichever order the caller
        // used.
        if (nn1 != v2) std::swap(early, late);
        ApxVertex* m = NextVertex(early->part->vertex);
        ApxVertex* vl = late->part->vertex;
        // s stays 0 unless both vertices between the parts have the class of the parts' own side;
        // the pair then falls through to the general tests.
        int s = 0;
        if (pLeft && m->cls == ApxVertex::kLeft && vl->cls == ApxVertex::kLeft) s = -1;
        if (!pLeft && m->cls == ApxVertex::kRight && vl->cls == ApxVertex::kRight) s = 1;
        if (s != 0) {
            auto* p = static_cast<TTrapez*>(early->part);
            auto* r = static_cast<TTrapez*>(late->part);
            // Shrinking goes on while p->f1 is on side s of r's line f1 to f2 and r->f2 is on side
            // s of p's line. It stops as soon as either condition fails.
            while (Orientation(r->f1, r->f2, p->f1) == s && Orientation(p->f1, p->f2, r->f2) == s)
                if (!ShrinkOne(*early, *late, count)) return false;
            return true;
        }
    }
    // Both tests are needed: nested outlines do not cross, and crossing outlines need not contain
    // each other's sample point. Any shrinks used here leave fewer for the crossing loop.
    while (PartContainsOther(*pb.part, *rb.part))
        if (!ShrinkOne(pb, rb, count)) return false;
    while (PartsCross(*pb.part, *rb.part))
        if (!ShrinkOne(pb, rb, count)) return false;
    return true;
}

}  // namespace apx

namespace apx {

bool CheckBandOverlaps(const std::vector<ApxCurve*>& curves) {
    std::pmr::vector<PartBound> bounds(BufferResource());
    // At most three parts a vertex: reserved at once rather than copied up as the list grows.
    size_t most = 0;
    for (ApxCurve* c : curves) most += 3 * static_cast<size_t>(c->Count());
    bounds.reserve(most);
    Octagon all = EmptyOctagon();
    double edgeSum = 0.0, widthSum = 0.0;
    int vertices = 0;
    for (ApxCurve* c : curves) {
        for (ApxVertex* v = c->First(); v; v = NextVertex(v)) {
            for (TPart* p : {v->part.get(), static_cast<TPart*>(v->left.get()),
                             static_cast<TPart*>(v->right.get())}) {
                if (!p) continue;
                bounds.emplace_back();
                bounds.back().Attach(p);
                // The merged octagon becomes the extent of the grid, so it has to cover all parts
                // before the grid is made.
                OctagonMerge(all, bounds.back().octagon);
            }
            if (NextVertex(v) == c->First()) break;
        }
        double width = c->m_dl - c->m_dr;
        // If the band lies on both sides of the polyline, a part covers just one of them, so half
        // the width is typical: 3 and -1 give 2. A one-sided band from 2 to 5 keeps its full 3.
        if (c->m_dl >= 0.0 && c->m_dr <= 0.0) width /= 2.0;
        // Weighting by vertex count lets long curves shape the mean in proportion to the parts
        // they bring.
        widthSum += width * c->Count();
        edgeSum += c->meanEdge * c->Count();
        vertices += c->Count();
    }
    if (bounds.empty()) return true;
    double meanEdge = vertices ? edgeSum / vertices : 0.0;
    double meanWidth = vertices ? widthSum / vertices : 0.0;
    BandGrid grid(vertices, meanEdge, meanWidth, all);
    grid.Reserve(2 * bounds.size());
    // Insertion waits until the list of bounds is complete, because the grid stores the address of
    // each.
    for (auto& b : bounds) grid.Insert(b);
    bool single = curves.size() == 1 && curves[0]->IsClosed();
    return grid.ResolveAll(single);
}

}  // namespace apx
