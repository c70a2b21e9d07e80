// Band boundaries and band nodes of one curve, built from its shrunk band parts.
#include <algorithm>
#include <cmath>
#include <limits>

#include "externallibs/powerapx/src/apx_curve.h"
#include "externallibs/powerapx/src/apx_shared.h"

namespace apx {

namespace {
// Compared with squared lengths, so it stands for a distance of 1e-12.
constexpr double kTinyGap2 = 1e-24;

BoundaryPiece Segment(ApxVertex* v, Pt s, Pt e) {
    BoundaryPiece p;
    p.kind = 1;
    // The owning vertex is what SkipOwned and SkipNextArc go by later, so every piece has to carry
    // it.
    p.vertex = v;
    p.start = s;
    p.end = e;
    return p;
}

BoundaryPiece ArcPiece(ApxVertex* v, Pt s, Pt e, Pt c, bool ccw) {
    BoundaryPiece p;
    p.kind = 2;
    p.vertex = v;
    p.start = s;
    p.end = e;
    p.centre = c;
    p.ccw = ccw;
    return p;
}

// Appends a piece, bridging the gap from the boundary's current end.
void Join(Boundary& b, BoundaryPiece piece, ApxVertex* v) {
    if (b.empty() || b.back().end == piece.start) {
        b.push_back(std::move(piece));
        return;
    }
    Pt e = b.back().end;
    // A real gap gets a bridging segment owned by v, which keeps it in the same run of pieces as
    // the one that follows.
    if (Len2(piece.start - e) >= kTinyGap2) {
        b.push_back(Segment(v, e, piece.start));
        b.push_back(std::move(piece));
        return;
    }
    // A gap too small to bridge is closed by moving the end of a segment, never of an arc, whose
    // end would leave its circle. Between two arcs the tiny mismatch stays.
    if (piece.kind == 1) {
        piece.start = e;
    } else if (b.back().kind == 1) {
        b.back().end = piece.start;
    }
    b.push_back(std::move(piece));
}

// Sizes are squared widths; callers take the root. A missing trapezoid counts as zero width, which
// pulls the node back to the band's inner limit.
double EndSizeOf(const TTrapez* t, int which) { return t ? t->EndSize(which) : 0.0; }

// Null once the cursor has run past the last piece.
const BoundaryPiece* PieceAt(const Boundary& b, size_t i) { return i < b.size() ? &b[i] : nullptr; }

// Works because the boundary is built in vertex order, so the pieces of one vertex lie next to
// each other.
void SkipOwned(const Boundary& b, size_t& cursor, const ApxVertex* v) {
    while (cursor < b.size() && b[cursor].vertex == v) ++cursor;
}

// Steps just past the first arc v owns, whether still exact (kind 2) or already flattened (kind
// 3). Without such an arc the cursor stays put.
void SkipNextArc(const Boundary& b, size_t& cursor, const ApxVertex* v) {
    for (size_t i = cursor; i < b.size() && b[i].vertex == v; ++i) {
        if (b[i].kind == 2 || b[i].kind == 3) {
            cursor = i + 1;
            return;
        }
    }
}
}  // namespace

void ApxCurve::BuildBoundaries() {
    FreeBoundaries();
    if (m_dl > 0.0)
        BuildSideBoundary(leftBoundary, true, true);
    else if (m_dl < 0.0)
        BuildSideBoundary(leftBoundary, false, false);
    else
        BuildPolylineBoundary(leftBoundary);
    if (m_dr > 0.0)
        BuildSideBoundary(rightBoundary, true, false);
    else if (m_dr < 0.0)
        BuildSideBoundary(rightBoundary, false, true);
    else
        BuildPolylineBoundary(rightBoundary);
}

void ApxCurve::BuildPolylineBoundary(Boundary& boundary) {
    boundary.reserve(static_cast<size_t>(count_));
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        ApxVertex* n = NextVertex(v);
        if (!n) break;
        boundary.push_back(Segment(v, v->Pos(), n->Pos()));
        // On a closed curve the successor of the last vertex is the first, so the closing edge has
        // been added by the time the loop stops.
        if (n == First()) break;
    }
}

