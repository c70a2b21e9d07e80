// Small drawing objects for the drawing layer's tests: a box with a square contour that hits near
// its centre, and counters of what a view asked of it.
#pragma once
#include <initializer_list>
#include <memory>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadView.h"
#include "geometry/vdContour.h"

// A contour of straight lines through the points; closed when the last point is the first.
inline vdContour* TestLines(std::initializer_list<gePoint2> points)
{
    auto* contour = new vdContour(-1, 0.001);
    // The first point is read without a test, so the list must not be empty. Three points give two
    // lines, and a single point gives an empty contour. The caller owns the result.
    auto it = points.begin();
    gePoint2 previous = *it;
    for (++it; it != points.end(); ++it) {
        contour->AddLine(gePoint3(previous, 0), gePoint3(*it, 0), vdKindLine);
        previous = *it;
    }
    return contour;
}

class TestBox : public vcCadObject {
public:
    explicit TestBox(const gePoint2& centre = {0, 0}, double half = 1.0) : m_centre(centre), m_half(half)
    {
        // The contour holds the bottom and right sides only and stays open; the bounds are worked
        // out from the centre and half size instead.
        m_contour.AddLine(centre + gePoint2(-half, -half), centre + gePoint2(half, -half));
        m_contour.AddLine(centre + gePoint2(half, -half), centre + gePoint2(half, half));
    }

    vcCadObject* Clone() const override
    {
        // Built anew from centre and half size, so the copy's counters, refused and bitmap start
        // at their defaults and its draws are counted apart from the original's.
        auto* copy = new TestBox(m_centre, m_half);
        copy->CopyAttributes(this);
        return copy;
    }
    void Transform(const geMatrix3& m) override
    {
        // Only the centre goes through the matrix: scaling by 2 about the origin takes (3, 0) to
        // (6, 0) and leaves m_half alone. The bounds depend on the centre, so they must be
        // invalidated with it.
        m_centre = m.TransformXY(m_centre);
        IncrementEditCount();
        InvalidateBounds();
    }
    bool HitTest(vCursorHitQuery& query) override
    {
        // Measured from the centre, not the outline, and in squares: with toleranceSquared 0.25, a
        // point 0.3 away (0.09) hits.
        if ((query.point - m_centre).LengthSquared() > query.toleranceSquared)
            return false;
        query.SetResult(new vCursorHitInfo(vCursorHitInfo::node, this, m_centre, query.point));
        return true;
    }
    void Draw(vcCadView*, const vcCadLayer*, vcCadObjectGroup*) override { ++draws; }
    void DrawTransformed(vcCadView*, const geMatrix3& m, uint32_t) override
    {
        ++transformedDraws;
        lastPlacement = m;
    }
    vdContour* GetContour() override { return &m_contour; }
    // One shared bit is enough to refuse: with refused at 6, a mask of 3 leaves 2 and answers
    // false. The default 0 refuses nothing.
    bool SupportsOperation(uint32_t mask) const override { return (mask & refused) == 0; }
    void RecomputeBounds() override
    {
        ++recomputes;
        m_bounds.AddPoint(m_centre - gePoint2(m_half, m_half));
        m_bounds.AddPoint(m_centre + gePoint2(m_half, m_half));
    }
    bool IsBitmapObject() const override { return bitmap; }

    const gePoint2& Centre() const { return m_centre; }

    uint32_t refused = 0;
    bool bitmap = false;
    int draws = 0;
    int transformedDraws = 0;
    int recomputes = 0;
    geMatrix3 lastPlacement;

private:
    gePoint2 m_centre;
    double m_half;
    vdContour m_contour{-1, 0.001};
};
