/*
 * Holds one polyline as a ring of arena-placed vertices around a sentinel head, cleans it and
 * starts the fit. Preprocess must come before ComputeTangents, as removing a vertex changes its
 * neighbours' directions; Approximate in turn needs the band nodes to be built. First and Last
 * return null for an empty ring.
 */
#include "externallibs/powerapx/src/apx_curve.h"

#include <cmath>

#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

double CosAngle(Pt a, Pt b) {
    double l = Len(a) * Len(b);
    return l > 0.0 ? Dot(a, b) / l : 1.0;
}

ApxCurve::ApxCurve(bool closed)
    : leftBoundary(BufferResource()), rightBoundary(BufferResource()), m_anodes(&arena_),
      head_(arena_.New<ApxVertex>()), closed_(closed) {
    head_->endMarker = closed ? 1 : 2;
    head_->prev = head_->next = head_;
}

ApxCurve::~ApxCurve() {
    FreeBandParts();
    FreeBoundaries();
    FreeBandNodes();
    elements.reset();
    RemoveAllVertices();
}

ApxVertex* ApxCurve::First() const { return head_->next == head_ ? nullptr : head_->next; }
ApxVertex* ApxCurve::Last() const { return head_->prev == head_ ? nullptr : head_->prev; }

void ApxCurve::AddVertex(double x, double y) {
    auto* v = arena_.New<ApxVertex>();
    v->x = x;
    v->y = y;
    v->prev = head_->prev;
    v->next = head_;
    head_->prev->next = v;
    head_->prev = v;
    ++count_;
}

// v keeps its own links and its memory after this, but is out of the ring. The head must not be
// passed.
void ApxCurve::RemoveVertex(ApxVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    // The arena keeps the record; only its band parts are let go.
    v->part.reset();
    v->left.reset();
    v->right.reset();
    --count_;
}

void ApxCurve::RemoveAllVertices() {
    while (head_->next != head_) RemoveVertex(head_->next);
}

}  // namespace apx

namespace apx {

// The cross product of the unit edges is the sine of the turn. After an edge (1, 0), the edge (1,
// 0.02) gives about 0.02, so straight; (0, 1) gives 1, so left; (-1, 0) gives 0 with a negative
// dot product, so back.
int ClassifyVertex(Pt prev, Pt v, Pt next) {
    Pt in = v - prev, out = next - v;
    if (Len(in) < 1e-12 || Len(out) < 1e-12) return ApxVertex::kDegenerate;
    in = Unit(in);
    out = Unit(out);
    double cross = in.x * out.y - in.y * out.x;
    if (std::fabs(cross) < 0.03490658503988659)
        return Dot(in, out) > 0.0 ? ApxVertex::kStraight : ApxVertex::kBack;
    return cross > 0.0 ? ApxVertex::kLeft : ApxVertex::kRight;
}

// Drops repeated points and reversals. A curve that falls below its minimum count is emptied, and
// PreprocessCurves then erases it from the set.
void ApxCurve::Preprocess() {
    const int minimum = closed_ ? 3 : 2;
    if (count_ < minimum) {
        RemoveAllVertices();
        return;
    }
    ApxVertex* cur = First();
    ApxVertex* stop = head_;
    // The ends of an open curve have one neighbour each, so they are classed outright and the walk
    // runs strictly between them.
    if (!closed_) {
        First()->cls = ApxVertex::kStraight;
        Last()->cls = ApxVertex::kStraight;
        cur = First()->next;
        stop = Last();
    }
    while (cur != stop) {
        Pt prev = PrevVertex(cur)->Pos(), next = NextVertex(cur)->Pos();
        int cls = ClassifyVertex(prev, cur->Pos(), next);
        if (cls != ApxVertex::kDegenerate && cls != ApxVertex::kBack) {
            cur->cls = cls;
            cur = cur->next;
            continue;
        }
        ApxVertex* before = cur->prev;
        ApxVertex* after = cur->next;
        RemoveVertex(cur);
        if (count_ < minimum) {
            RemoveAllVertices();
            return;
        }
        // The neighbour before lost its next vertex and is looked at again, unless it is the
        // ring's wrap-around or the fixed first vertex of an open curve.
        bool wrap = before == head_ || (!closed_ && before == First());
        cur = wrap ? after : before;
    }
    // An open curve whose ends coincide with nothing between them has no extent to fit.
    if (!closed_ && count_ == 2 && Len(First()->Pos() - Last()->Pos()) < 1e-12) RemoveAllVertices();
}

// Adding unit edge directions makes the tangent halve the turn whatever the edge lengths: edges
// (10, 0) and (0, 1) give about (0.71, 0.71). Where the sum vanishes, (1, 0) is used.
void ApxCurve::ComputeTangents() {
    if (count_ < 2) {
        meanEdge = 0.0;
        return;
    }
    double total = 0.0;
    int edges = 0;
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        ApxVertex* n = NextVertex(v);
        if (!n) break;
        total += Len(n->Pos() - v->Pos());
        ++edges;
        if (n == First()) break;
    }
    meanEdge = edges ? total / edges : 0.0;
    for (ApxVertex* v = First(); v; v = NextVertex(v)) {
        ApxVertex* p = PrevVertex(v);
        ApxVertex* n = NextVertex(v);
        Pt t;
        if (!p)
            t = Unit(n->Pos() - v->Pos());
        else if (!n)
            t = Unit(v->Pos() - p->Pos());
        else
            t = Unit(Unit(v->Pos() - p->Pos()) + Unit(n->Pos() - v->Pos()));
        v->tangent = Len2(t) > 0.0 ? t : Pt{1.0, 0.0};
        if (n == First() || !n) break;
    }
}

}  // namespace apx

#include "externallibs/powerapx/src/approximator.h"

namespace apx {

// A null list from the run replaces earlier elements, while the early returns leave them in place.
bool ApxCurve::Approximate(int strategy, bool twoSided, int elemKind, int candidates, bool voronoiMode) {
    kind = elemKind;
    voronoi = voronoiMode;
    if (m_anodes.empty()) return false;
    auto approximator = MakeApproximator(*this, elemKind, candidates);
    if (!approximator) return false;
    std::unique_ptr<ElemList> list;
    switch (strategy) {
        case 0: list = approximator->Run(twoSided); break;
        case 1: list = approximator->RunDoubling(twoSided); break;
        default: list = approximator->RunBisection(twoSided); break;
    }
    elements = std::move(list);
    return elements != nullptr;
}

// The margin is 2% of the band width, and kind 4 gives it up on both sides: widths 1 and -1 become
// 0.96 and -0.96. Each further call narrows them again.
void ApxCurve::SetMargin() {
    margin = 0.02 * (m_dl - m_dr);
    if (kind == 4) {
        m_dl -= margin;
        m_dr += margin;
    }
}

}  // namespace apx
