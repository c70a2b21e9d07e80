// One guide line: a line of infinite length through a point at an angle (degrees). Vertical and
// horizontal guides attract the cursor; guides at other angles are only drawn.
#pragma once
#include "geometry/gePoint2.h"

class vcGuideLine {
public:
    enum Type { vertical = 1, horizontal = 2, angled = 3 };

    vcGuideLine(const gePoint2& point, double angle) : m_point(point), m_angle(angle) {}

    const gePoint2& GetPoint() const { return m_point; }
    void SetPoint(const gePoint2& point) { m_point = point; }
    double GetAngle() const { return m_angle; }
    Type GetType() const;
    // Distance of p from the line.
    double DistanceTo(const gePoint2& p) const;

private:
    gePoint2 m_point;
    double m_angle;
};
