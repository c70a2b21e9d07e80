// Fitting a traced boundary into a smooth contour of lines and cubic Béziers, in pixel-corner
// units: straight runs, the optimal polygon, vertex adjustment, corner analysis with smoothing,
// and the joining of curve runs into fewer Béziers (the well-known polygon-tracing stages).
#pragma once
#include <memory>
#include <vector>

#include "geometry/gePoint2.h"

class imgBoundary;
class utProgressBar;
class vdContour;

// The working record of one fit.
struct imgPath {
    struct Segment {
        int tag = 0;  // 1 corner, 2 curve
        gePoint2 c[3];
        gePoint2 vertex;
        double alpha = 0.0;
        double alpha0 = 0.0;  // before clamping
        double beta = 0.5;
    };
    static constexpr int kCorner = 1;
    static constexpr int kCurve = 2;

    struct Sums {
        double x = 0, y = 0, x2 = 0, xy = 0, y2 = 0;
    };

    int n = 0;
    // How far, in pixels, a joined Bézier may stray from the segments it replaces.
    double optimiseTolerance = 0.2;
    // The corner threshold of the corner analysis, within [0.1, 5].
    double cornerThreshold = 1.0;
    // Asked now and then during the longer stages, so that a cancel stops the fit of a boundary
    // of tens of thousands of points; none: the fit runs to its end.
    utProgressBar* progress = nullptr;
    long work = 0;  // steps since the progress was last asked
    bool stopped = false;  // cancelled through the progress
    std::vector<int> px, py;  // the boundary's corners
    char sign = '+';          // '-' for a hole
    int x0 = 0, y0 = 0;
    std::vector<int> lon;
    std::vector<Sums> sums;
    std::vector<int> polygon;          // optimal polygon: point indices
    std::vector<Segment> curve;        // adjusted / smoothed, one segment per polygon vertex
    bool smoothed = false;
    std::vector<Segment> optimised;    // after curve optimisation
};

// The corner threshold of the fits that are given none, clamped to [0.1, 5]; 1 unless set.
void SetTraceCornerThreshold(double value);
double GetTraceCornerThreshold();

// The contour of one boundary, or none (fewer than 3 points, or a stage that failed). Each flag
// needs the ones before it: fit the polygon, adjust its vertices, smooth, optimise the curves.
std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise);
// The same with the tolerance of the curve joining in pixels (0.2 above; larger gives fewer,
// looser Béziers). A tolerance of 0 or less takes 0.2.
std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise, double optimiseTolerance);
// The same with its own corner threshold (clamped to [0.1, 5]), whatever the one set above: fits
// on several threads at once each keep theirs. The progress, when given, is updated now and then
// during a long fit; a cancel through it gives no contour.
std::unique_ptr<vdContour> TraceBoundaryToContour(const imgBoundary& boundary, bool fitPolygon, bool adjustVertices,
                                                  bool smooth, bool optimise, double optimiseTolerance,
                                                  double cornerThreshold, utProgressBar* progress = nullptr);

// The contour made from the furthest stage the record holds, closed, with nearly straight pairs of
// lines merged.
std::unique_ptr<vdContour> PathToContour(const imgPath& path);

// Merges each pair of consecutive lines that turn by less than about 18 degrees where the joint
// lies within 0.4 of the chord of the two; the line after a merge is not compared again.
void MergeStraightTraceSpans(vdContour& contour);
