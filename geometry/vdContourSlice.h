// One side of an envelope: a run of a contour's spans resampled at equal arc-length steps, so that a
// point at a fraction of the side's length is found by one interpolation.
#pragma once
#include <vector>

#include "geometry/gePoint2.h"

class vdContour;

class vdContourSlice {
public:
    // Samples spans first to last of the contour (reversed when asked): one interval for a side that
    // flattens to a single line, else resolution intervals. False when no samples result.
    bool Build(const vdContour* contour, int firstSpan, int lastSpan, bool reverse, int resolution);
    // The point at fraction t (clamped to [0, 1]) of the side.
    gePoint2 PointAt(double t) const;
    // Same count, same step length exactly, and samples 0 to n - 1 within tol.
    bool IsEqual(const vdContourSlice* other, double tol) const;

    bool IsEmpty() const { return m_samples.empty(); }
    int GetCount() const { return m_count; }
    double GetStepLength() const { return m_stepLength; }
    // Samples 0 to count + 1 (the last repeats sample count).
    const std::vector<gePoint2>& GetSamples() const { return m_samples; }

private:
    int m_count = 0;
    double m_stepLength = 0.0;
    std::vector<gePoint2> m_samples;
};
