// Band parts: discs, ring sectors and trapezoids of the tolerance band, how they are built for a
// curve, repaired when they fold, clipped at triangle apexes and shrunk by the overlap pass.
#include "externallibs/powerapx/src/curve_tparts.h"

#include <algorithm>
#include <cmath>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/apx_curve.h"

namespace apx {

namespace {
constexpr double kShrink = 0.8;

Pt IncomingNormal(const ApxVertex* v) {
    const ApxVertex* p = PrevVertex(v);
    return p ? Unit(Perp(v->Pos() - p->Pos())) : Pt{};
}

Pt OutgoingNormal(const ApxVertex* v) {
    const ApxVertex* n = NextVertex(v);
    return n ? Unit(Perp(n->Pos() - v->Pos())) : Pt{};
}
}  // namespace

// Builds every part of the curve. The band parts of the last vertex of an open curve stay empty:
// its outgoing edge does not exist. A two-sided band gets a trapezoid on each side that has a
// width and a disc on the outer side of every turn; a one-sided band gets one trapezoid per
// segment, its base on the band's inner edge, and a ring sector on the outer side of the turns.
// The result is false when a trapezoid is degenerate; the parts built so far are kept and freed
// with the curve.
bool ApxCurve::BuildBandParts() {
    // The driver refuses such widths before it gets here; report and carry on regardless.
    APX_ASSERT(m_dr < m_dl, "m_dr < m_dl");
    bool result = true;
    bool twoSided = m_dl >= 0.0 && m_dr <= 0.0;
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        ApxVertex* n = NextVertex(v);
        v->part.reset();
        v->left.reset();
        v->right.reset();
        if (!n) break;  // open curve: the last vertex owns no parts
        Pt ni = IncomingNormal(v), no = OutgoingNormal(v);
        if (twoSided) {
            if (v->cls == ApxVertex::kLeft && m_dr < 0.0)
                v->part = arena_.New<TDisc>(v, ni, no, m_dr);
            else if (v->cls == ApxVertex::kRight && m_dl > 0.0)
                v->part = arena_.New<TDisc>(v, ni, no, m_dl);
            if (m_dl != 0.0) v->left = arena_.New<TTrapez>(v, n, m_dl);
            if (m_dr != 0.0) v->right = arena_.New<TTrapez>(v, n, m_dr);
            // Parallel side edges on a folded part leave no apex: the band cannot be built.
            if ((v->left && v->left->broken) || (v->right && v->right->broken)) result = false;
        } else {
            if ((v->cls == ApxVertex::kLeft && m_dl < 0.0) ||
                (v->cls == ApxVertex::kRight && m_dl > 0.0))
                v->part = arena_.New<TRing>(v, ni, no, m_dl, m_dr);
            TTrapez* trap = arena_.New<TTrapez>(v, n, m_dl, m_dr, result);
            if (m_dl > 0.0)
                v->left = trap;
            else
                v->right = trap;
        }
        if (n == First()) break;  // closed ring walked once
    }
    return result;
}

void ApxCurve::ClipAtTriangleApexes() {
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        for (int side = 0; side < 2; ++side) {
            bool leftSide = side == 0;
            TTrapez* t = leftSide ? v->left.get() : v->right.get();
            if (t && t->IsTriangle()) {
                Pt x = t->Apex();
                // The turn towards which the side is inner keeps the trapezoid as neighbour; on
                // the outer side of a turn the vertex part sits between the trapezoids.
                int outerClass = leftSide ? ApxVertex::kRight : ApxVertex::kLeft;
                TPart* before = nullptr;
                if (v->cls != outerClass) {
                    if (ApxVertex* p = PrevVertex(v))
                        before = leftSide ? static_cast<TPart*>(p->left.get()) : p->right.get();
                } else {
                    before = v->part.get();
                }
                TPart* after = nullptr;
                if (ApxVertex* n = NextVertex(v)) {
                    if (n->cls != outerClass)
                        after = leftSide ? static_cast<TPart*>(n->left.get()) : n->right.get();
                    else
                        after = n->part.get();
                }
                if (before && before != t) before->ClipTo(x, 1);
                if (after && after != t) after->ClipTo(x, 0);
            }
        }
        if (NextVertex(v) == First()) break;
    }
}

void ApxCurve::FreeBandParts() {
    if (!head_) return;
    for (ApxVertex* v = head_->next; v != head_; v = v->next) {
        v->part.reset();
        v->left.reset();
        v->right.reset();
    }
}

Pt TrapezCorner(const ApxVertex* v, Pt n, double w) {
    bool inner = (w > 0.0 && v->cls == ApxVertex::kLeft) || (w < 0.0 && v->cls == ApxVertex::kRight);
    if (inner) {
        Pt t = Unit(Perp(v->tangent));
        double c = CosAngle(n, t);
        // A vertex normal at right angles to the segment normal would put the corner at infinity;
        // such turns are removed by preprocessing, but stay finite regardless.
        if (std::fabs(c) > 1e-12) return v->Pos() + (w / c) * t;
    }
    return v->Pos() + w * n;
}

// --- TDisc ------------------------------------------------------------------

TDisc::TDisc(ApxVertex* v, Pt da, Pt db, double w)
    : TPart(kDisc, v), a(v->Pos() + w * da), b(v->Pos() + w * db), ccw(w < 0.0) {}

Pt TDisc::Centre() const { return vertex->Pos(); }

bool TDisc::Shrink() {
    Pt c = Centre();
    a = c + kShrink * (a - c);
    b = c + kShrink * (b - c);
    return true;
}

void TDisc::ClipTo(Pt x, int) {
    Pt c = Centre();
    double d = Len(x - c);
    double r = Radius();
    if (d > r - 1e-10 || r <= 0.0) return;
    a = c + (d / r) * (a - c);
    b = c + (d / r) * (b - c);
}

