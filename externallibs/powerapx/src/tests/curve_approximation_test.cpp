/*
 * Feeds polylines to CurveApproximation and checks the output calls it makes. Recorder turns those
 * calls into counts, joint positions and dense samples along the pieces, and PolyDist measures how
 * far a sample lies from the input, so a band can be tested without knowing how the pieces were
 * chosen. A test sets parameters, feeds one or more curves, then runs Approximate, or Prepare when
 * the normalised set itself is examined. A run that gets past the parameter check empties the
 * object but keeps its parameters; a rejected one leaves the curves in place.
 */
#include "externallibs/powerapx/src/curve_approximation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "externallibs/powerapx/src/apx_curveset.h"

namespace curve_approximation_test {

using namespace apx;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Records every call and samples each fitted piece densely.
struct Recorder : OutputHandler {
    struct Curve {
        // Starts at -1 so that a missing announcement cannot pass for an announced count of zero.
        int announced = -1;
        Pt begin;
        int calls = 0;
        std::vector<Pt> samples;
        std::vector<std::pair<Pt, Pt>> ends;  // start and end of each call
        int lines = 0;
    };
    int begins = 0, endOutputs = 0, announcedCurves = -1;
    std::vector<Curve> curves;

    void BeginOutput(int n) override {
        ++begins;
        announcedCurves = n;
    }
    // Opens the record that later callbacks append to through curves.back(), so it has to arrive
    // before the first piece of a curve.
    void BeginCurve(int n, double x, double y) override {
        curves.push_back({});
        curves.back().announced = n;
        curves.back().begin = {x, y};
    }
    // Shared by the four piece callbacks, which makes calls the total over the piece types, while
    // lines counts the straight ones alone.
    void Piece(Pt s, Pt e) {
        curves.back().calls++;
        curves.back().ends.push_back({s, e});
    }
    void Line(double x1, double y1, double x2, double y2) override {
        Piece({x1, y1}, {x2, y2});
        curves.back().lines++;
        for (int k = 0; k <= 20; ++k) curves.back().samples.push_back({x1 + (x2 - x1) * k / 20, y1 + (y2 - y1) * k / 20});
    }
    void Arc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw) override {
        Piece({sx, sy}, {ex, ey});
        // The radius comes from the start point; the end point contributes just its angle.
        double r = std::hypot(sx - cx, sy - cy);
        double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
        double d = a1 - a0;
        // atan2 jumps at 180 degrees, so the raw difference can have the wrong sign for the
        // direction. From 170 to -170 degrees d is -340; counter-clockwise adds 360 and gives the
        // real sweep of 20. Equal angles stay a zero sweep, not a full turn.
        if (ccw && d < 0) d += 2 * kPi;
        if (!ccw && d > 0) d -= 2 * kPi;
        for (int k = 0; k <= 40; ++k) {
            double a = a0 + d * k / 40;
            curves.back().samples.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
    }
    // The axis u must have unit length, since the samples scale it directly; la and lb are full
    // axis lengths and are halved below.
    void EllipticArc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw, double ux,
                     double uy, double la, double lb) override {
        Piece({sx, sy}, {ex, ey});
        Pt u{ux, uy}, c{cx, cy};
        double a = la / 2, b = lb / 2;
        // Gives the ellipse parameter, not the geometric angle, by dividing out the half axes
        // first. With a = 2 and b = 1 the point (1.414, 0.707) in axis coordinates gives 45
        // degrees, though it is seen from the centre at about 27. The sampling formula below needs
        // the parameter.
        auto ang = [&](Pt p) {
            Pt d = p - c;
            return std::atan2(Cross(u, d) / b, Dot(d, u) / a);
        };
        double t0 = ang({sx, sy}), t1 = ang({ex, ey}), d = t1 - t0;
        if (ccw && d < 0) d += 2 * kPi;
        if (!ccw && d > 0) d -= 2 * kPi;
        for (int k = 0; k <= 40; ++k) {
            double t = t0 + d * k / 40;
            curves.back().samples.push_back(c + (a * std::cos(t)) * u + (b * std::sin(t)) * Perp(u));
        }
    }
    // Samples the Bezier form, with a and b as the inner control points; at t = 0.5 the four
    // points weigh 1/8, 3/8, 3/8 and 1/8.
    void Cubic(double sx, double sy, double ax, double ay, double bx, double by, double ex, double ey) override {
        Piece({sx, sy}, {ex, ey});
        for (int k = 0; k <= 40; ++k) {
            double t = k / 40.0, s = 1 - t;
            curves.back().samples.push_back({s * s * s * sx + 3 * s * s * t * ax + 3 * s * t * t * bx + t * t * t * ex,
                                             s * s * s * sy + 3 * s * s * t * ay + 3 * s * t * t * by + t * t * t * ey});
        }
    }
    void EndOutput() override { ++endOutputs; }
};

