// The contour object that the polyline tool and the polyline form build point by point: each point
// extends the contour by a line, a straight Bézier (for node editing to bend) or an arc.
#pragma once
#include "drawing/vcCadContour.h"

class vcCadPolyline : public vcCadContour {
    DECLARE_SERIAL(vcCadPolyline)
public:
    vcCadPolyline() = default;

    // The contour tolerance of new polylines in the job's units.
    static double JobTolerance();

    // The first point starts the contour as a single point; later ones append a span from the end.
    bool AppendPoint(const gePoint2& point);
    bool AppendBezierPoint(const gePoint2& point);
    bool AppendArcPoint(const gePoint2& point, double bulge);

    vcCadObject* Clone() const override;
    // The contour object's part, then version 1.
    void Serialize(CArchive& ar) override;

private:
    enum class SpanKind { line, bezier, arc };
    bool Append(const gePoint2& point, SpanKind kind, double bulge);
};
