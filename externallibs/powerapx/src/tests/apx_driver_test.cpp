/*
 * Checks the fitter first in parts and then as a whole. The early tests hand vertices or widths to
 * a single ApxCurve, or build one approximator, and read the result back. The later tests run full
 * fits in the order SetParameters, BeginCurve, AddVertex, Approximate, and send the output to a
 * Calls handler. That handler counts the pieces and, when given the input polyline, samples them
 * and keeps the largest distance from it, which the tests compare with the band width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "externallibs/powerapx/src/approximator.h"
#include "externallibs/powerapx/src/apx_curveset.h"
#include "externallibs/powerapx/src/curve_approximation.h"
#include "externallibs/powerapx/src/tests/apx_test_util.h"

namespace apx_driver_test {

using namespace apx;

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Calls : OutputHandler {
    int lines = 0, arcs = 0, curves = 0;
    std::vector<Pt> pts;  // start points, then the last end
    double worst = 0;
    const std::vector<Pt>* input = nullptr;
    bool closed = false;
    void Track(Pt p) {
        if (!input) return;
        double best = 1e300;
        size_t n = input->size();
        // An open polyline of n points has n - 1 edges; a closed one also has the edge from the
        // last point back to the first. The closed flag must therefore match the curve that was
        // fitted.
        for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
            Pt a = (*input)[i], b = (*input)[(i + 1) % n], ab = b - a;
            double t = std::clamp(Dot(p - a, ab) / Len2(ab), 0.0, 1.0);
            best = std::min(best, Len(p - (a + t * ab)));
        }
        worst = std::max(worst, best);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        ++lines;
        for (int k = 0; k <= 10; ++k) Track({x1 + (x2 - x1) * k / 10, y1 + (y2 - y1) * k / 10});
    }
    void Arc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw) override {
        ++arcs;
        double r = std::hypot(sx - cx, sy - cy), a0 = std::atan2(sy - cy, sx - cx);
        double d = std::atan2(ey - cy, ex - cx) - a0;
        // The difference of two atan2 angles may have the wrong sign for the direction of travel.
        // Counter-clockwise from 170 to -170 degrees gives -340, and a full turn added makes it
        // the true sweep of 20.
        if (ccw && d < 0) d += 2 * kPi;
        if (!ccw && d > 0) d -= 2 * kPi;
        for (int k = 0; k <= 30; ++k) Track({cx + r * std::cos(a0 + d * k / 30), cy + r * std::sin(a0 + d * k / 30)});
    }
    void EndCurve() override { ++curves; }
};
}  // namespace

TEST(ApxDriver, SharpRunLengthFindsRunsOfSharpTurns) {
    // Ten tiny zigzag teeth (edges 0.01, right angles) inside a straight run, band width 0.2:
    // the turning rate 157 per unit is far above 3 pi / 0.2, so the run counts.
    std::vector<Pt> pts{{0, 0}, {0.5, 0}};
    for (int k = 1; k <= 10; ++k) pts.push_back({0.5 + 0.01 * k, (k % 2) * 0.01});
    pts.push_back({1.2, 0});
    auto c = std::make_unique<ApxCurve>(false);
    for (Pt p : pts) c->AddVertex(p.x, p.y);
    c->SetWidths(0.1, -0.1);
    double len = c->SharpRunLength();
    EXPECT_GT(len, 0.0);
    // The ten slanted edges are about 0.014 long each and 0.14 together, so this bound leaves room
    // for one edge but not for the whole run.
    EXPECT_LT(len, 0.02);
    // A smooth arc of the same size has no sharp run.
    auto smooth = std::make_unique<ApxCurve>(false);
    // Each step turns by 0.02 over a length of about 0.02, a rate near 1 per unit, far below the
    // threshold of about 47.
    for (int k = 0; k <= 50; ++k) smooth->AddVertex(std::cos(k * 0.02), std::sin(k * 0.02));
    smooth->SetWidths(0.1, -0.1);
    EXPECT_EQ(smooth->SharpRunLength(), 0.0);
}

// For kind 4 the margin is 4% of the width: 0.01 gives 0.0004, and both sides move inwards to
// 0.0096. Kind 2 must keep its width exactly, hence the comparison without tolerance.
TEST(ApxDriver, SplineBandIsNarrowedByTheMargin) {
    ApxCurve c(false);
    c.SetWidths(0.01, -0.01);
    c.kind = 4;
    c.SetMargin();
    EXPECT_NEAR(c.margin, 0.0004, 1e-15);
    EXPECT_NEAR(c.m_dl, 0.0096, 1e-15);
    EXPECT_NEAR(c.m_dr, -0.0096, 1e-15);
    ApxCurve b(false);
    b.SetWidths(0.01, -0.01);
    b.kind = 2;
    b.SetMargin();
    EXPECT_EQ(b.m_dl, 0.01);
}

// Shapes start at the neutral 0 and step outwards in pairs of opposite sign up to 1 and -1. This
// needs an odd count: 4 becomes 5, with steps of 0.5. An unknown kind yields a null pointer.
TEST(ApxDriver, CandidateShapesAndCounts) {
    ApxCurve c(false);
    auto five = MakeApproximator(c, 2, 4);  // an even count is raised by one
    ASSERT_EQ(five->Candidates(), 5);
    const double want[5] = {0, 0.5, -0.5, 1, -1};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(five->CandidateShape(i), want[i]);
    EXPECT_EQ(MakeApproximator(c, 1, 5)->Candidates(), 1);  // segments: one shape only
    EXPECT_EQ(MakeApproximator(c, 9, 5), nullptr);
}

// Count is read after Preprocess has removed vertices. A curve with too little left to fit ends
// with none at all: two equal points when open, or only two distinct points when closed.
TEST(ApxDriver, PreprocessingDropsBacktrackingAndCoincidentVertices) {
    struct Case {
        std::vector<Pt> pts;
        bool closed;
        int kept;
        const char* what;
    } cases[] = {
        {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, true, 3, "closed curve doubling back at a vertex"},
        {{{0, 0}, {1, 0}, {1, 0}, {2, 1}}, false, 3, "repeated vertex"},
        {{{0, 0}, {1, 0}, {2, 0.001}, {3, 0}}, false, 4, "nearly straight vertex is kept"},
        {{{0, 0}, {0, 0}}, false, 0, "open curve with no extent"},
        {{{0, 0}, {1, 0}, {1, 0}}, true, 0, "A, B, B closed"},
    };
    for (const auto& c : cases) {
        ApxCurve curve(c.closed);
        for (Pt p : c.pts) curve.AddVertex(p.x, p.y);
        curve.Preprocess();
        EXPECT_EQ(curve.Count(), c.kept) << c.what;
    }
}

// One line per side is expected. Calls does not record elliptic arcs or cubics, so for kinds 3 to
// 5 the line count of 4 is the telling check.
TEST(ApxDriver, UnreachableNeighbourGetsALineForEveryKind) {
    // The corners of a square cannot be joined by any curved element inside a thin band.
    std::vector<Pt> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int kind = 2; kind <= 5; ++kind) {
        CurveApproximation a;
        a.SetParameters(kind, 0.05, -0.05, false, true, false);
        a.BeginCurve(true);
        for (Pt p : sq) a.AddVertex(p.x, p.y);
        Calls c;
        ASSERT_TRUE(a.Approximate(c)) << kind;
        EXPECT_EQ(c.lines, 4) << kind;
        EXPECT_EQ(c.arcs, 0) << kind;
    }
}

// Noise moves a point by at most about 0.057, well inside the band of 0.3, so long pieces are
// possible. Fewer than 400 pieces for 2000 points means more than five points per piece on
// average; the factor 1.001 allows for rounding.
TEST(ApxDriver, NoisyInputIsRefinedAndStaysInItsBand) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-0.04, 0.04);
    std::vector<Pt> pts;
    for (int k = 0; k < 2000; ++k) {
        double t = 2 * kPi * k / 2000;
        pts.push_back({50 * std::cos(t) + noise(rng), 50 * std::sin(t) + noise(rng)});
    }
    for (int kind : {1, 2}) {
        CurveApproximation a;
        a.SetParameters(kind, 0.3, -0.3, false, true, false);
        a.BeginCurve(true);
        for (Pt p : pts) a.AddVertex(p.x, p.y);
        Calls c;
        c.input = &pts;
        c.closed = true;
        ASSERT_TRUE(a.Approximate(c)) << kind;
        EXPECT_LE(c.worst, 0.3 * 1.001) << kind;
        EXPECT_LT(c.lines + c.arcs, 400) << kind;
    }
}

TEST(ApxDriver, TransitionsRoundCornersAndKeepTheBand) {
    // A coarse zigzag: no biarc reaches from one corner to the next inside the band, so the chain
    // is made of fallback lines, and transitions round the corners between them.
    std::vector<Pt> pts{{0, 0}, {10, 0}, {20, 8}, {30, 0}, {40, 8}, {50, 0}};
    int arcsWith = 0, arcsWithout = 0;
    for (bool transitions : {false, true}) {
        CurveApproximation a;
        a.SetParameters(2, 0.2, -0.2, transitions, true, false);
        a.SetEndConstraints(true, true);
        a.BeginCurve(false);
        for (Pt p : pts) a.AddVertex(p.x, p.y);
        Calls c;
        // The closed flag stays false here, so the gap from (50, 0) back to (0, 0) is not taken
        // for an edge that output may lie near.
        c.input = &pts;
        ASSERT_TRUE(a.Approximate(c)) << transitions;
        EXPECT_LE(c.worst, 0.2 * 1.001) << transitions;
        (transitions ? arcsWith : arcsWithout) = c.arcs;
    }
    EXPECT_GT(arcsWith, arcsWithout) << arcsWith << " " << arcsWithout;
}

}  // namespace apx_driver_test
