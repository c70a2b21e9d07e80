/*
 * Builds a contour one point at a time, with the three public append calls feeding a single
 * routine that finds the current end and adds the matching span. The contour itself is the only
 * state, so the next span starts wherever the last one ended.
 */
#include "drawing/vcCadPolyline.h"

#include <memory>

#include "util/utAppServices.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadPolyline, vcCadContour, 1)

double vcCadPolyline::JobTolerance()
{
    // The values differ by a factor of 25, close to the 25.4 millimetres in an inch.
    return GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
}

bool vcCadPolyline::AppendPoint(const gePoint2& point)
{
    return Append(point, SpanKind::line, 0.0);
}

bool vcCadPolyline::AppendBezierPoint(const gePoint2& point)
{
    return Append(point, SpanKind::bezier, 0.0);
}

bool vcCadPolyline::AppendArcPoint(const gePoint2& point, double bulge)
{
    return Append(point, SpanKind::arc, bulge);
}

bool vcCadPolyline::Append(const gePoint2& point, SpanKind kind, double bulge)
{
    if (point.IsUnset())
        return false;
    const gePoint3 p(point, 0.0);
    InvalidateBounds();
    vdContour* contour = GetContour();
    if (!contour || contour->IsEmpty()) {
        if (!contour) {
            contour = new vdContour(-1, JobTolerance());
            SetContour(contour);
        }
        // The first point only sets the start, so its kind and bulge have no effect.
        return contour->MoveTo(p);
    }
    gePoint3 e;
    // A contour of one point holds that point as a span. Its position is saved before the span is
    // deleted, and the new span then takes its place as the first.
    if (contour->IsPoint()) {
        e = contour->GetFirstSpan()->GetStart();
        contour->DeleteFirstSpan();
    } else {
        e = contour->GetLastSpan()->GetEnd();
    }
    switch (kind) {
    case SpanKind::line:
        return contour->AddLine(e, p, vdKindLine);
    case SpanKind::bezier: {
        const gePoint2 d = point - e.XY();
        // Both control points lie on the chord, which keeps the curve straight: from (0,0) to
        // (3,0) they are (0.999,0) and (1.998,0).
        return contour->AddBezier(e, p, e.XY() + d * 0.333, e.XY() + d * 0.666);
    }
    case SpanKind::arc:
        return contour->AddArc(e, p, bulge, vdKindArc);
    }
    return false;
}

vcCadObject* vcCadPolyline::Clone() const
{
    auto copy = std::make_unique<vcCadPolyline>();
    // If the copy fails, the half-filled object is freed on return.
    if (!CopyInto(copy.get()))
        return nullptr;
    return copy.release();
}

void vcCadPolyline::Serialize(CArchive& ar)
{
    vcCadContour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vcCadPolyline::Serialize - wrong version");
}
