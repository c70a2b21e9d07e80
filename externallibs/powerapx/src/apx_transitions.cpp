/*
 * Rounds the corners where a straight segment meets its neighbour in a curve's element list.
 * InsertTransitions visits the adjacent pairs, and MakeTransition asks the builder for the curve's
 * kind for a joining element, halving the reach until one passes the checks. The builders take
 * both elements as const and only propose; the segment and the neighbour are trimmed after a
 * proposal is accepted, so a rejected attempt leaves them as they were. InsertTransitions also
 * sets margin, which the spline builder receives as its flatness, and so has to do this before any
 * pair is visited.
 */
#include "externallibs/powerapx/src/apx_transitions.h"

#include <algorithm>
#include <cmath>

#include "externallibs/powerapx/src/approximator.h"
#include "externallibs/powerapx/src/apx_biarc.h"
#include "externallibs/powerapx/src/apx_biell.h"
#include "externallibs/powerapx/src/apx_curve.h"
#include "externallibs/powerapx/src/apx_ell.h"
#include "externallibs/powerapx/src/apx_seg.h"
#include "externallibs/powerapx/src/apx_shared.h"
#include "externallibs/powerapx/src/apx_spline.h"

namespace apx {

namespace {
// A node at pos with direction dir carrying another node's band data.
BandNode BandNodeAt(Pt pos, Pt dir, const BandNode& data) {
    // Starting from a copy keeps the piece pointers, vertex and offsets of data; only the position
    // and direction are replaced.
    BandNode n = data;
    n.pos = pos;
    n.dir = Unit(dir);
    return n;
}

// Each fitted kind records a straight result in its own way. Splines have no such mark and count
// as curved even when their control points are in line.
bool IsStraightOfKind(const ApxElem& e) {
    switch (e.kind) {
        case ApxElem::kSeg: return true;
        case ApxElem::kBiarc: return static_cast<const ApxBiarc&>(e).shape == ApxBiarc::kStraight;
        case ApxElem::kEll: return static_cast<const ApxEll&>(e).straight;
        case ApxElem::kBiEll: return static_cast<const ApxBiEll&>(e).straight;
        default: return false;
    }
}

// Rule shared by every kind when the neighbour is straight: nodes at the same distance on either
// side of the joint, with the element of the kind between them.
template <class Make>
TransitionResult StraightNeighbour(const ApxElem& seg, const ApxElem& nb, double f, bool segFirst, Make make) {
    TransitionResult r;
    if (!segFirst) return r;
    Pt u1 = Unit(seg.end.pos - seg.start.pos), u2 = Unit(nb.end.pos - nb.start.pos);
    // The shorter element limits both sides: lengths 10 and 4 with f = 0.5 put the two nodes 2
    // away from the joint.
    double a = f * std::min(Len(seg.end.pos - seg.start.pos), Len(nb.end.pos - nb.start.pos));
    BandNode s = BandNodeAt(seg.end.pos - a * u1, u1, seg.start);
    BandNode e = BandNodeAt(nb.start.pos + a * u2, u2, nb.end);
    r.elem = make(s, e);
    return r;
}

double EccentricAngle(const ApxEll& e, Pt p) {
    Pt d = p - e.centre;
    // axisA is a full axis length, hence the halving. Only the sign of y is used, to choose
    // between the two half-turns, so it needs no scaling.
    double x = Dot(d, e.axis) / (e.axisA / 2.0), y = Cross(e.axis, d);
    // Rounding can push x slightly past 1 or -1, where acos would return NaN. A point with x = 0
    // and negative y gets pi/2 here and 3 pi/2 after the next line.
    double t = x >= 1.0 ? 0.0 : (x <= -1.0 ? kPi : std::acos(x));
    return y < 0.0 ? 2.0 * kPi - t : t;
}

Pt EllPoint(const ApxEll& e, double t) {
    double a = e.axisA / 2.0, b = e.axisB / 2.0;
    return e.centre + (a * std::cos(t)) * e.axis + (b * std::sin(t)) * Perp(e.axis);
}

Pt EllTangent(const ApxEll& e, double t) {
    double a = e.axisA / 2.0, b = e.axisB / 2.0;
    Pt d = (-a * std::sin(t)) * e.axis + (b * std::cos(t)) * Perp(e.axis);
    // The derivative points along growing t, so it is reversed for a clockwise ellipse to follow
    // the direction of travel.
    return e.ccw ? Unit(d) : -Unit(d);
}

TransitionResult EllWithEllipse(const ApxElem& seg, const ApxEll& nb, double f, bool segFirst) {
    TransitionResult r;
    double ts = EccentricAngle(nb, nb.start.pos), te = EccentricAngle(nb, nb.end.pos);
    // Unwraps the end angle so that going from ts to te follows the real sweep. A
    // counter-clockwise arc from 5.5 to 0.5 becomes 5.5 to about 6.78; without this the
    // interpolation below would run the wrong way round.
    if (nb.ccw && te < ts) te += 2.0 * kPi;
    if (!nb.ccw && te > ts) te -= 2.0 * kPi;
    double joint = segFirst ? ts : te, far = segFirst ? te : ts;
    double ls = Len(seg.end.pos - seg.start.pos), le = Len(nb.end.pos - nb.start.pos);
    if (ls <= 0.0 || le <= 0.0) return r;
    // The fractions are chosen so that both cuts are about equally long. With ls = 10, le = 4 and
    // f = 0.5, fe is 0.5 and fs is 0.2, which is 2 units on the segment and 2 units of the
    // neighbour's chord.
    double fe = ls > le ? f : f * ls / le;
    double fs = ls > le ? f * le / ls : f;
    // Moves from the joint towards the far end by a share of the angle, whichever end of the
    // ellipse the joint is.
    double t = joint + fe * (far - joint);
    Pt onNb = EllPoint(nb, t);
    Pt nbTan = EllTangent(nb, t);
    Pt u = Unit(seg.end.pos - seg.start.pos);
    // The new element has to run in the list's direction, so the order of its two nodes depends on
    // which neighbour comes first.
    if (segFirst) {
        Pt onSeg = seg.end.pos - (fs * ls) * u;
        r.elem = std::make_unique<ApxEll>(BandNodeAt(onSeg, u, seg.start), BandNodeAt(onNb, nbTan, nb.end), 0.0);
    } else {
        Pt onSeg = seg.start.pos + (fs * ls) * u;
        r.elem = std::make_unique<ApxEll>(BandNodeAt(onNb, nbTan, nb.start), BandNodeAt(onSeg, u, seg.end), 0.0);
    }
    return r;
}
}  // namespace

// The fillet's centre lies at distance rho from the line and at big plus or minus rho from c, so
// it is found by crossing a shifted line with a ring about c. The signs come from the turn at the
// joint. q and a are changed only on success, so a caller may keep using them after a false
// return.
bool SolveTangentArc(Pt p, Pt& q, Pt c, Pt& a, Pt e, bool arcCcw, double rho, Pt* centre, bool* ccw) {
    double big = Len(a - c);
    double len = Len(q - p);
    if (big < 1e-12 || rho < 1e-12 || len <= 0.0) return false;
    Pt u = (1.0 / len) * (q - p);
    // Direction of travel along the arc at a; its cross product with u tells whether the path
    // turns left or right there.
    Pt t = Unit(Perp(a - c));
    if (!arcCcw) t = -t;
    double s = Cross(u, t);
    int side;
    double dist;
    // Nearly parallel directions give no dependable sign. If line and arc oppose each other, the
    // path doubles back, and the fillet is put on the side away from c, touching the arc from
    // outside.
    if (std::fabs(s) < 0.06981317007977318) {
        if (Dot(t, u) > 0.0) return false;  // line and arc already run on together
        side = arcCcw ? -1 : 1;
        dist = big + rho;
    } else if (s > 0.0) {
        side = 1;
        // When fillet and arc bend the same way the fillet sits inside the arc's circle, otherwise
        // outside it. For big = 10 and rho = 2 the centre is 8 or 12 from c.
        dist = arcCcw ? big - rho : big + rho;
    } else {
        side = -1;
        dist = arcCcw ? big + rho : big - rho;
    }
    if (dist <= 1e-10) return false;
    Pt o = p + (side * rho) * Perp(u);
    // The ring is passed as an arc whose start and end coincide, to stand for the full circle.
    Pt ring = c + Pt{dist, 0.0};
    LineArcCrossing cand[2];
    int n = IntersectLineArc(o, u, {c, ring, ring, true}, cand);
    for (int i = 0; i < n; ++i) {
        Pt f = cand[i].p;
        double along = Dot(f - p, u);
        // The touch point must lie strictly inside the line so that some of the segment remains.
        // The negated form also rejects NaN.
        if (!(along > 1e-10 && along < len - 1e-10)) continue;
        Pt lineTouch = p + along * u;
        // Scales f radially onto the arc's circle, which works from inside and outside alike. The
        // check on dist above keeps f away from c and the divisor above zero.
        Pt arcTouch = c + (big / Len(f - c)) * (f - c);
        if (!InArcSector(arcTouch, c, a, e, arcCcw, false)) continue;
        bool filletCcw = side == 1;
        if (IsNearStraightAhead(f, lineTouch, arcTouch, filletCcw)) continue;
        if (IsNearStraightAhead(c, arcTouch, e, arcCcw)) continue;
        // Neither the fillet nor the rest of the arc may shrink to a point.
        if (Len(lineTouch - arcTouch) <= 1e-10 || Len(arcTouch - e) <= 1e-10) continue;
        q = lineTouch;
        a = arcTouch;
        *centre = f;
        *ccw = filletCcw;
        return true;
    }
    return false;
}

TransitionResult MakeBiarcTransition(const ApxElem& seg, const ApxElem& nb, double f, bool segFirst) {
    if (IsStraightOfKind(nb))
        return StraightNeighbour(seg, nb, f, segFirst, [](const BandNode& s, const BandNode& e) {
            return std::make_unique<ApxBiarc>(s, e, 0.0);
        });
    TransitionResult r;
    if (nb.kind != ApxElem::kBiarc) return r;
    auto& b = static_cast<const ApxBiarc&>(nb);
    if (b.shape == ApxBiarc::kNone) return r;
    // A one-arc shape runs from start to end about c1; otherwise the arc next to the segment stops
    // at the junction.
    bool one = b.shape == ApxBiarc::kOneArc;
    Pt p, q, c, a, e;
    bool arcCcw;
    double radius;
    if (segFirst) {
        p = seg.start.pos;
        q = seg.end.pos;
        c = b.c1;
        a = b.start.pos;
        e = one ? b.end.pos : b.junction;
        arcCcw = b.ccw1;
        radius = b.r1;
    } else {
        // With the segment second, the problem is solved backwards from the segment's far end
        // towards the joint. The arc is then travelled in reverse, so its direction is flipped
        // here and the fillet's is flipped back when the element is built.
        p = seg.end.pos;
        q = seg.start.pos;
        c = one ? b.c1 : b.c2;
        a = b.end.pos;
        e = one ? b.start.pos : b.junction;
        arcCcw = !(one ? b.ccw1 : b.ccw2);
        radius = one ? b.r1 : b.r2;
    }
    // The radius is limited by both the arc and the segment: f = 0.5 with radius 8 and length 6
    // gives 3. Later attempts pass a smaller f and so ask for a smaller fillet.
    double rho = f * std::min(radius, Len(q - p));
    Pt centre;
    bool ccw;
    if (!SolveTangentArc(p, q, c, a, e, arcCcw, rho, &centre, &ccw)) return r;
    if (segFirst)
        r.elem = std::make_unique<ApxBiarc>(centre, BandNodeAt(q, seg.start.dir, seg.start),
                                            BandNodeAt(a, nb.end.dir, nb.end), ccw);
    else
        r.elem = std::make_unique<ApxBiarc>(centre, BandNodeAt(a, nb.start.dir, nb.start),
                                            BandNodeAt(q, seg.end.dir, seg.end), !ccw);
    return r;
}

TransitionResult MakeEllTransition(const ApxElem& seg, const ApxElem& nb, double f, bool segFirst) {
    if (IsStraightOfKind(nb))
        return StraightNeighbour(seg, nb, f, segFirst, [](const BandNode& s, const BandNode& e) {
            return std::make_unique<ApxEll>(s, e, 0.0);
        });
    if (nb.kind != ApxElem::kEll) return {};
    return EllWithEllipse(seg, static_cast<const ApxEll&>(nb), f, segFirst);
}

TransitionResult MakeBiEllTransition(const ApxElem& seg, const ApxElem& nb, double f, bool segFirst) {
    if (IsStraightOfKind(nb))
        return StraightNeighbour(seg, nb, f, segFirst, [](const BandNode& s, const BandNode& e) {
            return std::make_unique<ApxBiEll>(s, e, 0.0);
        });
    if (nb.kind != ApxElem::kBiEll) return {};
    auto& b = static_cast<const ApxBiEll&>(nb);
    // Takes the half that touches the segment. When there is no second half, the first one covers
    // the whole element and serves both ends.
    const ApxEll* ell = segFirst ? b.first.get() : (b.second ? b.second.get() : b.first.get());
    if (!ell || !ell->valid || ell->straight) return {};
    return EllWithEllipse(seg, *ell, f, segFirst);
}

TransitionResult MakeSplineTransition(const ApxElem& seg, const ApxElem& nb, double f, bool segFirst,
                                      double flatness) {
    TransitionResult r;
    if (nb.kind != ApxElem::kSpline) {
        if (!IsStraightOfKind(nb)) return r;
        return StraightNeighbour(seg, nb, f, segFirst, [&](const BandNode& s, const BandNode& e) {
            return std::make_unique<ApxSpline>(s, e, 0.0, flatness);
        });
    }
    auto& sp = static_cast<const ApxSpline&>(nb);
    double ls = Len(seg.end.pos - seg.start.pos), chord = Len(sp.end.pos - sp.start.pos);
    if (ls <= 0.0 || chord <= 0.0) return r;
    // t is a parameter on the cubic and frac a share of the segment, balanced by length. With f =
    // 0.5, ls = 4 and chord = 8 they are 0.25 and 0.5, 2 units on either side.
    double t = f * std::min(1.0, ls / chord);
    double frac = f * std::min(1.0, chord / ls);
    // The cut is always counted from the spline's start, so for a segment at the other end 0.25
    // becomes 0.75.
    double at = segFirst ? t : 1.0 - t;
    auto lerp = [](Pt a, Pt b, double k) { return a + k * (b - a); };
    Pt a = sp.start.pos, b = sp.ctrl1, c = sp.ctrl2, d = sp.end.pos;
    // Splits the cubic at this parameter by repeated interpolation. m is the point on the curve,
    // and the lines from abc and to bcd give its tangent there.
    Pt ab = lerp(a, b, at), bc = lerp(b, c, at), cd = lerp(c, d, at);
    Pt abc = lerp(ab, bc, at), bcd = lerp(bc, cd, at), m = lerp(abc, bcd, at);
    Pt u = Unit(seg.end.pos - seg.start.pos);
    r.hasControls = true;
    // The neighbour keeps the part away from the segment, and the control points of that part are
    // returned with the new element. Shortening the cubic without them would change its shape.
    if (segFirst) {
        Pt onSeg = seg.end.pos - (frac * ls) * u;
        r.elem = std::make_unique<ApxSpline>(BandNodeAt(onSeg, u, seg.start), BandNodeAt(m, bcd - m, sp.end), 0.0, flatness);
        r.ctrl1 = bcd;
        r.ctrl2 = cd;
    } else {
        Pt onSeg = seg.start.pos + (frac * ls) * u;
        r.elem = std::make_unique<ApxSpline>(BandNodeAt(m, m - abc, seg.start), BandNodeAt(onSeg, u, seg.start), 0.0, flatness);
        r.ctrl1 = ab;
        r.ctrl2 = abc;
    }
    return r;
}

std::unique_ptr<ApxElem> ApxCurve::MakeTransition(ApxElem& seg, ApxElem& nb, bool segFirst, bool twoSided) {
    Pt u = Unit(seg.end.pos - seg.start.pos);
    if (!segFirst) u = -u;
    Pt v;
    if (nb.kind == ApxElem::kSeg) {
        v = Unit(nb.end.pos - nb.start.pos);
        if (!segFirst) v = -v;
    } else {
        v = Unit(segFirst ? nb.start.dir : nb.end.dir);
    }
    // Only the size of the cross product counts, so the signs of u and v do not matter. Nearly
    // parallel directions get no transition, whether they agree or oppose.
    if (std::fabs(Cross(u, v)) < 0.06981317007977318) return nullptr;
    if (kind == ApxElem::kSeg) return nullptr;
    auto tester = MakeApproximator(*this, ApxElem::kBiarc, 1);
    // The reach runs 0.5, 0.25, 0.125 and so on, so the largest transition that passes is kept and
    // the twentieth attempt is down to about one millionth.
    double reach = 0.5;
    for (int attempt = 0; attempt < 20; ++attempt, reach /= 2.0) {
        TransitionResult r;
        switch (kind) {
            case ApxElem::kBiarc: r = MakeBiarcTransition(seg, nb, reach, segFirst); break;
            case ApxElem::kEll: r = MakeEllTransition(seg, nb, reach, segFirst); break;
            case ApxElem::kSpline: r = MakeSplineTransition(seg, nb, reach, segFirst, margin); break;
            case ApxElem::kBiEll: r = MakeBiEllTransition(seg, nb, reach, segFirst); break;
            default: break;
        }
        if (!r.elem || !r.elem->IsValid(false)) continue;
        // Seen from the element, the polyline lies on the opposite side, so the band limits are
        // negated and swapped: m_dl = 2 and m_dr = -1 become 1 and -2. This has to precede the
        // coverage check.
        if (twoSided) r.elem->SetOffsets(-m_dr, -m_dl);
        if (tester->CrossesBandEnds(*r.elem, r.elem->start, r.elem->end, false)) continue;
        if (twoSided && !tester->CoversPolyline(*r.elem, r.elem->start, r.elem->end)) continue;
        ApxElem& t = *r.elem;
        // Both elements now end where the transition begins or ends, so the chain stays connected.
        if (segFirst) {
            seg.end = t.start;
            nb.start = t.end;
        } else {
            seg.start = t.end;
            nb.end = t.start;
        }
        // The end node was moved above, and Flatten reads it together with the new control points.
        // Clearing flattened is needed because Flatten otherwise returns at once.
        if (r.hasControls && nb.kind == ApxElem::kSpline) {
            auto& sp = static_cast<ApxSpline&>(nb);
            sp.ctrl1 = r.ctrl1;
            sp.ctrl2 = r.ctrl2;
            sp.flattened = false;
            sp.hasCached = false;
            sp.Flatten();
        }
        // A two-ellipse element holds nodes in its halves as well as its own, so the half at the
        // joint has to be moved too.
        if (nb.kind == ApxElem::kBiEll) {
            auto& b = static_cast<ApxBiEll&>(nb);
            if (!b.straight) {
                if (segFirst)
                    b.first->start = t.end;
                else
                    (b.second ? b.second : b.first)->end = t.start;
            }
        }
        // A member of a local object is not moved implicitly on return, so the move has to be
        // written out.
        return std::move(r.elem);
    }
    return nullptr;
}

void ApxCurve::InsertTransitions(bool twoSided) {
    if (!elements || elements->empty()) return;
    // Two percent of the band width: m_dl = 3 and m_dr = -2 give 0.1.
    margin = 0.02 * (m_dl - m_dr);
    ElemList& list = *elements;
    auto visit = [&](ElemList::iterator a, ElemList::iterator b, bool wrap) {
        std::unique_ptr<ApxElem> t;
        // If both elements are segments, the first takes the segment's role and the second is the
        // neighbour. A pair without a segment leaves t empty.
        if ((*a)->kind == ApxElem::kSeg)
            t = MakeTransition(**a, **b, true, twoSided);
        else if ((*b)->kind == ApxElem::kSeg)
            t = MakeTransition(**b, **a, false, twoSided);
        if (!t) return;
        // In a closed chain the place between the last and the first element is also the front of
        // the list.
        if (wrap)
            list.push_front(std::move(t));
        else
            list.insert(b, std::move(t));
    };
    if (list.size() < 2) return;
    // The original positions are saved first so that inserted transitions are not visited in their
    // turn. List iterators stay valid across these insertions.
    std::vector<ElemList::iterator> order;
    for (auto it = list.begin(); it != list.end(); ++it) order.push_back(it);
    if (closed_) visit(order.back(), order.front(), true);
    for (size_t i = 0; i + 1 < order.size(); ++i) visit(order[i], order[i + 1], false);
}

}  // namespace apx
