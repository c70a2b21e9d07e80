// A straight span.
#pragma once
#include "geometry/vdSpan.h"

class vdLineSpan : public vdSpan {
    DECLARE_SERIAL(vdLineSpan)
public:
    vdLineSpan() = default;
    vdLineSpan(const gePoint3& start, const gePoint3& end, int kind = vdKindLine) : vdSpan(start, end, kind) {}

    void Serialize(CArchive& ar) override;
    // A line kind, or a point: a point span travels as a straight record in the tagged form.
    bool FitsKind(int kind) const override { return IsLineKind(kind) || (kind & 0xFF) == vdKindPoint; }
    vdSpan* Clone() const override;
    // Pieces of kind 1 (the kind of a lead or a link does not survive a cut).
    bool SplitAt(double t, vdSpan*& first, vdSpan*& second) const override;
    // The start and the end; the tolerance and the ends-only flag play no part.
    bool Flatten(vdFlattenCallback callback, void* userData, bool endsOnly, double tol) const override;
    double GetClosestPoint(const gePoint2& p, double* t, gePoint2* point, double tol) const override;
    // Not clamped.
    gePoint2 PointAt(double t, double tol = 0.0) const override;
    gePoint2 GetStartDirection(bool normalise) const override { return ChordDirection(normalise); }
    gePoint2 GetEndDirection(bool normalise) const override { return ChordDirection(normalise); }

protected:
    // Shared by the tab line: the copies at or beyond an end; true when it handled t.
    bool SplitAtEnds(double t, vdSpan*& first, vdSpan*& second, bool& result) const;
    gePoint3 Interpolate(double t) const { return m_start + (m_end - m_start) * t; }
};