// Walks the vertices in order, and each one gives the arc of its own part first, then the edge of
// the trapezoid that leads to the next vertex. Join closes whatever gaps shrinking has left
// between them.
void ApxCurve::BuildSideBoundary(Boundary& b, bool leftParts, bool outerEdge) {
    // Arc parts fill the outer side of a turn, so the left side has them at vertices classed
    // right, and the other way round.
    int partClass = leftParts ? ApxVertex::kRight : ApxVertex::kLeft;
    // A vertex adds at most an arc and a segment, each with a bridging segment before it, but
    // bridges are rare and arcs sit on one side of each turn only: room for two pieces a vertex
    // is nearly always enough, and the list grows past it when it is not.
    b.reserve(2 * static_cast<size_t>(count_) + 16);
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        if (v->cls == partClass && v->part) {
            if (v->part->type == TPart::kDisc) {
                auto& d = static_cast<const TDisc&>(*v->part);
                Join(b, ArcPiece(v, d.a, d.b, d.Centre(), d.ccw), v);
            } else {
                auto& r = static_cast<const TRing&>(*v->part);
                if (outerEdge)
                    Join(b, ArcPiece(v, r.o1, r.o2, r.Centre(), r.ccw), v);
                else
                    Join(b, ArcPiece(v, r.i1, r.i2, r.Centre(), r.ccw), v);
            }
        }
        const TTrapez* t = leftParts ? v->left.get() : v->right.get();
        if (t) {
            // The inner edge runs from c1 to c2 whatever the shape; only the outer edge can
            // collapse to a point.
            if (!outerEdge) {
                Join(b, Segment(v, t->c1, t->c2), v);
            } else if (!t->IsTriangle()) {
                Join(b, Segment(v, t->f1, t->f2), v);
            } else if (!b.empty() && Len2(t->Apex() - b.back().end) > kTinyGap2) {
                // A triangle has no outer edge left, so the boundary runs to its apex and Join
                // carries on from there.
                b.push_back(Segment(v, b.back().end, t->Apex()));
            }
        }
        ApxVertex* n = NextVertex(v);
        if (!n || n == First()) break;
    }
    // Treats the seam of a closed curve as Join treats inner gaps: a tiny one is absorbed by a
    // segment's end, a larger one gets a bridging segment owned by the last vertex. Where two arcs
    // meet at the seam nothing is changed.
    if (closed_ && !b.empty() && (b.front().kind == 1 || b.back().kind == 1) &&
        !(b.back().end == b.front().start)) {
        Pt gap = b.front().start - b.back().end;
        if (Len2(gap) < kTinyGap2) {
            if (b.front().kind == 1)
                b.front().start = b.back().end;
            else
                b.back().end = b.front().start;
        } else {
            b.push_back(Segment(Last(), b.back().end, b.front().start));
        }
    }
    // Nothing may have been added, for instance when each trapezoid is a triangle and no vertex
    // has an arc. A single point piece of kind 4 then keeps the boundary from being empty.
    if (b.empty() && First()) {
        ApxVertex* v = First();
        const TTrapez* t = leftParts ? v->left.get() : v->right.get();
        BoundaryPiece p;
        p.kind = 4;
        p.vertex = v;
        p.start = p.end = t ? t->f1 : v->Pos();
        b.push_back(p);
    }
}

