#include "externallibs/powerapx/src/apx_curve.h"

#include <cmath>

#include "externallibs/powerapx/src/apx_elem.h"

namespace apx {

ApxVertex* NextVertex(const ApxVertex* v) {
    ApxVertex* n = v->next;
    if (n->endMarker == 2) return nullptr;
    if (n->endMarker == 1) {
        n = n->next;
        if (n->endMarker) return nullptr;  // empty ring
    }
    return n;
}

ApxVertex* PrevVertex(const ApxVertex* v) {
    ApxVertex* p = v->prev;
    if (p->endMarker == 2) return nullptr;
    if (p->endMarker == 1) {
        p = p->prev;
        if (p->endMarker) return nullptr;
    }
    return p;
}

double CosAngle(Pt a, Pt b) {
    double l = Len(a) * Len(b);
    return l > 0.0 ? Dot(a, b) / l : 1.0;
}

ApxCurve::ApxCurve(bool closed) : head_(new ApxVertex), closed_(closed) {
    head_->endMarker = closed ? 1 : 2;
    head_->prev = head_->next = head_;
}

ApxCurve::~ApxCurve() {
    FreeBandParts();
    FreeBoundaries();
    FreeBandNodes();
    elements.reset();
    RemoveAllVertices();
    delete head_;
}

ApxVertex* ApxCurve::First() const { return head_->next == head_ ? nullptr : head_->next; }
ApxVertex* ApxCurve::Last() const { return head_->prev == head_ ? nullptr : head_->prev; }

void ApxCurve::AddVertex(double x, double y) {
    auto* v = new ApxVertex;
    v->x = x;
    v->y = y;
    v->prev = head_->prev;
    v->next = head_;
    head_->prev->next = v;
    head_->prev = v;
    ++count_;
}

void ApxCurve::RemoveVertex(ApxVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    delete v;
    --count_;
}

void ApxCurve::RemoveAllVertices() {
    while (head_->next != head_) RemoveVertex(head_->next);
}

}  // namespace apx
