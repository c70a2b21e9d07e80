// Arc and spline fitting of a group's contours through the curve approximation. Contours with sharp
// corners are cut at the corners and each piece is fitted by itself, so the corners stay sharp.
#include <algorithm>
#include <memory>
#include <vector>

#include "externallibs/powerapx/src/curve_approximation.h"
#include "geometry/vdApxVertexCallback.h"
#include "geometry/vdArcFittedContourGroupBuilder.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "geometry/vdReplaceBezierSpans.h"
#include "externallibs/voronoi/vdVoronoiAbort.h"
#include "util/utMessageBox.h"

vdContourGroup* vdContourGroup::CreateFitted(int elementType, double left, double right, bool transitions,
                                             bool voronoi, bool skipOrientation, double cornerAngle,
                                             double cornerMinLength)
{
    if (IsEmpty())
        return nullptr;
    if (left <= 0.0 && right <= 0.0)
        left = right = GetFirstContour()->GetTolerance();
    const double tolerance = std::max(left, right);

    // The diagram needs every contour closed and the nesting oriented; otherwise fit in band mode.
    const bool useVoronoi = voronoi && GetCount() >= 2 && CountOpen() == 0;
    if (useVoronoi && !skipOrientation)
        vdContourTree nesting(this, false, true, true, tolerance, nullptr);

    const int kind = elementType == 1   ? apx::CurveApproximation::kSplines
                     : elementType == 2 ? apx::CurveApproximation::kLines
                                        : apx::CurveApproximation::kBiarcs;
    apx::CurveApproximation approximation;
    approximation.SetParameters(kind, left, -right, transitions, true, useVoronoi);

    const double flattenTol = tolerance / 2.0;
    auto fitted = std::make_unique<vdContourGroup>(true);
    for (vdContour* contour : GetContours()) {
        vdContour* result = cornerAngle > 0.0 && contour->HasCorner(cornerAngle, cornerMinLength)
                                ? FitContourAtCorners(approximation, contour, flattenTol, cornerAngle,
                                                      cornerMinLength)
                                : FitContour(approximation, contour, flattenTol);
        fitted->AddContour(result);
    }
    return fitted.release();
}

namespace {
// The spans from first to last (exclusive) as one new open contour.
std::unique_ptr<vdContour> CopyOfRun(const vdContour& contour, vdSpanList::const_iterator first,
                                     vdSpanList::const_iterator last)
{
    auto run = std::make_unique<vdContour>(contour.GetTolerance());
    for (; first != last; ++first)
        run->AddSpan((*first)->Clone());
    return run;
}
}  // namespace

bool vdReplaceBezierSpans(vdContourGroup& group, double tolerance, bool bezierOnly)
{
    const auto replaced = [bezierOnly](const vdSpan* span) {
        return span->IsBezier() || (!bezierOnly && !span->IsLine() && !span->IsArc());
    };
    bool ok = true;
    for (vdContour* contour : group.GetContours()) {
        const vdSpanList& spans = contour->GetSpans();
        if (std::none_of(spans.begin(), spans.end(), replaced))
            continue;
        const double tol = tolerance > 0.0 ? tolerance : contour->GetTolerance();
        // The fit keeps within half the band of the flattened curve, which lies within a quarter of
        // it: the arcs stay within the tolerance of the curve itself.
        apx::CurveApproximation approximation;
        approximation.SetParameters(apx::CurveApproximation::kBiarcs, tol / 2.0, -tol / 2.0, false, true, false);
        auto rebuilt = std::make_unique<vdContour>(contour->GetTolerance());
        bool fitted = true;
        for (auto it = spans.begin(); it != spans.end() && fitted;) {
            auto end = it;
            const bool curve = replaced(*it);
            while (end != spans.end() && replaced(*end) == curve)
                ++end;
            std::unique_ptr<vdContour> run = CopyOfRun(*contour, it, end);
            if (curve) {
                std::unique_ptr<vdContour> arcs(group.FitContour(approximation, run.get(), tol / 4.0));
                const vdSpanList& out = arcs ? arcs->GetSpans() : spans;
                fitted = arcs && !arcs->IsEmpty() && std::none_of(out.begin(), out.end(), replaced);
                run = std::move(arcs);
            }
            if (fitted)
                rebuilt->Append(run.release());
            it = end;
        }
        if (!fitted || rebuilt->IsEmpty()) {
            ok = false;
            continue;
        }
        contour->RemoveAllSpans();
        contour->Append(rebuilt.release());
    }
    return ok;
}