// Returns only the points between the arc's ends, which stay with the piece; an empty result means
// the straight chord. With outside set the points lie beyond the circle and the sides touch it,
// otherwise they lie on the circle and the sides cut inside.
std::vector<Pt> FlattenArc(const Arc& arc, double x, bool outside) {
    std::vector<Pt> pts;
    // Coinciding ends count as an arc of no length, not as a full circle.
    if (Len2(arc.e - arc.s) < kTinyGap2) return pts;
    double r = Len(arc.s - arc.c);
    auto angle = [&](Pt p) {
        double a = std::atan2(p.y - arc.c.y, p.x - arc.c.x);
        return a < 0.0 ? a + 2.0 * kPi : a;
    };
    double t1 = angle(arc.s), t2 = angle(arc.e);
    // Unwraps the angles so that their difference is the real sweep: counterclockwise from 350 to
    // 10 degrees, the end becomes 370 and delta 20. Clockwise from 10 to 350 the start is raised
    // instead.
    if (arc.ccw && t1 > t2) t2 += 2.0 * kPi;
    if (!arc.ccw && t1 < t2) t1 += 2.0 * kPi;
    double delta = std::fabs(t2 - t1);
    double c;
    if (outside) {
        // The cosine of the half angle at which the polygon is exactly x away from the circle: a
        // corner at r + x outside, or a chord whose middle lies at r - x inside.
        c = r / (r + x);
    } else {
        if (x > r) return pts;
        c = (r - x) / r;
    }
    double half = std::acos(std::clamp(c, -1.0, 1.0));
    if (!(half > 0.0)) return pts;  // no tolerance to spend: keep the chord
    double nd = std::ceil(delta / (2.0 * half)) - 1.0;
    // Bounded so that a tolerance far below the radius cannot ask for millions of points.
    nd = std::min(nd, 100000.0);
    int n = static_cast<int>(nd);
    if (n <= 0) return pts;
    double step = (arc.ccw ? 1.0 : -1.0) * delta / n;
    if (outside) {
        // Corners sit at the middle of each step on this larger radius, so the sides touch the
        // circle at the step limits and the first and last side are tangent at the arc's own ends.
        double ro = r / std::cos(step / 2.0);
        for (int k = 0; k < n; ++k) {
            double a = t1 + (k + 0.5) * step;
            pts.push_back({arc.c.x + ro * std::cos(a), arc.c.y + ro * std::sin(a)});
        }
    } else {
        for (int k = 1; k < n; ++k) {
            double a = t1 + k * step;
            pts.push_back({arc.c.x + r * std::cos(a), arc.c.y + r * std::sin(a)});
        }
    }
    return pts;
}

void ApxCurve::FlattenBoundaryArcs() {
    // One percent of the band's width: tolerances 1 and -1 give 0.02.
    double x = 0.01 * (m_dl - m_dr);
    auto flatten = [&](Boundary& b, bool outside) {
        for (auto& p : b) {
            if (p.kind != 2) continue;
            p.inner = FlattenArc(p.AsArc(), x, outside);
            // Marks the arc as flattened, so a second call passes over it.
            p.kind = 3;
        }
    };
    // The side is chosen so that the polygon stays within the band. On an outer edge chords cut
    // inwards, into the band; on the inner edge of a one-sided band they would leave it, so there
    // the polygon goes round the arc.
    flatten(leftBoundary, m_dl < 0.0);
    flatten(rightBoundary, m_dr > 0.0);
}

