#pragma once
// The public face of the curve approximation: set the parameters, describe curves vertex by
// vertex, run, and receive the fitted chains through an output handler. Each object holds one
// fitting run's state, so separate objects can be used independently.

#include <memory>

#include "externallibs/powerapx/src/apx_primitives.h"

namespace apx {

class ApxCurveSet;
class ApxElem;
struct VoronoiState;

// Receiver of fitted chains. Points are in the caller's coordinates; every operation has an empty
// default body, so a receiver overrides only what it uses.
class OutputHandler {
public:
    virtual ~OutputHandler() = default;
    virtual void BeginOutput(int /*curveCount*/) {}
    virtual void BeginCurve(int /*elementCount*/, double /*x*/, double /*y*/) {}
    virtual void Line(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/) {}
    virtual void Arc(double /*sx*/, double /*sy*/, double /*ex*/, double /*ey*/, double /*cx*/,
                     double /*cy*/, bool /*ccw*/) {}
    virtual void EllipticArc(double /*sx*/, double /*sy*/, double /*ex*/, double /*ey*/, double /*cx*/,
                             double /*cy*/, bool /*ccw*/, double /*axisX*/, double /*axisY*/,
                             double /*firstAxis*/, double /*secondAxis*/) {}
    virtual void Cubic(double /*sx*/, double /*sy*/, double /*c1x*/, double /*c1y*/, double /*c2x*/,
                       double /*c2y*/, double /*ex*/, double /*ey*/) {}
    virtual void EndCurve() {}
    virtual void EndOutput() {}
};

class CurveApproximation {
public:
    enum Kind { kLines = 1, kBiarcs = 2, kElliptic = 3, kSplines = 4, kBiElliptic = 5 };

    CurveApproximation();
    ~CurveApproximation();
    CurveApproximation(const CurveApproximation&) = delete;
    CurveApproximation& operator=(const CurveApproximation&) = delete;

    // Tolerances are signed offsets of the band's edges, positive to the left of travel.
    void SetParameters(int kind, double leftTolerance, double rightTolerance, bool transitions,
                       bool twoSided, bool voronoiMode);
    void SetEndConstraints(bool startFixed, bool endFixed);
    void BeginCurve(bool closed);
    void AddVertex(double x, double y);
    // All or nothing: either every curve is handed to the handler and the curves are released,
    // or nothing is handed out and false is returned.
    bool Approximate(OutputHandler& handler);
    bool Prepare();
    void Clear();

    bool HasCurves() const { return set_ != nullptr; }
    double Scale() const { return scale_; }
    Pt Offset() const { return offset_; }
    const ApxCurveSet* CurveSet() const { return set_.get(); }

private:
    void Emit(OutputHandler& handler);

    int kind_ = 1;
    double left_ = 0.0, right_ = 0.0;
    bool transitions_ = false, twoSided_ = false, voronoi_ = false;
    int refinePasses_ = 5;
    int candidates_ = 5;
    bool startFixed_ = false, endFixed_ = false;
    // False while Approximate runs: nothing reads the curves' bands after their fit.
    bool keepBands_ = true;
    std::unique_ptr<ApxCurveSet> set_;
    // The Voronoi toolkit and the band-edge lists of Voronoi-mode runs; made on first use.
    std::unique_ptr<VoronoiState> voronoi_state_;
    double scale_ = 1.0;
    Pt offset_;
};

}  // namespace apx