// Distance to the segment, not to its infinite line: for p = (5, 4) and a segment from (0, 0) to
// (2, 0), t is 2.5, is clamped to 1, and the result is 5, measured from (2, 0).
double SegDist(Pt p, Pt a, Pt b) {
    Pt ab = b - a;
    double l2 = Len2(ab);
    // A zero-length segment counts as the point a, which avoids dividing by zero. Such segments do
    // arise when samples serve as a polyline, because adjoining pieces both record their common
    // joint.
    double t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return Len(p - (a + t * ab));
}

// Unsigned distance to the nearest edge, so it does not tell left from right. A closed polyline
// also gets the edge from its last point to its first and must not be empty.
double PolyDist(Pt p, const std::vector<Pt>& poly, bool closed) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < poly.size(); ++i) best = std::min(best, SegDist(p, poly[i], poly[i + 1]));
    if (closed) best = std::min(best, SegDist(p, poly.back(), poly.front()));
    return best;
}

// Adds one more curve without clearing earlier ones, so repeated calls before a run build up a
// set.
void Feed(CurveApproximation& a, const std::vector<Pt>& pts, bool closed) {
    a.BeginCurve(closed);
    for (Pt p : pts) a.AddVertex(p.x, p.y);
}

// Counter-clockwise, with the first corner not repeated; closing is left to the flag given to
// Feed.
std::vector<Pt> Square() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}}; }
}  // namespace

TEST(CurveApproximation, HandlerThatOverridesNothingIsServedSilently) {
    CurveApproximation a;
    // The arguments are the piece kind, left and right tolerance, then the transition, two-sided
    // and Voronoi switches.
    a.SetParameters(2, 0.1, -0.1, false, true, false);
    Feed(a, Square(), true);
    OutputHandler quiet;
    EXPECT_TRUE(a.Approximate(quiet));
    EXPECT_FALSE(a.HasCurves());
    a.AddVertex(1, 2);  // no curve begun since the run: ignored
    EXPECT_FALSE(a.HasCurves());
}

TEST(CurveApproximation, ClosedSquareWithLinesAnnouncesItsCalls) {
    CurveApproximation a;
    a.SetParameters(1, 0.1, -0.1, false, true, false);
    Feed(a, Square(), true);
    Recorder r;
    ASSERT_TRUE(a.Approximate(r));
    ASSERT_EQ(r.announcedCurves, 1);
    ASSERT_EQ(r.curves.size(), 1u);
    const auto& c = r.curves[0];
    EXPECT_EQ(c.announced, c.calls);
    EXPECT_EQ(c.lines, c.calls);
    // Kind 1 fits straight lines, and the corners are far too sharp for a band of 0.1 to hide, so
    // one line per side remains.
    EXPECT_EQ(c.calls, 4);
    EXPECT_LT(Len(c.ends.front().first - c.begin), 1e-9);
    for (size_t i = 1; i < c.ends.size(); ++i) EXPECT_LT(Len(c.ends[i].first - c.ends[i - 1].second), 1e-9);
    EXPECT_LT(Len(c.ends.back().second - c.begin), 1e-9);  // closed chain
    EXPECT_EQ(r.endOutputs, 1);
}