double TDisc::Size(int, int) const { return Len2(a - Centre()); }
double TDisc::EndSize(int) const { return Len2(a - Centre()); }

// --- TRing ------------------------------------------------------------------

TRing::TRing(ApxVertex* v, Pt da, Pt db, double wl, double wr) : TPart(kRing, v), ccw(wl < 0.0) {
    double ri = wl > 0.0 ? wr : wl;
    double ro = wl > 0.0 ? wl : wr;
    Pt c = v->Pos();
    i1 = c + ri * da;
    i2 = c + ri * db;
    o1 = c + ro * da;
    o2 = c + ro * db;
}

Pt TRing::Centre() const { return vertex->Pos(); }

bool TRing::Shrink() {
    Pt c = Centre();
    o1 = c + kShrink * (o1 - c);
    o2 = c + kShrink * (o2 - c);
    return Len(o1 - c) > Len(i1 - c) + 1e-10;
}

void TRing::ClipTo(Pt x, int) {
    Pt c = Centre();
    double d = Len(x - c);
    double r = Len(o1 - c);
    if (r < d || r <= 0.0) return;
    o1 = c + (d / r) * (o1 - c);
    double r2 = Len(o2 - c);
    if (r2 > 0.0) o2 = c + (d / r2) * (o2 - c);
}

double TRing::Size(int, int) const { return Len2(o1 - i1); }
double TRing::EndSize(int) const { return Len2(o1 - i1); }

// --- TTrapez ----------------------------------------------------------------

TTrapez::TTrapez(ApxVertex* v0, ApxVertex* v1, double w) : TPart(kQuad, v0), next(v1) {
    Pt n = Unit(Perp(v1->Pos() - v0->Pos()));
    c1 = v0->Pos();
    c2 = v1->Pos();
    f1 = TrapezCorner(v0, n, w);
    f2 = TrapezCorner(v1, n, w);
    Repair(w);
}

TTrapez::TTrapez(ApxVertex* v0, ApxVertex* v1, double wl, double wr, bool& ok)
    : TPart(kQuad, v0), next(v1) {
    Pt n = Unit(Perp(v1->Pos() - v0->Pos()));
    double inner = wl > 0.0 ? wr : wl;
    double outer = wl > 0.0 ? wl : wr;
    c1 = TrapezCorner(v0, n, inner);
    c2 = TrapezCorner(v1, n, inner);
    f1 = TrapezCorner(v0, n, outer);
    f2 = TrapezCorner(v1, n, outer);
    ok = Repair(wl) && ok;
}

bool TTrapez::Repair(double w) {
    if (w == 0.0) return true;
    int o1 = Orientation(c1, f1, f2);
    int o2 = Orientation(c2, f2, f1);
    bool sound = w > 0.0 ? (o1 != 1 && o2 != -1) : (o1 != -1 && o2 != 1);
    if (sound) return true;
    Pt apex;
    if (IntersectLines(c1, f1 - c1, c2, f2 - c2, &apex) != 1) {
        broken = true;
        return false;
    }
    type = kTriangle;
    f1 = f2 = apex;
    Pt v0 = vertex->Pos();
    return Len(c1 - v0) <= Len(f1 - v0) - 1e-10;
}

double TTrapez::Height(Pt f) const {
    Pt base = c2 - c1;
    double l = Len(base);
    if (l <= 0.0) return Len(f - c1);
    return Dot(f - c1, Perp(base)) / l;
}

bool TTrapez::Shrink() {
    if (type == kTriangle) {
        Pt apex = f1;
        f1 = c1 + kShrink * (apex - c1);
        f2 = c2 + kShrink * (apex - c2);
        type = kQuad;
    } else if (clipped) {
        double h1 = std::fabs(Height(f1)), h2 = std::fabs(Height(f2));
        if (h1 >= h2) {
            f1 = c1 + kShrink * (f1 - c1);
            if (std::fabs(Height(f2)) >= std::fabs(Height(f1))) clipped = false;
        } else {
            f2 = c2 + kShrink * (f2 - c2);
            if (std::fabs(Height(f1)) >= std::fabs(Height(f2))) clipped = false;
        }
    } else {
        f1 = c1 + kShrink * (f1 - c1);
        f2 = c2 + kShrink * (f2 - c2);
    }
    Pt v0 = vertex->Pos();
    return Len(f1 - v0) - 1e-10 > Len(c1 - v0);
}

void TTrapez::ClipTo(Pt x, int side) {
    if (type == kTriangle) {
        Pt apex = f1;
        if (side == 0) {
            if (Len(x - c1) <= Len(apex - c1) - 1e-10) {
                f2 = apex;
                f1 = x;
                type = kQuad;
                clipped = true;
            }
        } else if (Len(x - c2) <= Len(apex - c2) - 1e-10) {
            f2 = x;
            f1 = apex;
            type = kQuad;
            clipped = true;
        }
        return;
    }
    if (side == 1) {
        if (Len(x - c2) <= Len(f2 - c2) - 1e-10) {
            f2 = x;
            clipped = true;
        }
    } else if (Len(x - c1) <= Len(f1 - c1) - 1e-10) {
        f1 = x;
        clipped = true;
    }
}

double TTrapez::Size(int which, int mode) const {
    if (mode == 1) return EndSize(which);
    if (type == kTriangle) return Height(f1) * Height(f1);
    double h1 = Height(f1) * Height(f1), h2 = Height(f2) * Height(f2);
    if (which == 0) return h1;
    if (which == 1) return h2;
    return std::max(h1, h2);
}

double TTrapez::EndSize(int which) const { return which != 0 ? Len2(f2 - c2) : Len2(f1 - c1); }

}  // namespace apx
