// A holding-tab line: a line with a tab height and the fractions of it reached at the start and at the
// end, so a tab can ramp up, stay and ramp down.
#pragma once
#include "geometry/gePoint2.h"
#include "geometry/vdLineSpan.h"

class vdTabLineSpan : public vdLineSpan {
    DECLARE_SERIAL(vdTabLineSpan)
public:
    vdTabLineSpan() = default;
    vdTabLineSpan(const gePoint3& start, const gePoint3& end, double height)
        : vdLineSpan(start, end, vdKindTabLine), m_height(height) {}

    void Serialize(CArchive& ar) override;
    vdSpan* Clone() const override;
    // Both pieces are tab lines of the same height; the ratio at the cut is interpolated.
    bool SplitAt(double t, vdSpan*& first, vdSpan*& second) const override;

    double GetHeight() const { return m_height; }
    void SetHeight(double height) { m_height = height; }
    double GetStartRatio() const { return m_startRatio; }
    double GetEndRatio() const { return m_endRatio; }
    // Each clamped to [0, 1].
    void SetRatios(double startRatio, double endRatio);
    // Sets each end's z to its ratio of the height, added to the end's own z unless absolute.
    void ApplyHeight(bool absolute);

    // The arc a chord of a tab was cut from, held in memory only (never stored): a toolpath cuts
    // the chords of a flat tab as the arc they stand for. Clones and split pieces keep it.
    void SetSourceArc(const gePoint2& centre, bool counterClockwise);
    bool HasSourceArc() const { return m_hasSourceArc; }
    const gePoint2& GetSourceArcCentre() const { return m_arcCentre; }
    bool IsSourceArcCounterClockwise() const { return m_arcCounterClockwise; }

private:
    void CopySourceArc(const vdTabLineSpan& from);

    double m_height = 0.0;
    double m_startRatio = 1.0;
    double m_endRatio = 1.0;
    bool m_hasSourceArc = false;
    gePoint2 m_arcCentre;
    bool m_arcCounterClockwise = true;
};
