// A position on a base curve that moves forward and back by distances, reporting the point there
// (optionally moved sideways along the normal) and the curve's left-hand normal.
#pragma once
#include <cstdint>

#include "geometry/gePoint2.h"

class txtBaseCurve;

class txtCurveWalker {
public:
    enum Mode { atStart = 0, atEnd = 1, atMiddle = 2 };

    txtCurveWalker(const txtBaseCurve* curve, double offset, int mode);

    // Puts the walker at the start, end or middle and then advances by distance without wrapping;
    // an unknown mode changes nothing and answers false.
    bool Reset(double distance, int mode);
    // Moves along the curve. Past an end an open walk stops there and answers false; with wrap the
    // walk continues from the other end.
    bool Advance(double distance, bool wrap);

    gePoint2 GetPoint();
    gePoint2 GetNormal();
    double GetDistance() const { return m_distance; }
    int GetSegment() const { return m_segment; }
    double GetOffset() const { return m_offset; }

private:
    void ToStart();
    void ToEnd();

    const txtBaseCurve* m_curve;
    double m_offset;
    double m_distance = 0.0;
    int32_t m_segment = 0;
    double m_inSegment = 0.0;
    gePoint2 m_normal;
};
