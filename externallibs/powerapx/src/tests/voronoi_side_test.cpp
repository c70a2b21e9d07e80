#include "externallibs/powerapx/src/voronoi_side.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "externallibs/powerapx/src/apx_assert.h"
#include "externallibs/powerapx/src/apx_curveset.h"
#include "externallibs/powerapx/src/curve_approximation.h"

using namespace apx;

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<Pt> Circle(Pt c, double r, int n, bool ccw = true) {
    std::vector<Pt> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n * (ccw ? 1 : -1);
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

std::vector<Pt> Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    std::vector<Pt> p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!ccw) std::swap(p[1], p[3]);
    return p;
}

double SegDist(Pt p, Pt a, Pt b) {
    const Pt ab = b - a;
    const double l2 = Len2(ab);
    const double t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return Len(p - (a + t * ab));
}

// Signed distance to a closed polygon: positive on the left of its direction (inside of a
// counter-clockwise one).
double SignedDist(Pt p, const std::vector<Pt>& poly) {
    double best = 1e300;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        best = std::min(best, SegDist(p, poly[j], poly[i]));
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    double area = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) area += Cross(poly[j], poly[i]);
    return (inside == (area > 0)) ? best : -best;
}

// Samples of every fitted element, per curve.
struct Sampler : OutputHandler {
    std::vector<std::vector<Pt>> curves;
    std::vector<int> elements;
    void BeginCurve(int n, double, double) override {
        curves.emplace_back();
        elements.push_back(n);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        for (int k = 0; k <= 10; ++k) curves.back().push_back({x1 + (x2 - x1) * k / 10, y1 + (y2 - y1) * k / 10});
    }
    void Arc(double sx, double sy, double ex, double ey, double cx, double cy, bool ccw) override {
        const double r = std::hypot(sx - cx, sy - cy);
        const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
        double d = a1 - a0;
        if (ccw && d < 0) d += 2 * kPi;
        if (!ccw && d > 0) d -= 2 * kPi;
        for (int k = 0; k <= 20; ++k)
            curves.back().push_back({cx + r * std::cos(a0 + d * k / 20), cy + r * std::sin(a0 + d * k / 20)});
    }
    void Cubic(double sx, double sy, double ax, double ay, double bx, double by, double ex, double ey) override {
        for (int k = 0; k <= 20; ++k) {
            const double t = k / 20.0, s = 1 - t;
            curves.back().push_back({s * s * s * sx + 3 * s * s * t * ax + 3 * s * t * t * bx + t * t * t * ex,
                                     s * s * s * sy + 3 * s * s * t * ay + 3 * s * t * t * by + t * t * t * ey});
        }
    }
};

void Feed(CurveApproximation& a, const std::vector<Pt>& pts, bool closed) {
    a.BeginCurve(closed);
    for (Pt p : pts) a.AddVertex(p.x, p.y);
}

// Collects the assertion reports of a scope.
struct Assertions {
    std::vector<AssertionReport> reports;
    AssertionReceiver previous;
    Assertions() {
        previous = SetAssertionReceiver([this](const AssertionReport& r) { reports.push_back(r); });
    }
    ~Assertions() { SetAssertionReceiver(previous); }
};

TEST(VoronoiSide, CircleCrossing) {
    struct Case {
        Pt p, q, c;
        double r;
        Pt want;
    } cases[] = {
        {{0, 0}, {4, 0}, {2, 1}, std::sqrt(2.0), {1, 0}},  // the nearer of the two crossings
        {{4, 0}, {0, 0}, {2, 1}, std::sqrt(2.0), {3, 0}},  // from the other end
        {{1.5, 0}, {4, 0}, {2, 1}, std::sqrt(2.0), {3, 0}},  // the first root lies before the segment
        {{0, 0}, {4, 0}, {1, 0}, 2.0, {3, 0}},             // centre on the line: towards the farther end
        {{0, 0}, {4, 0}, {3, 0}, 2.0, {1, 0}},
    };
    for (const Case& c : cases) {
        const Pt k = CircleCrossing(c.p, c.q, c.c, c.r);
        EXPECT_NEAR(k.x, c.want.x, 1e-12);
        EXPECT_NEAR(k.y, c.want.y, 1e-12);
    }
}


// Every curve fitted in either mode stays inside its band: within the tolerance on each side.
TEST(VoronoiSide, CurvesFittedInBothModesStayInsideTheirBands) {
    struct Shape {
        const char* name;
        std::vector<std::vector<Pt>> curves;
    };
    const Shape shapes[] = {
        {"circle", {Circle({0, 0}, 10, 90)}},
        {"square", {Rect(0, 0, 10, 10)}},
        {"ring", {Circle({0, 0}, 10, 120), Circle({0, 0}, 6, 80, false)}},
    };
    for (const Shape& shape : shapes)
        for (int kind : {1, 2, 4})
            for (bool voronoi : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + " kind " + std::to_string(kind) + (voronoi ? " voronoi" : " band"));
                const double tol = 0.2;
                CurveApproximation a;
                a.SetParameters(kind, tol, -tol, false, true, voronoi);
                for (const auto& c : shape.curves) Feed(a, c, true);
                Sampler s;
                ASSERT_TRUE(a.Approximate(s));
                ASSERT_EQ(s.curves.size(), shape.curves.size());
                for (size_t i = 0; i < s.curves.size(); ++i) {
                    double worst = 0;
                    for (Pt p : s.curves[i]) worst = std::max(worst, std::fabs(SignedDist(p, shape.curves[i])));
                    EXPECT_LE(worst, tol * 1.001);
                    EXPECT_GT(s.elements[i], 0);
                }
            }
}

}  // namespace
