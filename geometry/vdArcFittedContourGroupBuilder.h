// Turns the fitted chains of a curve approximation back into contours: one contour per curve, in
// the order the curves were described, collected in an owning group that the caller takes.
#pragma once
#include <memory>

#include "externallibs/powerapx/src/curve_approximation.h"

class vdContour;
class vdContourGroup;

class vdArcFittedContourGroupBuilder : public apx::OutputHandler {
public:
    // tolerance: the tolerance every built contour gets.
    explicit vdArcFittedContourGroupBuilder(double tolerance);
    ~vdArcFittedContourGroupBuilder() override;
    vdArcFittedContourGroupBuilder(const vdArcFittedContourGroupBuilder&) = delete;
    vdArcFittedContourGroupBuilder& operator=(const vdArcFittedContourGroupBuilder&) = delete;

    void BeginCurve(int elementCount, double x, double y) override;
    void Line(double x1, double y1, double x2, double y2) override;
    void Arc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw) override;
    // Elliptic arcs are dropped: contours have no elliptic span and the program never asks for them.
    void Cubic(double sx, double sy, double c1x, double c1y, double c2x, double c2y, double ex,
               double ey) override;
    void EndCurve() override;

    // The built contours so far (null once taken).
    const vdContourGroup* GetGroup() const { return m_group.get(); }
    // Hands the group to the caller, who owns it from then on; the builder keeps none.
    vdContourGroup* TakeGroup();

private:
    // The current contour, started at (x, y) when it has no span yet; null between curves.
    vdContour* Current(double x, double y);

    std::unique_ptr<vdContour> m_current;
    std::unique_ptr<vdContourGroup> m_group;
    double m_tolerance;
    // A piece the contour refused: the contour would not follow the fitted chain, so it is dropped.
    bool m_broken = false;
};