// Each case breaks a rule on the parameters, not on the geometry: left must exceed right, and
// fixed ends need a band reaching to both sides of the curve.
TEST(CurveApproximation, FailedChecksKeepTheCurvesAndTouchNothing) {
    struct Case {
        double left, right;
        bool fixed;
        const char* what;
    } cases[] = {
        {0.1, 0.1, false, "equal tolerances"},
        {-0.1, 0.1, false, "left below right"},
        {0.1, 0.0, true, "end constraint with a one-sided band"},
    };
    for (const auto& c : cases) {
        CurveApproximation a;
        a.SetParameters(2, c.left, c.right, false, true, false);
        a.SetEndConstraints(c.fixed, c.fixed);
        Feed(a, {{0, 0}, {10, 0}, {20, 5}}, false);
        Recorder r;
        EXPECT_FALSE(a.Approximate(r)) << c.what;
        EXPECT_EQ(r.begins, 0) << c.what;
        // The curves survive a rejected parameter set, unlike a failed fit, which empties the
        // object.
        ASSERT_TRUE(a.HasCurves()) << c.what;
        // Not even normalised: the check came before any preprocessing.
        EXPECT_EQ(a.CurveSet()->curves[0]->Last()->x, 20.0) << c.what;
    }
    // The same points and end constraints are accepted once the band spans both sides, so the
    // third case above was refused for its band alone.
    CurveApproximation ok;
    ok.SetParameters(2, 0.1, -0.1, false, true, false);
    ok.SetEndConstraints(true, true);
    Feed(ok, {{0, 0}, {10, 0}, {20, 5}}, false);
    Recorder r;
    ASSERT_TRUE(ok.Approximate(r));
    ASSERT_EQ(r.curves.size(), 1u);
    EXPECT_LT(Len(r.curves[0].begin - Pt{0, 0}), 1e-9);               // start fixed
    EXPECT_LT(Len(r.curves[0].ends.back().second - Pt{20, 5}), 1e-9);  // end fixed
}

TEST(CurveApproximation, NormalisationScalesTheLongerSideToOne) {
    CurveApproximation a;
    a.SetParameters(1, 1.0, -1.0, false, true, false);
    Feed(a, {{0, 0}, {200, 0}, {200, 50}, {100, 25}}, false);
    ASSERT_TRUE(a.Prepare());
    // The extent is 200 by 50, so the scale is 1/200 and the tolerance of 1.0 shrinks with it to
    // 0.005.
    EXPECT_DOUBLE_EQ(a.Scale(), 1.0 / 200);
    EXPECT_DOUBLE_EQ(a.CurveSet()->left, 0.005);
    EXPECT_DOUBLE_EQ(a.CurveSet()->right, -0.005);
    a.Clear();
    EXPECT_FALSE(a.HasCurves());
}

TEST(CurveApproximation, CoincidentInputFailsCleanlyAndTheObjectStaysUsable) {
    CurveApproximation a;
    a.SetParameters(2, 0.1, -0.1, false, true, false);
    // Both a closed and an open curve collapse to a single point, leaving nothing to fit.
    Feed(a, {{5, 5}, {5, 5}, {5, 5}}, true);
    Feed(a, {{5, 5}, {5, 5}}, false);
    Recorder r;
    EXPECT_FALSE(a.Approximate(r));
    EXPECT_EQ(r.begins, 0);
    EXPECT_FALSE(a.HasCurves());
    // The parameters are not set again, so this run also shows that they outlast a failed one. An
    // announced count of 1 shows that the coincident curves did not linger.
    Feed(a, Square(), true);
    EXPECT_TRUE(a.Approximate(r));
    EXPECT_EQ(r.announcedCurves, 1);
    // A coordinate that is not a number fails the run the same way.
    Feed(a, {{0, 0}, {10, 0}, {NAN, 3}, {0, 10}}, true);
    // A fresh recorder is needed because r has already counted the successful run.
    Recorder bad;
    EXPECT_FALSE(a.Approximate(bad));
    EXPECT_EQ(bad.begins, 0);
    EXPECT_FALSE(a.HasCurves());
}

