/*
 * Covers a curve's band nodes with a chain of elements, each reaching as far along the nodes as
 * the chosen search strategy finds. Greedy drives the work: it picks a start and an end node, sets
 * lookahead_, and asks FitBetween for an element. FitBetween tries shapes in turn through the
 * virtual Make and returns the first that passes the end, boundary and, if asked, polyline tests.
 * Those tests save work with bounding boxes over runs of kBlock pieces or edges, made once and
 * kept for the life of the approximator. Set lookahead_ before a fit, since the gate test may read
 * it.
 */
#include "externallibs/powerapx/src/approximator.h"

#include <algorithm>
#include <optional>

#include "externallibs/powerapx/src/apx_biarc.h"
#include "externallibs/powerapx/src/apx_biell.h"
#include "externallibs/powerapx/src/apx_ell.h"
#include "externallibs/powerapx/src/apx_seg.h"
#include "externallibs/powerapx/src/apx_spline.h"

namespace apx {

namespace {
// Binds the shared search to one element class. The base sees T only through Make and
// IsSegmentKind, so a new kind needs a branch in Make only if its constructor takes more than the
// two nodes and the shape.
template <class T>
class Approximator : public ApproximatorBase {
public:
    Approximator(ApxCurve& curve, int candidates)
        : ApproximatorBase(curve, candidates, std::is_same_v<T, ApxSeg>) {}

protected:
    std::unique_ptr<ApxElem> Make(const BandNode& s, const BandNode& e, double x) override {
        if constexpr (std::is_same_v<T, ApxSpline>) {
            return std::make_unique<ApxSpline>(s, e, x, flatness_);
        } else if constexpr (std::is_same_v<T, ApxBiarc>) {
            // The candidates between two nodes share what comes from the nodes alone.
            if (!ends_ || !ends_->Fits(s, e)) ends_.emplace(s, e);
            return std::make_unique<ApxBiarc>(s, e, *ends_, x);
        } else {
            return std::make_unique<T>(s, e, x);
        }
    }
    bool IsSegmentKind() const override { return std::is_same_v<T, ApxSeg>; }

private:
    // Kept across Make calls and replaced as soon as Fits rejects the node pair, so a run of
    // candidates over the same two nodes computes it once.
    std::optional<BiarcEnds> ends_;
};

// Wraps a straight barrier as a kind 1 piece, so that the ordinary Crosses test of an element
// serves for gates as well as for real boundary pieces.
BoundaryPiece Gate(Pt a, Pt b) {
    BoundaryPiece g;
    g.kind = 1;
    g.start = a;
    g.end = b;
    return g;
}

bool FirstIsPoint(const Boundary& b) { return !b.empty() && b.front().kind == 4; }
}  // namespace

std::unique_ptr<ApproximatorBase> MakeApproximator(ApxCurve& curve, int kind, int candidates) {
    switch (kind) {
        case ApxElem::kSeg: return std::make_unique<Approximator<ApxSeg>>(curve, candidates);
        case ApxElem::kBiarc: return std::make_unique<Approximator<ApxBiarc>>(curve, candidates);
        case ApxElem::kEll: return std::make_unique<Approximator<ApxEll>>(curve, candidates);
        case ApxElem::kSpline: return std::make_unique<Approximator<ApxSpline>>(curve, candidates);
        case ApxElem::kBiEll: return std::make_unique<Approximator<ApxBiEll>>(curve, candidates);
        default: return nullptr;
    }
}

// The curve is held by reference and must outlive the approximator, while the margin is copied
// here, so a later change to it is not seen.
ApproximatorBase::ApproximatorBase(ApxCurve& curve, int candidates, bool oneCandidate)
    : curve_(curve), flatness_(curve.margin) {
    candidates_ = std::max(candidates, 1);
    // The count must be odd: one straight-through candidate with shape 0 plus pairs of opposite
    // sign. A request for 4 becomes 5, and 0 or less becomes 1.
    if (candidates_ % 2 == 0) ++candidates_;
    if (oneCandidate) candidates_ = 1;
}

// Shapes alternate in sign and grow in size, so the mildest is tried first. With 5 candidates, c =
// 0 to 4 gives 0, 0.5, -0.5, 1, -1. A single candidate returns early because n - 1 would be a zero
// divisor.
double ApproximatorBase::CandidateShape(int c) const {
    int n = candidates_;
    if (n == 1) return 0.0;
    return c % 2 == 1 ? static_cast<double>(c + 1) / (n - 1) : -static_cast<double>(c) / (n - 1);
}

// Returns the first candidate that passes, not the best of them, so the order of CandidateShape
// decides the result. A null result means that no shape fits between these nodes; Greedy takes it
// as the signal to stop reaching further.
std::unique_ptr<ApxElem> ApproximatorBase::FitBetween(const BandNode& start, const BandNode& end,
                                                       bool twoSided, bool relaxed) {
    const Boundary& lb = curve_.leftBoundary;
    const Boundary& rb = curve_.rightBoundary;
    bool guided = curve_.voronoi && curve_.hasSideEnds;
    for (int c = 0; c < candidates_; ++c) {
        std::unique_ptr<ApxElem> e = Make(start, end, CandidateShape(c));
        if (twoSided) e->SetOffsets(-curve_.m_dr, -curve_.m_dl);
        // Only the start node's missing sides matter here; a point boundary or side-end guidance
        // below relaxes the ends whatever the caller asked for.
        bool relaxedEnds = relaxed && (!start.left || !start.right);
        // CrossesNearbyBoundary skips a boundary that begins with a point, so for segments this
        // side test is what keeps the point on the left; the mirrored test below does so for the
        // right.
        if (FirstIsPoint(lb)) {
            relaxedEnds = true;
            if (IsSegmentKind() && Orientation(start.pos, end.pos, lb.front().start) != 1) continue;
        }
        if (FirstIsPoint(rb)) {
            relaxedEnds = true;
            if (IsSegmentKind() && Orientation(start.pos, end.pos, rb.front().start) != -1) continue;
        }
        if (guided) {
            if (IsSegmentKind()) {
                if (lb.empty() && Orientation(start.pos, end.pos, curve_.leftSideEnd) != 1) continue;
                if (rb.empty() && Orientation(start.pos, end.pos, curve_.rightSideEnd) != -1) continue;
            }
            relaxedEnds = true;
        }
        // IsValid comes first so that the crossing and cover tests, which may walk many pieces,
        // run only on elements with acceptable ends.
        if (!e->IsValid(relaxedEnds)) continue;
        if (CrossesBandEnds(*e, start, end, true)) continue;
        if (twoSided && !CoversPolyline(*e, start, end)) continue;
        return e;
    }
    return nullptr;
}

// Tests the gates first and then both boundaries near the two nodes. A true result rejects the
// element. Without withGates only the boundaries count, and lookahead_ is not read.
bool ApproximatorBase::CrossesBandEnds(ApxElem& elem, const BandNode& start, const BandNode& end,
                                       bool withGates) {
    const Boundary& lb = curve_.leftBoundary;
    const Boundary& rb = curve_.rightBoundary;
    if (withGates) {
        if (curve_.voronoi && curve_.hasSideEnds) {
            // The gates start halfway between the end node and the node after it: for an end at
            // (0, 0) and a lookahead at (4, 0), at (2, 0). One gate runs to each side and bars the
            // element from passing beyond that line.
            Pt gate = 0.5 * (end.pos + lookahead_);
            Pt d = lookahead_ - end.pos;
            for (int side = 0; side < 2; ++side) {
                const Boundary& b = side == 0 ? lb : rb;
                Pt target;
                if (b.empty()) {
                    target = side == 0 ? curve_.leftSideEnd : curve_.rightSideEnd;
                } else {
                    const BoundaryPiece* p = side == 0 ? end.left : end.right;
                    if (!p) p = &b.back();
                    // Takes the end of the piece that lies further along the direction of travel.
                    // With d = (1, 0) and a piece from (2, 1) to (5, 1), the dot products are 2
                    // and 5, so the gate goes to (5, 1).
                    target = Dot(p->start, d) > Dot(p->end, d) ? p->start : p->end;
                }
                if (elem.Crosses(Gate(gate, target))) return true;
            }
        } else {
            // Yields a corner only for a node whose vertex is classed left or right and has a part
            // on that side; otherwise there is no gate at that node.
            auto innerCorner = [](const BandNode& n, Pt* k) {
                const ApxVertex* v = n.vertex;
                if (!v) return false;
                const TTrapez* t = v->cls == ApxVertex::kLeft ? v->left.get()
                                   : v->cls == ApxVertex::kRight ? v->right.get() : nullptr;
                if (!t) return false;
                *k = t->f1;
                return true;
            };
            // The gate starts 1% of the way from the node to the corner, so that an element
            // touching the node itself is not counted as crossing. For a node at (0, 0) and a
            // corner at (0, 10) it runs from (0, 0.1) to (0, 10).
            Pt k;
            if (!FirstIsPoint(lb) && innerCorner(start, &k) &&
                elem.Crosses(Gate(start.pos + 0.01 * (k - start.pos), k)))
                return true;
            if (!FirstIsPoint(rb) && innerCorner(end, &k) &&
                elem.Crosses(Gate(end.pos + 0.01 * (k - end.pos), k)))
                return true;
        }
    }
    return CrossesNearbyBoundary(elem, lb, start.left, end.left) ||
           CrossesNearbyBoundary(elem, rb, start.right, end.right);
}

namespace {
// A rectangle around every point of the pieces, lined up with the run's chord and widened by far
// more than the rounding of the crossing points the exact tests compute.
Box RunBox(const Boundary& b, size_t first, size_t last) {
    Box box;
    box.a = b[first].start;
    box.u = Unit(b[last - 1].end - box.a);
    // A run that ends where it began has no chord direction, so the x axis stands in; without it
    // every projection would be zero and the box would have no extent.
    if (Len2(box.u) == 0.0) box.u = {1.0, 0.0};
    // Coordinates are relative to box.a, so starting all four limits at zero keeps that point
    // inside, and add can only widen the box.
    box.s0 = box.s1 = box.t0 = box.t1 = 0.0;
    auto add = [&](Pt p, double grow) {
        const Pt d = p - box.a;
        const double s = Dot(d, box.u), t = Cross(box.u, d);
        box.s0 = std::min(box.s0, s - grow);
        box.s1 = std::max(box.s1, s + grow);
        box.t0 = std::min(box.t0, t - grow);
        box.t1 = std::max(box.t1, t + grow);
    };
    constexpr double kGrow = 1e-12;
    for (size_t i = first; i < last; ++i) {
        const BoundaryPiece& p = b[i];
        add(p.start, kGrow);
        add(p.end, kGrow);
        for (Pt q : p.inner) add(q, kGrow);
        if (p.kind == 2) {
            // The arc's ends and the points of its circle in the rectangle's four directions
            // that lie in its sector, widened by the slack of the sector test (its orientations
            // count a product within 1e-12 as zero, a noticeable angle on a small circle).
            const Arc arc = p.AsArc();
            const double r = Len(p.start - p.centre);
            // The slack grows relative to the radius as the arc shrinks. At r = 1 the first term
            // is 8e-12; at r = 1e-6 the quotient is 4, capped at 1, giving 2e-6, the full
            // diameter. The floor of 1e-300 avoids dividing by zero.
            const double slack = 2.0 * r * std::min(1.0, 4e-12 / std::max(r * r, 1e-300)) + r * 1e-9 + kGrow;
            add(p.start, slack);
            add(p.end, slack);
            const Pt v = Perp(box.u);
            for (Pt d : {box.u, -box.u, v, -v}) {
                const Pt x = p.centre + r * d;
                if (InArcSector(x, arc)) add(x, slack);
            }
        }
    }
    return box;
}

// A rectangle around points, lined up with the chord from the first to the last.
Box PointsBox(const std::pmr::vector<ApxVertex*>& v, size_t first, size_t last) {
    Box box;
    box.a = v[first]->Pos();
    box.u = Unit(v[last]->Pos() - box.a);
    if (Len2(box.u) == 0.0) box.u = {1.0, 0.0};
    box.s0 = box.s1 = box.t0 = box.t1 = 0.0;
    constexpr double kGrow = 1e-12;
    // Here last is included, unlike in RunBox, because a run of edges needs the vertex that closes
    // its final edge.
    for (size_t i = first; i <= last; ++i) {
        const Pt d = v[i]->Pos() - box.a;
        const double s = Dot(d, box.u), t = Cross(box.u, d);
        box.s0 = std::min(box.s0, s - kGrow);
        box.s1 = std::max(box.s1, s + kGrow);
        box.t0 = std::min(box.t0, t - kGrow);
        box.t1 = std::max(box.t1, t + kGrow);
    }
    return box;
}

void BlockBoxes(const Boundary& b, int block, std::pmr::vector<Box>& boxes) {
    boxes.reserve(b.size() / block + 1);
    for (size_t i = 0; i < b.size(); i += block) boxes.push_back(RunBox(b, i, std::min(b.size(), i + block)));
}
}  // namespace

const std::pmr::vector<Box>& ApproximatorBase::Blocks(const Boundary& b) {
    // The boxes are never rebuilt, so the curve's boundaries must not change after the first
    // crossing test.
    if (!blocksMade_) {
        BlockBoxes(curve_.leftBoundary, kBlock, leftBlocks_);
        BlockBoxes(curve_.rightBoundary, kBlock, rightBlocks_);
        blocksMade_ = true;
    }
    // The side is told by address, so b must be the curve's own boundary object; a copy would get
    // the right side's boxes.
    return &b == &curve_.leftBoundary ? leftBlocks_ : rightBlocks_;
}

// Tests the pieces from a little before from to a little after to, not the whole boundary. Both
// pointers must point into b or be null; null stands for the end of the list.
bool ApproximatorBase::CrossesNearbyBoundary(ApxElem& elem, const Boundary& b,
                                             const BoundaryPiece* from, const BoundaryPiece* to) {
    if (b.empty() || b.front().kind == 4) return false;
    const int n = static_cast<int>(b.size());
    // Positions 0..n-1 are pieces, n is the end of the list; the walk treats the list as a ring
    // and steps over the end position.
    auto pos = [&](const BoundaryPiece* p) { return p ? static_cast<int>(p - b.data()) : n; };
    auto fwd = [&](int p) { return p + 1 >= n ? 0 : p + 1; };
    auto back = [&](int p) { return p == 0 || p == n ? n - 1 : p - 1; };
    int s = pos(from), e = pos(to);
    // Widens the range by up to three pieces at each end, stopping before the two ends meet. With
    // 20 pieces, from = 5 and to = 9 give s = 2 and e = 12, so pieces 2 to 11 are tested.
    for (int k = 0; k < 3; ++k) {
        int ns = back(s);
        if (ns == e) break;
        s = ns;
    }
    for (int k = 0; k < 3; ++k) {
        int ne = fwd(e);
        if (ne == s) break;
        e = ne;
    }
    const std::pmr::vector<Box>& blocks = Blocks(b);
    int p = s;
    // The box of a run settles every piece of it the walk takes, whether the walk takes the
    // whole run or enters or leaves it part-way; a run is looked at each time the walk enters it.
    int steps = n + 2;  // the walk's bound, as a ring longer than the list would take
    // The walk excludes e. For s = 2, e = 12 and runs of 8 it takes 2 to 7, then 8 to 11. When e
    // is n, the wrap from the last piece to 0 never meets it, and steps ends the walk instead.
    while (p != e && steps > 0) {
        if (p == n) {
            p = 0;
            --steps;
            continue;
        }
        const int block = p / kBlock;
        // The pieces of this run the walk takes: up to the run's end, to e, or to the bound.
        const int runEnd = std::min((block + 1) * kBlock, n);
        const int stop = std::min(e > p && e < runEnd ? e : runEnd, p + steps);
        if (elem.MayCrossBox(blocks[block])) {
            for (int q = p; q < stop; ++q)
                if (elem.Crosses(b[q])) return true;
        }
        steps -= stop - p;
        p = stop >= n ? 0 : stop;
    }
    return false;
}

// Numbers the vertices in ring order, leaving out the head, which only marks the ring's end. This
// overwrites each vertex's index, which CoversPolyline then uses to find its run.
void ApproximatorBase::MakeEdgeBlocks() {
    edgeBlocksMade_ = true;
    ApxVertex* head = curve_.Head();
    for (ApxVertex* v = head->next; v != head; v = v->next) {
        v->index = static_cast<int>(vertices_.size());
        vertices_.push_back(v);
    }
    // A run of 8 edges needs 9 vertices, so neighbouring boxes share one. With 17 vertices there
    // are two boxes; with 16 there is one, and the remaining edges are tested singly.
    for (size_t k = 0; k + kBlock < vertices_.size(); k += kBlock)
        edgeBlocks_.push_back(PointsBox(vertices_, k, k + kBlock));
}

// Walks the input edges from the start node's vertex to the end node's and fails at the first edge
// the element does not cover. A start node without a vertex, or the same vertex at both ends,
// leaves nothing to test.
bool ApproximatorBase::CoversPolyline(ApxElem& elem, const BandNode& start, const BandNode& end) {
    ApxVertex* v = start.vertex;
    if (!v || v == end.vertex) return true;
    // Must come before any index is read, since the indices are assigned there.
    if (!edgeBlocksMade_) MakeEdgeBlocks();
    ApxVertex* stop = curve_.Head();
    const int endIndex = end.vertex ? end.vertex->index : -1;
    for (int guard = 0; guard <= curve_.Count(); ++guard) {
        // A whole run of edges at once when the walk takes all of it (it reaches neither the
        // end node's vertex nor the end of the ring inside the run) and the run's box settles
        // every edge in it.
        const int k = v->index;
        // A box that does not settle its run proves nothing, so the walk falls back to single
        // edges. From index 3 to 20 it tests 3 to 7 singly, may jump from 8 to 16, and then goes
        // singly again because 20 lies inside the next run.
        if (k >= 0 && k % kBlock == 0 && static_cast<size_t>(k / kBlock) < edgeBlocks_.size() &&
            guard + kBlock - 1 <= curve_.Count() && !(endIndex > k && endIndex < k + kBlock) &&
            elem.EdgesInsideBox(edgeBlocks_[k / kBlock])) {
            guard += kBlock - 1;
            v = vertices_[k + kBlock];
            if (v == end.vertex) return true;
            continue;
        }
        ApxVertex* nx = v->next;
        if (nx == stop) return true;
        if (!elem.EdgeInside(v->Pos(), nx->Pos())) return false;
        v = nx;
        if (v == end.vertex) return true;
    }
    return true;
}

std::unique_ptr<ElemList> ApproximatorBase::Run(bool twoSided) { return Greedy(twoSided, 0); }
std::unique_ptr<ElemList> ApproximatorBase::RunDoubling(bool twoSided) { return Greedy(twoSided, 1); }
std::unique_ptr<ElemList> ApproximatorBase::RunBisection(bool twoSided) { return Greedy(twoSided, 2); }

std::unique_ptr<ElemList> ApproximatorBase::Greedy(bool twoSided, int strategy) {
    nodes_.assign(curve_.m_anodes.begin(), curve_.m_anodes.end());
    // A closed curve gets its first node again at the end, so the last element can come back to
    // the start. The copy's side pieces are cleared, which makes the boundary walk end at the end
    // of the list rather than at the first pieces.
    if (curve_.IsClosed() && !nodes_.empty()) {
        BandNode copy = nodes_.front();
        copy.left = copy.right = nullptr;
        nodes_.push_back(copy);
    }
    auto list = std::make_unique<ElemList>();
    // With no nodes or a single one, last is below 1 and the result is an empty list.
    const int last = static_cast<int>(nodes_.size()) - 1;
    // Wraps past the end: with last = 10, node 10 reads node 0 and node 11 reads node 1. The guard
    // avoids a remainder by zero.
    auto look = [&](int i) { lookahead_ = nodes_[last > 0 ? i % last : 0].pos; };
    int index = 0;
    while (index < last) {
        std::unique_ptr<ApxElem> kept;
        int hi = index;
        int lo = index + 1;
        if (strategy == 0) {
            // Stepwise: each following node in turn until the first failure.
            for (; lo <= last; ++lo) {
                look(lo + 1);
                auto e = FitBetween(nodes_[index], nodes_[lo], twoSided, true);
                if (!e) break;
                kept = std::move(e);
                hi = lo;
            }
        } else {
            // Reaches 1, 2, 4, 8 nodes ahead, cut off at the last node, until a fit fails.
            // Strategy 1 then keeps the last success, even though a longer reach short of the
            // failure might also fit.
            int step = 1;
            bool failed = false;
            for (;;) {
                look(lo + 1);
                auto e = FitBetween(nodes_[index], nodes_[lo], twoSided, true);
                if (!e) {
                    failed = true;
                    break;
                }
                kept = std::move(e);
                hi = lo;
                if (lo == last) break;
                step *= 2;
                lo = std::min(index + step, last);
            }
            if (failed && strategy == 2) {
                // Here hi is the furthest success and lo a known failure, and the gap halves until
                // they are neighbours. If 4 fits and 8 fails, 6 is tried; if it fits, 7 is next,
                // and its failure leaves 6. These fits do not ask for relaxed ends.
                while (hi < lo - 1) {
                    int mid = (lo + hi) / 2;
                    look(mid + 1);
                    auto e = FitBetween(nodes_[index], nodes_[mid], twoSided, false);
                    if (e) {
                        kept = std::move(e);
                        hi = mid;
                    } else {
                        lo = mid;
                    }
                }
            }
        }
        if (kept) {
            list->push_back(std::move(kept));
            index = hi;
        } else {
            // When not even the next node can be reached, a plain segment is added without any
            // band test. This keeps the chain connected and moves index on by one, so the loop
            // always ends.
            list->push_back(std::make_unique<ApxSeg>(nodes_[index], nodes_[index + 1]));
            look(index + 2);
            ++index;
        }
    }
    nodes_.clear();
    return list;
}

}  // namespace apx
