/*
 * Runs one fitting job from raw vertices to output calls. Curves gather in a set that is made on
 * demand; Prepare scales that set, derives tangents and tolerances, may refine it and then fits
 * it. Approximate wraps Prepare, has Emit map the fitted elements back to the caller's coordinates
 * and releases the set, while a direct call of Prepare leaves the fitted set in place for
 * inspection. Scale and offset found in Prepare are the state Emit depends on, so output can only
 * follow a successful fit.
 */
#include "externallibs/powerapx/src/curve_approximation.h"

#include "externallibs/powerapx/src/apx_biarc.h"
#include "externallibs/powerapx/src/apx_biell.h"
#include "externallibs/powerapx/src/apx_curveset.h"
#include "externallibs/powerapx/src/apx_ell.h"
#include "externallibs/powerapx/src/apx_spline.h"
#include "externallibs/powerapx/src/voronoi_side.h"

namespace apx {

// Defined here because the header only forward-declares the types its unique_ptr members own, and
// destroying those needs the complete types.
CurveApproximation::CurveApproximation() = default;
CurveApproximation::~CurveApproximation() = default;

void CurveApproximation::SetParameters(int kind, double left, double right, bool transitions,
                                       bool twoSided, bool voronoi) {
    kind_ = kind;
    left_ = left;
    right_ = right;
    transitions_ = transitions;
    twoSided_ = twoSided;
    voronoi_ = voronoi;
    refinePasses_ = 5;
    candidates_ = 5;
    // New parameters drop any fixed ends, so SetEndConstraints has to be called after
    // SetParameters to take effect.
    startFixed_ = endFixed_ = false;
}

void CurveApproximation::SetEndConstraints(bool startFixed, bool endFixed) {
    startFixed_ = startFixed;
    endFixed_ = endFixed;
}

void CurveApproximation::BeginCurve(bool closed) {
    if (!set_) set_ = std::make_unique<ApxCurveSet>();
    set_->curves.push_back(std::make_unique<ApxCurve>(closed));
}

void CurveApproximation::AddVertex(double x, double y) {
    // A vertex that arrives before any BeginCurve is dropped silently.
    if (!set_ || set_->curves.empty()) return;
    set_->curves.back()->AddVertex(x, y);
}

void CurveApproximation::Clear() { set_.reset(); }

// The parameter checks come first and leave the collected curves untouched, so a caller can
// correct the parameters and run again. From the scaling step on, a failure discards the curves.
bool CurveApproximation::Prepare() {
    // Written as a negated comparison so that a NaN tolerance is refused too, along with an empty
    // band such as 0.5 and 0.5.
    if (!(left_ > right_)) return false;
    if (!set_) return false;
    // A fixed end sits on the curve itself, which must then lie strictly inside the band: 1 and -1
    // pass, 2 and 0.5 do not.
    if ((startFixed_ || endFixed_) && !(left_ > 0.0 && right_ < 0.0)) return false;
    if (kind_ < kLines || kind_ > kBiElliptic) return false;
    if (!NormaliseCurves(*set_, scale_, offset_)) {
        // Nothing to scale: every vertex on one point (or none at all).
        set_.reset();
        return false;
    }
    PreprocessCurves(*set_);
    ComputeTangents(*set_);
    // The vertices are in scaled units by now, so the tolerances take the same factor: at scale
    // 0.5 a tolerance of 2 becomes 1.
    set_->SetTolerances(left_ * scale_, right_ * scale_);
    if (!startFixed_ && !endFixed_ && !voronoi_ && left_ > 0.0 && right_ < 0.0) {
        // The set is handed over and a replacement, possibly null, comes back. The settings below
        // are therefore written after this step, onto the set that is really fitted.
        set_ = RefineCurves(std::move(set_), refinePasses_);
        if (!set_) return false;
    }
    set_->kind = kind_;
    set_->twoSided = twoSided_;
    set_->strategy = 2;
    set_->transitions = transitions_;
    set_->candidates = candidates_;
    set_->voronoi = voronoi_;
    set_->keepBands = keepBands_;
    if (voronoi_) {
        if (!voronoi_state_) voronoi_state_ = std::make_unique<VoronoiState>();
        // The set only borrows this state; the object keeps it when a set is released and reuses
        // it for later runs.
        set_->voronoiState = voronoi_state_.get();
    }
    set_->SetEndConstraints(startFixed_, endFixed_);
    if (!set_->Approximate()) {
        set_.reset();
        return false;
    }
    return true;
}

bool CurveApproximation::Approximate(OutputHandler& handler) {
    // Only the elements are handed out: the bands may go as soon as each curve is fitted.
    keepBands_ = false;
    const bool prepared = Prepare();
    // Restored before the result is looked at, so a later direct Prepare keeps its bands even if
    // this run failed.
    keepBands_ = true;
    if (!prepared) return false;
    Emit(handler);
    set_.reset();
    return true;
}

void CurveApproximation::Emit(OutputHandler& h) {
    const double s = scale_;
    const Pt off = offset_;
    // Undoes the scaling: with s = 2 and off.x = 10, a scaled 6 goes out as 13. Lengths such as
    // the ellipse axes are divided by s without the offset, and axis directions pass unchanged.
    auto X = [&](Pt p) { return p.x / s + off.x; };
    auto Y = [&](Pt p) { return p.y / s + off.y; };
    auto line = [&](Pt a, Pt b) { h.Line(X(a), Y(a), X(b), Y(b)); };
    auto arc = [&](Pt a, Pt b, Pt c, bool ccw) { h.Arc(X(a), Y(a), X(b), Y(b), X(c), Y(c), ccw); };
    auto ell = [&](const ApxEll& e) {
        h.EllipticArc(X(e.start.pos), Y(e.start.pos), X(e.end.pos), Y(e.end.pos), X(e.centre), Y(e.centre),
                      e.ccw, e.axis.x, e.axis.y, e.axisA / s, e.axisB / s);
    };
    h.BeginOutput(static_cast<int>(set_->curves.size()));
    for (auto& c : set_->curves) {
        if (!c->elements || c->elements->empty()) {
            // An empty curve still gets its begin and end calls, so the receiver sees as many
            // curves as BeginOutput announced.
            h.BeginCurve(0, 0.0, 0.0);
            h.EndCurve();
            continue;
        }
        // Must mirror the switch below, since the receiver is told the number of drawing calls,
        // not of elements: a line, a two-arc biarc and a cubic give 1 + 2 + 1 = 4.
        int calls = 0;
        for (auto& e : *c->elements) {
            ++calls;
            if (e->kind == ApxElem::kBiarc && static_cast<ApxBiarc&>(*e).IsTwoArcs()) ++calls;
            if (e->kind == ApxElem::kBiEll) {
                auto& b = static_cast<ApxBiEll&>(*e);
                if (!b.straight && b.second) ++calls;
            }
        }
        Pt first = c->elements->front()->start.pos;
        h.BeginCurve(calls, X(first), Y(first));
        for (auto& e : *c->elements) {
            switch (e->kind) {
                case ApxElem::kBiarc: {
                    auto& b = static_cast<ApxBiarc&>(*e);
                    if (b.shape == ApxBiarc::kOneArc) {
                        arc(b.start.pos, b.end.pos, b.c1, b.ccw1);
                    } else if (b.IsTwoArcs()) {
                        arc(b.start.pos, b.junction, b.c1, b.ccw1);
                        arc(b.junction, b.end.pos, b.c2, b.ccw2);
                    } else {
                        line(b.start.pos, b.end.pos);
                    }
                    break;
                }
                case ApxElem::kEll: {
                    auto& el = static_cast<ApxEll&>(*e);
                    if (el.straight)
                        line(el.start.pos, el.end.pos);
                    else
                        ell(el);
                    break;
                }
                case ApxElem::kSpline: {
                    auto& sp = static_cast<ApxSpline&>(*e);
                    h.Cubic(X(sp.start.pos), Y(sp.start.pos), X(sp.ctrl1), Y(sp.ctrl1), X(sp.ctrl2),
                            Y(sp.ctrl2), X(sp.end.pos), Y(sp.end.pos));
                    break;
                }
                case ApxElem::kBiEll: {
                    auto& b = static_cast<ApxBiEll&>(*e);
                    if (b.straight) {
                        line(b.start.pos, b.end.pos);
                    } else {
                        // Relies on first being set whenever the element is not straight; only
                        // second is optional.
                        ell(*b.first);
                        if (b.second) ell(*b.second);
                    }
                    break;
                }
                default:
                    line(e->start.pos, e->end.pos);
                    break;
            }
        }
        h.EndCurve();
    }
    h.EndOutput();
}

}  // namespace apx