TEST(CurveApproximation, DegenerateCurvesAreDroppedFromTheCount) {
    CurveApproximation a;
    a.SetParameters(1, 0.1, -0.1, false, true, false);
    Feed(a, {{0, 0}, {3, 0}, {3, 0}}, true);  // A, B, B: turns back, dropped
    Feed(a, Square(), true);
    Feed(a, {{1, 1}, {1, 1}}, false);  // an open curve with no extent
    Recorder r;
    ASSERT_TRUE(a.Approximate(r));
    // The announcement has to match the curves really delivered: three were fed and one is left.
    EXPECT_EQ(r.announcedCurves, 1);
    EXPECT_EQ(r.curves.size(), 1u);
}

TEST(CurveApproximation, VoronoiModeNeedsAWiderBandThanBandMode) {
    // A unit square is not rescaled, so the tolerances are the normalised band.
    struct Case {
        // Full width of the band, split evenly: 3e-6 becomes a left of 1.5e-6 and a right of
        // -1.5e-6.
        double width;
        bool voronoi, fits;
    } cases[] = {
        {3e-6, false, true},
        {3e-6, true, false},
        {5e-6, true, true},
    };
    // The first two cases differ in the mode alone, so the mode decides the result at 3e-6; the
    // third shows that Voronoi mode does fit the same square at 5e-6.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.voronoi ? " voronoi" : " band"));
        CurveApproximation a;
        a.SetParameters(1, c.width / 2, -c.width / 2, false, false, c.voronoi);
        Feed(a, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
        Recorder r;
        EXPECT_EQ(a.Approximate(r), c.fits);
        EXPECT_EQ(r.begins, c.fits ? 1 : 0);
        // Holds for the failing case as well, since the run got as far as fitting.
        EXPECT_FALSE(a.HasCurves());
        if (c.fits) {
            ASSERT_EQ(r.curves.size(), 1u);
            EXPECT_EQ(r.curves[0].calls, 4);
        }
    }
}

TEST(CurveApproximation, SeparateObjectsDoNotShareState) {
    CurveApproximation a, b;
    a.SetParameters(1, 0.1, -0.1, false, true, false);
    b.SetParameters(2, 0.5, -0.5, false, true, false);
    Feed(a, Square(), true);
    Feed(b, {{0, 0}, {100, 0}}, false);
    Recorder ra, rb;
    // Setup is interleaved and b runs first, so shared parameters, curves or scale would spoil the
    // later run of a.
    ASSERT_TRUE(b.Approximate(rb));
    ASSERT_TRUE(a.Approximate(ra));
    EXPECT_EQ(ra.curves[0].calls, 4);
    EXPECT_EQ(rb.curves[0].calls, 1);
}