// Places a node midway across the shrunk band at each vertex, or three where that point falls on
// the outer side of a turn. The nodes hold pointers into the boundary lists, so BuildBoundaries
// must run first and the lists must not grow or be cleared while the nodes are in use.
void ApxCurve::BuildBandNodes(bool clamp) {
    FreeBandNodes();
    ApxVertex* first = First();
    if (!first) return;
    size_t lc = 0, rc = 0;
    double h = 0.0, l = 0.0;
    bool twoSided = m_dl >= 0.0 && m_dr <= 0.0;
    // In a two-sided band h and l are signed extents from the curve, so 1 and -0.5 give 0.25. In a
    // one-sided band one of them is the inner edge and the other the width beyond it: l = 1 and h
    // = 2 give 2.
    auto endOffset = [&]() {
        if (twoSided) return (h + l) / 2.0;
        return m_dl > 0.0 ? l + h / 2.0 : h + l / 2.0;
    };
    auto vertexNormal = [](const ApxVertex* v) { return Unit(Perp(v->tangent)); };
    auto makeNode = [&](Pt pos, Pt dir, ApxVertex* v, double offset, double base) {
        BandNode n;
        n.pos = pos;
        n.dir = dir;
        n.left = PieceAt(leftBoundary, lc);
        n.right = PieceAt(rightBoundary, rc);
        n.vertex = v;
        n.offset = offset;
        n.baseOffset = base;
        m_anodes.push_back(n);
    };

    ApxVertex* v = first;
    if (!closed_) {
        h = m_dl < 0.0 ? m_dl : 0.0;
        l = m_dr > 0.0 ? m_dr : 0.0;
        if (m_dl > 0.0) h = std::sqrt(EndSizeOf(v->left.get(), 0));
        if (m_dr < 0.0) l = -std::sqrt(EndSizeOf(v->right.get(), 0));
        double off = startFixed ? 0.0 : endOffset();
        // Offset of the band's inner edge, zero when the curve lies within the band. Balancing
        // subtracts it to compare depths rather than distances from the curve.
        double base = m_dl < 0.0 ? m_dl : (m_dr > 0.0 ? m_dr : 0.0);
        makeNode(v->Pos() + off * vertexNormal(v), v->tangent, v, off, base);
        // Moves both cursors to the pieces of the next vertex, so that its node refers to the
        // right ones.
        SkipOwned(leftBoundary, lc, v);
        SkipOwned(rightBoundary, rc, v);
        v = NextVertex(v);
    }
    for (; v; v = NextVertex(v)) {
        ApxVertex* n = NextVertex(v);
        if (!closed_ && !n) break;  // the last vertex of an open curve gets the end node
        ApxVertex* u = PrevVertex(v);
        double base = 0.0;
        h = 0.0;
        l = 0.0;
        const double inf = std::numeric_limits<double>::infinity();
        if (m_dl > 0.0) {
            // The room at a vertex is set by the narrowest of the parts that meet there: the end
            // of the previous trapezoid, the start of the next and the arc part. Squared sizes 4,
            // 1 and 2.25 give h = 1.
            double m = std::min(EndSizeOf(u->left.get(), 1), EndSizeOf(v->left.get(), 0));
            if (v->cls == ApxVertex::kRight && v->part) m = std::min(m, v->part->Size(0, 0));
            h = std::sqrt(m < inf ? m : 0.0);
        }
        if (m_dr < 0.0) {
            double m = std::min(EndSizeOf(u->right.get(), 1), EndSizeOf(v->right.get(), 0));
            if (v->cls == ApxVertex::kLeft && v->part) m = std::min(m, v->part->Size(0, 0));
            l = -std::sqrt(m < inf ? m : 0.0);
        }
        if (m_dl < 0.0) {
            // Widths of a one-sided band count from its inner edge, so both extents shift by that
            // edge's distance r: with r = 1 and l = -0.5 they become -1 and -1.5, and the node
            // lies at -1.25.
            double r = v->right ? Len(v->Pos() - v->right->c1) : 0.0;
            h = -r;
            l -= r;
            base = -r;
        }
        if (m_dr > 0.0) {
            double r = v->left ? Len(v->Pos() - v->left->c1) : 0.0;
            l = r;
            h += r;
            base = r;
        }
        if (clamp) {
            l = std::max(l, m_dr);
            h = std::min(h, m_dl);
        }
        double p = (h + l) / 2.0;
        Pt tv = vertexNormal(v);
        if (std::fabs(p) < 1e-10) {
            makeNode(v->Pos(), v->tangent, v, 0.0, base);
        } else if ((p > 0.0 && v->cls == ApxVertex::kRight) || (p < 0.0 && v->cls == ApxVertex::kLeft)) {
            // On the outer side of a turn the offsets of the two edges end at different points.
            // Three nodes, square to the incoming edge, on the vertex normal and square to the
            // outgoing edge, lead round the corner at the same distance. MoveBandNode recognises
            // them by their shared vertex.
            Pt ni = Unit(Perp(v->Pos() - u->Pos()));
            Pt no = Unit(Perp(n->Pos() - v->Pos()));
            makeNode(v->Pos() + p * ni, Unit(v->Pos() - u->Pos()), v, p, base);
            // The first of the three nodes refers to the arc, the other two to what follows it. A
            // one-sided band has an arc on both of its boundaries here, so both cursors move.
            if (v->cls == ApxVertex::kRight || m_dl < 0.0) SkipNextArc(leftBoundary, lc, v);
            if (v->cls == ApxVertex::kLeft || m_dr > 0.0) SkipNextArc(rightBoundary, rc, v);
            makeNode(v->Pos() + p * tv, v->tangent, v, p, base);
            makeNode(v->Pos() + p * no, Unit(n->Pos() - v->Pos()), v, p, base);
        } else {
            makeNode(v->Pos() + p * tv, v->tangent, v, p, base);
        }
        SkipOwned(leftBoundary, lc, v);
        SkipOwned(rightBoundary, rc, v);
        if (closed_ && n == first) break;
    }
    if (!closed_ && v && v != first) {
        // No trapezoid starts at the last vertex of an open curve, so its sizes come from the far
        // end of the previous one.
        ApxVertex* u = PrevVertex(v);
        double base = 0.0;
        if (m_dl < 0.0) base = u->right ? -Len(v->Pos() - u->right->c2) : 0.0;
        if (m_dr > 0.0) base = u->left ? Len(v->Pos() - u->left->c2) : 0.0;
        if (m_dl > 0.0) h = std::sqrt(EndSizeOf(u->left.get(), 1));
        if (m_dr < 0.0) l = -std::sqrt(EndSizeOf(u->right.get(), 1));
        // A one-sided band's inner edge is taken at the end vertex itself: the previous vertex's
        // inner offset, scaled for its turn, would put the end node outside the band.
        if (m_dl < 0.0) h = base;
        if (m_dr > 0.0) l = base;
        double off = endFixed ? 0.0 : endOffset();
        // Nothing follows the end node, so it gets null pieces on both sides.
        lc = leftBoundary.size();
        rc = rightBoundary.size();
        makeNode(v->Pos() + off * vertexNormal(v), v->tangent, v, off, base);
    }
}

