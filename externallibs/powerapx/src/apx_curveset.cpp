/*
 * Takes a set of polylines from raw vertices to fitted elements. NormaliseCurves, PreprocessCurves
 * and ComputeTangents prepare the vertices; RefineCurves can replace curves that have runs of
 * sharp turns by a line fit, and Approximate builds the bands and fits the elements. Widths travel
 * with each curve, and refining spends part of them, so that a later fit works with what remains.
 */
#include "externallibs/powerapx/src/apx_curveset.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "externallibs/powerapx/src/apx_elem.h"
#include "externallibs/powerapx/src/apx_shared.h"
#include "externallibs/powerapx/src/band_grid.h"
#include "externallibs/powerapx/src/voronoi_side.h"

namespace apx {

namespace {
std::vector<ApxCurve*> Raw(ApxCurveSet& set) {
    std::vector<ApxCurve*> r;
    for (auto& c : set.curves) r.push_back(c.get());
    return r;
}
}  // namespace

// Looks for runs of more than five vertices whose turn per unit of following edge exceeds the
// threshold, and returns the smallest mean edge length of such a run, or 0. With width 2 the
// threshold is about 4.71, so a turn of 0.5 before an edge of 0.1 has rate 5 and counts. Flatter
// edges are bridged until their summed length passes half the width. The first and last points are
// not judged, even on a closed curve.
double ApxCurve::SharpRunLength() const {
    if (count_ < 3) return 0.0;
    double width = m_dl - m_dr;
    if (!(width > 0.0)) return 0.0;
    double threshold = 9.42477796076938 / width;
    double runGap = width / 2.0;
    std::vector<Pt> pts;
    for (ApxVertex* v = head_->next; v != head_; v = v->next) pts.push_back(v->Pos());
    bool open = false;
    double total = 0.0, gap = 0.0, best = 0.0;
    int sharp = 0;
    Pt firstSharp, lastSharp;
    auto close = [&]() {
        if (open && sharp > 5 && !(lastSharp == firstSharp)) {
            double value = total / sharp;
            if (best == 0.0 || value < best) best = value;
        }
        open = false;
    };
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        Pt q = pts[i - 1], r = pts[i], s = pts[i + 1];
        double len = Len(s - r);
        // Rounding can push the cosine just past 1, where acos gives NaN.
        double angle = std::acos(std::clamp(CosAngle(r - q, s - r), -1.0, 1.0));
        double rate = len > 0.0 ? angle / len : (angle > 0.0 ? INFINITY : 0.0);
        if (rate > threshold) {
            if (!open) {
                open = true;
                firstSharp = r;
                total = 0.0;
                sharp = 0;
            }
            total += len;
            ++sharp;
            lastSharp = r;
            gap = 0.0;
        } else if (open) {
            gap += len;
            if (gap > runGap) close();
        }
    }
    close();
    return best;
}

void ApxCurveSet::SetTolerances(double l, double r) {
    left = l;
    right = r;
    for (auto& c : curves) c->SetWidths(l, r);
}

void ApxCurveSet::SetEndConstraints(bool s, bool e) {
    for (auto& c : curves) {
        c->startFixed = s;
        c->endFixed = e;
    }
}

// One factor serves both axes, so shapes keep their proportions and the longer extent becomes 1.
// Vertices spanning x 10 to 14 and y 0 to 2 get scale 0.25 and offset (10, 0). A zero extent
// counts as an infinite scale and loses to the other axis. On false no vertex has moved; the
// widths are not scaled here.
bool NormaliseCurves(ApxCurveSet& set, double& scale, Pt& offset) {
    double minx = DBL_MAX, miny = DBL_MAX, maxx = -DBL_MAX, maxy = -DBL_MAX;
    for (auto& c : set.curves)
        for (ApxVertex* v = c->Head()->next; v != c->Head(); v = v->next) {
            if (!std::isfinite(v->x) || !std::isfinite(v->y)) return false;  // nothing to scale
            minx = std::min(minx, v->x);
            miny = std::min(miny, v->y);
            maxx = std::max(maxx, v->x);
            maxy = std::max(maxy, v->y);
        }
    if (minx > maxx) return false;  // no vertices
    double w = maxx - minx, h = maxy - miny;
    if (!(w > 0.0) && !(h > 0.0)) return false;  // every vertex on one point
    double sx = w > 0.0 ? 1.0 / w : INFINITY;
    double sy = h > 0.0 ? 1.0 / h : INFINITY;
    scale = std::min(sx, sy);
    if (!std::isfinite(scale)) return false;
    offset = {minx, miny};
    for (auto& c : set.curves)
        for (ApxVertex* v = c->Head()->next; v != c->Head(); v = v->next) {
            v->x = (v->x - minx) * scale;
            v->y = (v->y - miny) * scale;
        }
    return true;
}

void PreprocessCurves(ApxCurveSet& set) {
    for (auto& c : set.curves) c->Preprocess();
    std::erase_if(set.curves, [](const std::unique_ptr<ApxCurve>& c) {
        return c->Count() < (c->IsClosed() ? 3 : 2);
    });
}

void ComputeTangents(ApxCurveSet& set) {
    for (auto& c : set.curves) c->ComputeTangents();
}

// The qualified name is needed, as the member hides the free function.
bool ApxCurveSet::CheckBandOverlaps() { return apx::CheckBandOverlaps(Raw(*this)); }