namespace {
struct Input {
    std::vector<Pt> pts;
    bool closed;
};

// Returns twelve inputs in a fixed order: indexes 0 to 7 are smooth and 8 to 11 are zigzags. The
// band test relies on that split. The same seed repeats the same shapes within one build.
std::vector<Input> RandomInputs(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Input> out;
    for (int i = 0; i < 4; ++i) {  // smooth closed blobs, finely flattened
        Input in{{}, true};
        // The two amplitudes stay below 0.3 and 0.2, so the radius lies between 25 and 75. A
        // positive radius at every angle keeps the blob from crossing itself.
        double a1 = 0.3 * u(rng), a2 = 0.2 * u(rng), p1 = 6 * u(rng), p2 = 6 * u(rng);
        for (int k = 0; k < 300; ++k) {
            double t = 2 * kPi * k / 300;
            double r = 50 * (1 + a1 * std::sin(3 * t + p1) + a2 * std::cos(5 * t + p2));
            in.pts.push_back({100 + r * std::cos(t), 80 + r * std::sin(t)});
        }
        out.push_back(in);
    }
    for (int i = 0; i < 4; ++i) {  // smooth open waves
        Input in{{}, false};
        // Between one and four full periods over a length of 100, with an amplitude of 5 to 25.
        double f = 1 + 3 * u(rng), amp = 5 + 20 * u(rng);
        for (int k = 0; k <= 200; ++k) in.pts.push_back({k * 0.5, amp * std::sin(f * k * 0.5 / 100 * 2 * kPi)});
        out.push_back(in);
    }
    for (int i = 0; i < 4; ++i) {  // coarse zigzags with sharp corners (never crossing themselves)
        Input in{{}, false};
        double x = 0;
        for (int k = 0; k < 25; ++k) {
            in.pts.push_back({x, 20 * u(rng) - 10});
            // x grows by at least 2 per corner, which is what rules out self-crossing however y
            // jumps.
            x += 2 + 8 * u(rng);
        }
        out.push_back(in);
    }
    return out;
}
}  // namespace

TEST(CurveApproximation, FittedChainsStayInsideTheirBand) {
    const double tol = 0.25;
    for (int kind = 1; kind <= 5; ++kind) {
        for (int mode = 0; mode < 3; ++mode) {
            // Mode 0 is two-sided, mode 1 one-sided, and mode 2 two-sided with transitions.
            bool twoSided = mode != 1, transitions = mode == 2;
            int idx = 0;
            // The seed depends on the kind alone, so the three modes of a kind meet identical
            // shapes.
            for (const Input& in : RandomInputs(100 + kind)) {
                CurveApproximation a;
                a.SetParameters(kind, tol, -tol, transitions, twoSided, false);
                Feed(a, in.pts, in.closed);
                Recorder r;
                ASSERT_TRUE(a.Approximate(r)) << "kind " << kind << " input " << idx;
                ASSERT_EQ(r.curves.size(), 1u);
                const auto& c = r.curves[0];
                EXPECT_EQ(c.announced, c.calls);
                double worst = 0;
                for (Pt p : c.samples) worst = std::max(worst, PolyDist(p, in.pts, in.closed));
                // The slack of 0.1 percent lets a sample reach 0.25025.
                EXPECT_LE(worst, tol * 1.001) << "kind " << kind << " mode " << mode << " input " << idx;
                for (size_t i = 1; i < c.ends.size(); ++i)
                    EXPECT_LT(Len(c.ends[i].first - c.ends[i - 1].second), 1e-6) << "kind " << kind;
                if (idx < 8) {  // smooth inputs are fitted with far fewer pieces than points
                    // A blob of 300 points must take fewer than 150 pieces and a wave of 201 fewer
                    // than 100. Zigzags are exempt because their sharp corners leave little to
                    // merge.
                    EXPECT_LT(c.calls, static_cast<int>(in.pts.size()) / 2) << "kind " << kind << " input " << idx;
                }
                ++idx;
            }
        }
    }
}