vdContour* vdContourGroup::FitContour(apx::CurveApproximation& approximation, const vdContour* contour,
                                      double flattenTol) const
{
    if (!contour)
        return nullptr;
    // An open contour keeps its ends exactly; a closed one may start its chain anywhere.
    const bool closed = contour->IsClosed();
    approximation.SetEndConstraints(!closed, !closed);
    approximation.BeginCurve(closed);
    vdApxVertexFeed feed{&approximation};
    contour->Flatten(vdApxVertexCallback, &feed, false, flattenTol);

    vdArcFittedContourGroupBuilder builder(IsEmpty() ? contour->GetTolerance() : GetFirstContour()->GetTolerance());
    bool aborted = false;
    try {
        approximation.Approximate(builder);
    } catch (const vdVoronoiAbort&) {
        // The Voronoi side of the approximation gave up; the input stands in for the fit.
        aborted = true;
        utMessageBox(L"Internal Error - 0x39DF", MB_OK);
    }
    // The curve stays in the set when the run failed its first checks; the next fit starts afresh.
    approximation.Clear();

    std::unique_ptr<vdContourGroup> curves(builder.TakeGroup());
    if (!aborted && curves->GetCount() == 1)
        return curves->RemoveFirstContour();
    return contour->Clone();
}

vdContour* vdContourGroup::FitContourAtCorners(apx::CurveApproximation& approximation, vdContour* contour,
                                               double flattenTol, double cornerAngle,
                                               double cornerMinLength) const
{
    if (!contour || cornerAngle <= 0.0)
        return nullptr;
    vdSpanPos corner = contour->FindCorner(nullptr, cornerAngle, cornerMinLength);
    if (corner == contour->EndPosition())
        return contour->Clone();
    // A closed contour starts at its first corner, so no piece runs across a corner. An open one
    // keeps its start and its first piece runs up to that corner.
    contour->SetStartNearest((*corner)->GetStartXY());

    const int spanCount = contour->GetSpanCount();
    std::vector<std::unique_ptr<vdContour>> pieces;
    int copied = 0;
    vdSpanPos pos = contour->GetHeadPosition();
    while (pos != contour->EndPosition()) {
        vdSpanPos first = pos;
        const vdSpanPos next = contour->FindCorner(&first, cornerAngle, cornerMinLength);
        auto piece = std::make_unique<vdContour>(contour->GetTolerance());
        for (; pos != next; ++pos, ++copied) {
            vdSpan* copy = (*pos)->Clone();
            if (!copy || !piece->AddSpan(copy)) {
                delete copy;
                return contour->Clone();
            }
        }
        if (copied > spanCount)
            return contour->Clone();
        // A piece that runs from a corner all the way round back to it (a contour with one corner)
        // would be fitted as a closed curve, free to round the corner off; as two open halves both
        // ends are held at the corner.
        if (piece->IsClosed() && piece->GetSpanCount() > 1) {
            vdContour* half = piece->SplitOff(piece->GetSpan(piece->GetSpanCount() / 2), false);
            pieces.push_back(std::move(piece));
            piece.reset(half);
        }
        pieces.push_back(std::move(piece));
    }

    auto result = std::make_unique<vdContour>(contour->GetTolerance());
    for (std::unique_ptr<vdContour>& piece : pieces) {
        if (!piece || piece->IsEmpty())
            return contour->Clone();
        if (piece->GetSpanCount() == 1 && piece->GetFirstSpan()->IsLine()) {
            result->Append(piece.release());
            continue;
        }
        std::unique_ptr<vdContour> fitted(FitContour(approximation, piece.get(), flattenTol));
        if (!fitted || fitted->IsEmpty() || fitted->IsPoint())
            return contour->Clone();
        result->Append(fitted.release());
    }
    return result.release();
}
