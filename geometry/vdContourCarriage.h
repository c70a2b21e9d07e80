// A position on a contour: a span index and a fraction of that span's length. The carriage does not
// hold the contour; every operation is given it. Moving wraps round closed contours.
#pragma once
#include <cstdint>

#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vdContour;

class vdContourCarriage : public CObject {
    DECLARE_SERIAL(vdContourCarriage)
public:
    vdContourCarriage() = default;
    vdContourCarriage(const vdContourCarriage& other) : CObject(), m_spanIndex(other.m_spanIndex), m_fraction(other.m_fraction) {}
    vdContourCarriage& operator=(const vdContourCarriage&) = default;
    // At the point of the contour nearest p.
    vdContourCarriage(const vdContour* contour, const gePoint2& p);
    // An index below 0 or a fraction outside [0, 1] gives no position.
    vdContourCarriage(int spanIndex, double fraction);

    void Serialize(CArchive& ar) override;

    int GetSpanIndex() const { return m_spanIndex; }
    double GetFraction() const { return m_fraction; }
    gePoint2 GetPoint(const vdContour* contour) const;
    // Moves to the point nearest p and answers it; unset (position kept) when there is none.
    gePoint2 MoveToNearest(const vdContour* contour, const gePoint2& p);
    // Forward for a positive distance, backward for a negative one.
    bool MoveBy(const vdContour* contour, double distance);
    // At the end of an open contour the carriage stops there and answers whether the rest of the
    // distance is below ten times the contour's tolerance.
    bool MoveForward(const vdContour* contour, double distance);
    bool MoveBackward(const vdContour* contour, double distance);

private:
    int32_t m_spanIndex = -1;
    double m_fraction = 0.0;
};