namespace {
void PlaceOnRay(BandNode& node, double t) {
    Pt v = node.vertex->Pos();
    // Only the length changes and the direction is kept, so the node must not already lie on its
    // vertex, where there is no direction to keep.
    Pt ray = Unit(node.pos - v);
    node.pos = v + std::fabs(t) * ray;
    node.offset = t;
}
}  // namespace

// Moves a node to offset t, along with the others of its vertex. The node has to be the first of
// its group in the walking direction, or the search will not find all three.
void MoveBandNode(BandNodeList& nodes, BandNodeList::iterator node, double t, bool forward) {
    if (std::fabs(node->offset) < 1e-12) return;
    std::vector<BandNodeList::iterator> group{node};
    auto it = node;
    for (int k = 0; k < 2; ++k) {
        if (forward) {
            ++it;
            if (it == nodes.end()) break;
        } else {
            if (it == nodes.begin()) break;
            --it;
        }
        if (it->vertex != node->vertex) break;
        group.push_back(it);
    }
    if (group.size() == 3) {
        if (std::fabs(t) >= 1e-12) {
            for (auto g : group) PlaceOnRay(*g, t);
        } else {
            auto middle = group[1];
            // At offset zero the three nodes would coincide, so only the middle one survives. The
            // iterator passed in is group[0] and is erased here; the caller must not use it again.
            middle->pos = middle->vertex->Pos();
            middle->offset = 0.0;
            nodes.erase(group[0]);
            nodes.erase(group[2]);
        }
        return;
    }
    if (std::fabs(t) >= 1e-12) {
        PlaceOnRay(*node, t);
    } else {
        node->pos = node->vertex->Pos();
        node->offset = 0.0;
    }
}