TEST(CurveApproximation, OneSidedBandsKeepTheChainBetweenTheirEdges) {
    struct Band {
        double left, right;
    } bands[] = {{0.3, 0.1}, {-0.1, -0.3}};
    // One band lies wholly left of the curve and the other wholly right. PolyDist is unsigned, so
    // both must read as distances from 0.1 to 0.3.
    for (int kind = 1; kind <= 5; ++kind) {
        for (const Band& b : bands) {
            int idx = 0;
            for (const Input& in : RandomInputs(200 + kind)) {
                CurveApproximation a;
                a.SetParameters(kind, b.left, b.right, false, false, false);
                Feed(a, in.pts, in.closed);
                Recorder r;
                ASSERT_TRUE(a.Approximate(r)) << "kind " << kind << " input " << idx;
                double nearest = 1e300, farthest = 0;
                for (Pt p : r.curves[0].samples) {
                    double d = PolyDist(p, in.pts, in.closed);
                    nearest = std::min(nearest, d);
                    farthest = std::max(farthest, d);
                }
                // The lower bound is the real point here: a chain that cuts back towards the input
                // would still pass the upper one.
                EXPECT_GE(nearest, 0.1 * 0.999) << "kind " << kind << " band " << b.left << " input " << idx;
                EXPECT_LE(farthest, 0.3 * 1.001) << "kind " << kind << " band " << b.left << " input " << idx;
                ++idx;
            }
        }
    }
}

TEST(CurveApproximation, NeighbouringCurvesCloserThanTheirBandsAreFittedApart) {
    // Two concentric circles 0.3 apart with a band of 0.25 each side: the overlap pass narrows
    // the facing sides so the fitted chains cannot cross or touch.
    std::vector<Pt> inner, outer;
    for (int k = 0; k < 400; ++k) {
        double t = 2 * kPi * k / 400;
        inner.push_back({20 * std::cos(t), 20 * std::sin(t)});
        outer.push_back({20.3 * std::cos(t), 20.3 * std::sin(t)});
    }
    // Unnarrowed, the inner band would reach radius 20.25 and the outer one would start at 20.05,
    // an overlap of 0.2.
    for (int kind = 1; kind <= 5; ++kind) {
        CurveApproximation a;
        a.SetParameters(kind, 0.25, -0.25, false, true, false);
        Feed(a, inner, true);
        Feed(a, outer, true);
        Recorder r;
        ASSERT_TRUE(a.Approximate(r)) << kind;
        ASSERT_EQ(r.curves.size(), 2u);
        // Relies on curves being delivered in the order they were fed, the inner circle first.
        const auto& ci = r.curves[0].samples;
        const auto& co = r.curves[1].samples;
        for (Pt p : ci) EXPECT_LT(Len(p), 20.3) << kind;
        for (Pt p : co) EXPECT_GT(Len(p), 20.0) << kind;
        double gap = 1e300;
        for (Pt p : ci) gap = std::min(gap, PolyDist(p, co, true));
        EXPECT_GT(gap, 0.0) << kind;
    }
}

TEST(CurveApproximation, PreparedCurvesKeepTheirBandsForInspection) {
    // Approximate lets each curve's band go once its elements are fitted; Prepare hands the set
    // out to be looked at, so every curve keeps its boundaries and band nodes, with or without
    // the transition pass.
    std::vector<Pt> circle, square{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    // The circle starts at x = 50 and the square ends at x = 30, so bands of 0.1 cannot meet and
    // the overlap pass has no reason to narrow them.
    for (int k = 0; k < 200; ++k) circle.push_back({60 + 10 * std::cos(2 * kPi * k / 200), 10 * std::sin(2 * kPi * k / 200)});
    for (bool transitions : {false, true}) {
        CurveApproximation a;
        a.SetParameters(2, 0.1, -0.1, transitions, false, false);
        Feed(a, circle, true);
        Feed(a, square, true);
        ASSERT_TRUE(a.Prepare()) << transitions;
        ASSERT_EQ(a.CurveSet()->curves.size(), 2u);
        for (const auto& c : a.CurveSet()->curves) {
            EXPECT_FALSE(c->leftBoundary.empty()) << transitions;
            EXPECT_FALSE(c->rightBoundary.empty()) << transitions;
            EXPECT_FALSE(c->m_anodes.empty()) << transitions;
            ASSERT_TRUE(c->elements) << transitions;
            EXPECT_FALSE(c->elements->empty()) << transitions;
        }
    }
}

}  // namespace curve_approximation_test