// saved holds the full widths of the marked curves in set order, one pair for each, and is used up
// from the front.
std::unique_ptr<ApxCurveSet> RebuildCurves(ApxCurveSet& set, std::deque<std::pair<double, double>>& saved) {
    for (auto& c : set.curves) c->BuildBandParts();
    for (auto& c : set.curves) c->ClipAtTriangleApexes();
    if (!set.CheckBandOverlaps()) return nullptr;
    auto fresh = std::make_unique<ApxCurveSet>();
    fresh->left = set.left;
    fresh->right = set.right;
    for (auto& c : set.curves) {
        if (!c->marked) {
            auto n = std::make_unique<ApxCurve>(c->IsClosed());
            ForEachVertex(*c, [&](ApxVertex* v) { n->AddVertex(v->x, v->y); });
            n->SetWidths(c->m_dl, c->m_dr);
            n->meanEdge = c->meanEdge;
            fresh->curves.push_back(std::move(n));
            continue;
        }
        c->BuildBoundaries();
        c->BuildBandNodes(true);
        if (!c->Approximate(2, true, 1, 1, false) || saved.empty()) return nullptr;
        const ElemList& segs = *c->elements;
        // The fitted polyline replaces the curve; a closed curve whose chain has collapsed to two
        // segments or fewer is kept as an open one.
        auto n = std::make_unique<ApxCurve>(c->IsClosed() && segs.size() > 2);
        // In a closed chain the last element ends where the first starts, so only an open curve
        // adds its end point.
        for (auto& e : segs) n->AddVertex(e->start.pos.x, e->start.pos.y);
        if (!c->IsClosed() && !segs.empty()) n->AddVertex(segs.back()->end.pos.x, segs.back()->end.pos.y);
        auto pair = saved.front();
        saved.pop_front();
        // The line fit used up the narrowed widths, so the new curve keeps the rest: 1 and -1 with
        // a fit at 0.2 and -0.2 leaves 0.8 and -0.8.
        n->SetWidths(pair.first - c->m_dl, pair.second - c->m_dr);
        fresh->curves.push_back(std::move(n));
    }
    PreprocessCurves(*fresh);
    ComputeTangents(*fresh);
    return fresh;
}

std::unique_ptr<ApxCurveSet> RefineCurves(std::unique_ptr<ApxCurveSet> set, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        std::deque<std::pair<double, double>> saved;
        bool any = false;
        for (auto& c : set->curves) {
            double len = c->SharpRunLength();
            c->marked = len != 0.0;
            if (!c->marked) continue;
            any = true;
            // The full widths are saved before SetWidths overwrites them, as RebuildCurves
            // subtracts from them. A band on both sides is cut to at most len: 1 and -1 with len
            // 0.2 become 0.2 and -0.2.
            saved.emplace_back(c->m_dl, c->m_dr);
            if (c->m_dl <= 0.0)
                c->SetWidths(0.0, -len);
            else if (c->m_dr >= 0.0)
                c->SetWidths(len, 0.0);
            else
                c->SetWidths(std::min(c->m_dl, len), std::max(-len, c->m_dr));
        }
        if (!any) return set;
        auto fresh = RebuildCurves(*set, saved);
        if (!fresh) return nullptr;
        set = std::move(fresh);
    }
    return set;
}

bool ApxCurveSet::ApproximateCurves(int strat, bool two, int k) {
    bool all = true;
    for (auto& c : curves)
        if (!c->Approximate(strat, two, k, candidates, voronoi)) all = false;
    return all;
}

bool ApxCurveSet::Approximate() {
    // SetMargin can narrow the widths, so it has to run before a band is built from them.
    for (auto& c : curves) {
        c->kind = kind;
        c->SetMargin();
    }
    bool result;
    if (voronoi) {
        if (left - right < 4e-6 || !voronoiState) return false;
        if (!ComputeInputDiagram(*voronoiState, *this)) return false;
        if (!ComputeBandOffsets(*voronoiState, *this)) return false;
        if (!ComputeBandDiagram(*voronoiState, *this)) return false;
        // This path is fitted one-sided, whatever twoSided says.
        result = ApproximateCurves(strategy, false, kind);
        if (result && transitions)
            for (auto& c : curves) c->InsertTransitions(false);
        return result;
    }
    if (left - right < 2e-10) return false;
    bool parts = true;
    for (auto& c : curves)
        if (!c->BuildBandParts()) parts = false;
    if (!parts) return false;
    // The overlap check spans the whole set, so the parts of each curve must be clipped before it.
    for (auto& c : curves) c->ClipAtTriangleApexes();
    if (!CheckBandOverlaps()) return false;
    // From here on each curve is worked on alone, so one curve is taken through to its
    // elements before the next is begun.
    result = true;
    for (auto& c : curves) {
        c->BuildBoundaries();
        c->BuildBandNodes(twoSided);
        c->BalanceBandNodes();
        if (kind == 3 || kind == 5) c->FlattenBoundaryArcs();
        if (!c->Approximate(strategy, twoSided, kind, candidates, voronoi)) result = false;
        // Transitions are inserted after this loop, so the bands are kept until then.
        if (!keepBands && !transitions) c->ReleaseBand();
    }
    if (result && transitions)
        for (auto& c : curves) c->InsertTransitions(twoSided);
    return result;
}

}  // namespace apx