void BalanceNodePair(BandNodeList& nodes, BandNodeList::iterator a, BandNodeList::iterator b, double s,
                     bool forward) {
    // Moves only a, and only towards its vertex, until its depth is within s of b's. With zero
    // bases, s = 0.2, e = 1 and f = 0.5 the target is 0.7. If b is the deeper one nothing happens,
    // as the walk the other way deals with it.
    double e = a->offset, f = b->offset, ba = a->baseOffset, bb = b->baseOffset;
    if (std::fabs((e - ba) - (f - bb)) <= s) return;
    double target;
    if ((e > 0.0 && f > 0.0) || (e < 0.0 && f < 0.0)) {
        if (e > 0.0 && e > f)
            target = ba + (s + f - bb);
        else if (e < 0.0 && e < f)
            target = ba + (f - s - bb);
        else
            return;
    } else if (e <= 0.0) {
        // On opposite sides a approaches b but stops at the vertex: with s = 0.2 and e = -1, f =
        // 0.1 gives -0.1, while f = 0.5 gives 0.
        target = std::min(f - s, 0.0);
    } else {
        target = std::max(f + s, 0.0);
    }
    MoveBandNode(nodes, a, target, forward);
}

void ApxCurve::BalanceBandNodes() {
    if (m_anodes.size() < 2) return;
    // Neighbouring depths may differ by a tenth of the band's width: tolerances 1 and -1 allow
    // 0.2.
    double s = (m_dl - m_dr) / 10.0;
    auto depth = [](const BandNode& n) { return n.offset - n.baseOffset; };
    if (closed_) {
        auto first = m_anodes.begin();
        auto last = std::prev(m_anodes.end());
        // The two walks below do not cross the seam of a closed curve, so its last and first node
        // are matched beforehand.
        if (first->vertex != last->vertex && std::fabs(depth(*first) - depth(*last)) > s) {
            double f = first->offset, e = last->offset;
            double bf = first->baseOffset, bl = last->baseOffset;
            if (f * e <= 0.0) {
                // Both nodes shrink in proportion until they are s apart: f = 0.6 and e = -0.4
                // with s = 0.2 become 0.12 and -0.08.
                double m = std::fabs(f - e);
                MoveBandNode(m_anodes, last, s * e / m, false);
                MoveBandNode(m_anodes, m_anodes.begin(), s * f / m, true);
            } else if (f > 0.0) {
                if (f > e)
                    MoveBandNode(m_anodes, first, bf + (s + e - bl), true);
                else
                    MoveBandNode(m_anodes, last, bl + (s + f - bf), false);
            } else {
                if (f < e)
                    MoveBandNode(m_anodes, first, bf + (e - s - bl), true);
                else
                    MoveBandNode(m_anodes, last, bl + (f - s - bf), false);
            }
        }
    }
    // Forward: each node against its predecessor. A collapsing group leaves its middle node, so
    // the walk continues from the predecessor's successor whatever was removed.
    for (auto b = m_anodes.begin(); b != m_anodes.end();) {
        auto a = std::next(b);
        if (a == m_anodes.end()) break;
        if (a->vertex != b->vertex) BalanceNodePair(m_anodes, a, b, s, true);
        b = std::next(b);
    }
    // Backward: each node against its successor.
    if (m_anodes.size() < 2) return;
    // The forward walk lowers a node that rises too fast after its predecessor; this one lowers a
    // node that drops too fast to its successor. Offsets 1 and 0.1 with s = 0.2 pass the first
    // walk and become 0.3 and 0.1 here.
    for (auto b = std::prev(m_anodes.end()); b != m_anodes.begin();) {
        auto a = std::prev(b);
        if (a->vertex != b->vertex) BalanceNodePair(m_anodes, a, b, s, false);
        b = std::prev(b);
    }
}

// Band nodes point into these lists and are stale from here until they are rebuilt.
void ApxCurve::FreeBoundaries() {
    leftBoundary.clear();
    rightBoundary.clear();
}

void ApxCurve::FreeBandNodes() { m_anodes.clear(); }

void ApxCurve::ReleaseBand() {
    // Swapping with an empty list gives the storage back, which clear would not. The temporary
    // uses the same memory resource because lists with unequal allocators must not be swapped.
    Boundary(BufferResource()).swap(leftBoundary);
    Boundary(BufferResource()).swap(rightBoundary);
    FreeBandNodes();
}

}  // namespace apx
