// Pins the fitted output bit for bit: a table of polylines (arcs of several radii with noise below
// and above the tolerance, a straight run, a zigzag, a spiral, closed and open contours, a long
// contour, neighbouring curves in one run) fitted with several parameter sets, every handler call
// recorded with its doubles in hexadecimal and compared with the stored record in data/apx_golden.
// The records were made by the fitter before its speed work; a faster fitter must give the same
// calls. ZENTU_APX_GOLDEN_WRITE=<folder> writes the records there instead of comparing (to make
// them anew from a trusted fitter; never done by the test run itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "externallibs/powerapx/src/curve_approximation.h"

namespace apx_golden_test {

namespace {

using std::numbers::pi;

struct Poly {
    bool closed = true;
    std::vector<apx::Pt> pts;
};

// A small fixed generator, so the noise is the same on every machine and library.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    // Uniform in [-1, 1].
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

private:
    uint64_t state_;
};

// An arc about (cx, cy) from angle a0 to a1 in n steps; radial noise of the given amplitude.
Poly ArcPoints(double cx, double cy, double r, double a0, double a1, int n, double noise, bool closed, uint64_t seed) {
    Poly p;
    p.closed = closed;
    Noise rnd(seed);
    const int count = closed ? n : n + 1;
    for (int k = 0; k < count; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        const double rr = r + noise * rnd.Next();
        p.pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return p;
}

Poly StraightRun() {
    Poly p;
    p.closed = false;
    Noise rnd(7);
    for (int k = 0; k <= 500; ++k) p.pts.push_back({0.1 * k, 0.3 * 0.01 * rnd.Next()});
    return p;
}

Poly Zigzag() {
    Poly p;
    p.closed = false;
    for (int k = 0; k <= 100; ++k) p.pts.push_back({0.5 * k, k % 2 ? 0.8 : 0.0});
    return p;
}

Poly Spiral() {
    Poly p;
    p.closed = false;
    for (int k = 0; k <= 3000; ++k) {
        const double t = 6 * pi * k / 3000, r = 1.0 + 1.5 * t;
        p.pts.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return p;
}

// A glyph-like closed outline: a box with one rounded side and a wobbly bowl joined to it.
Poly ClosedContour() {
    Poly p;
    p.pts.push_back({-3, -6});
    p.pts.push_back({-3, 6});
    for (int k = 0; k <= 300; ++k) {
        const double t = pi / 2 - pi * k / 300;
        p.pts.push_back({-3 + 5 * std::cos(t), 6 * std::sin(t)});
    }
    return p;
}

// An open S: a line, a half circle one way, a short line, a half circle the other way, noise well
// below the tolerance.
Poly OpenContour() {
    Poly p;
    p.closed = false;
    Noise rnd(11);
    auto add = [&](double x, double y) { p.pts.push_back({x + 0.002 * rnd.Next(), y + 0.002 * rnd.Next()}); };
    for (int k = 0; k <= 40; ++k) add(-4.0 + 0.1 * k, 0);
    for (int k = 1; k <= 120; ++k) add(2 * std::sin(pi * k / 120), 2 - 2 * std::cos(pi * k / 120));
    for (int k = 1; k <= 20; ++k) add(-0.1 * k, 4);
    for (int k = 1; k <= 200; ++k) add(-2 - 3 * std::sin(pi * k / 200), 7 - 3 * std::cos(pi * k / 200));
    return p;
}

// A long closed wavy outline of 100,000 points.
Poly Large() {
    Poly p;
    const int n = 100000;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * pi * k / n, r = 100 * (1 + 0.2 * std::sin(40 * t) + 0.05 * std::sin(173 * t));
        p.pts.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return p;
}

// Rings close together, so that the bands of neighbouring curves overlap and are shrunk apart.
std::vector<Poly> NearRings() {
    std::vector<Poly> rings;
    for (int i = 0; i < 4; ++i) rings.push_back(ArcPoints(0, 0, 5 + 0.03 * i, 0, 2 * pi, 300 + 17 * i, 0.002, true, 20 + i));
    // A clockwise hole off to one side.
    rings.push_back(ArcPoints(12, 0, 2, 0, -2 * pi, 150, 0.0, true, 30));
    return rings;
}

// Text-like: many small closed glyph outlines, bowls and stems, side by side.
std::vector<Poly> Paragraph() {
    std::vector<Poly> out;
    for (int glyph = 0; glyph < 24; ++glyph) {
        const double ox = (glyph % 8) * 12.0, oy = -(glyph / 8) * 20.0;
        Poly o;
        if (glyph % 2 == 0) {
            const int n = 400 + (glyph * 37) % 200;
            const double wobble = 0.15 + 0.1 * ((glyph * 13) % 7) / 7.0;
            for (int k = 0; k < n; ++k) {
                const double t = 2 * pi * k / n, r = 4 * (1 + wobble * std::sin(3 * t + glyph));
                o.pts.push_back({ox + r * std::cos(t), oy + 1.4 * r * std::sin(t)});
            }
        } else {
            const double h = 5.0, r = 1.0;
            for (int k = 0; k <= 100; ++k) o.pts.push_back({ox + r, oy - h + 2 * h * k / 100});
            for (int k = 1; k < 90; ++k) o.pts.push_back({ox + r * std::cos(pi * k / 90), oy + h + r * std::sin(pi * k / 90)});
            for (int k = 0; k <= 100; ++k) o.pts.push_back({ox - r, oy + h - 2 * h * k / 100});
            for (int k = 1; k < 90; ++k)
                o.pts.push_back({ox + r * std::cos(pi + pi * k / 90), oy - h + r * std::sin(pi + pi * k / 90)});
        }
        out.push_back(o);
    }
    return out;
}

struct Fixture {
    const char* name;
    std::function<std::vector<Poly>()> make;
    // The long fixtures run only with the program's own parameter sets.
    bool large = false;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> table = {
        {"circle_r1_clean", [] { return std::vector<Poly>{ArcPoints(0, 0, 1, 0, 2 * pi, 200, 0.0, true, 1)}; }},
        {"circle_r50_noise_below", [] { return std::vector<Poly>{ArcPoints(3, -2, 50, 0, 2 * pi, 2000, 0.003, true, 2)}; }},
        {"circle_r02_noise_below", [] { return std::vector<Poly>{ArcPoints(0, 0, 0.2, 0, 2 * pi, 100, 0.003, true, 3)}; }},
        {"circle_r5_noise_above", [] { return std::vector<Poly>{ArcPoints(1, 1, 5, 0, 2 * pi, 200, 0.03, true, 4)}; }},
        {"arc_r10_noise_above", [] { return std::vector<Poly>{ArcPoints(0, 0, 10, 0.3, 0.3 + pi / 2, 150, 0.02, false, 5)}; }},
        {"arc_r2_clockwise", [] { return std::vector<Poly>{ArcPoints(0, 0, 2, pi, -pi / 3, 250, 0.001, false, 6)}; }},
        {"straight_run", [] { return std::vector<Poly>{StraightRun()}; }},
        {"zigzag", [] { return std::vector<Poly>{Zigzag()}; }},
        {"spiral", [] { return std::vector<Poly>{Spiral()}; }},
        {"closed_contour", [] { return std::vector<Poly>{ClosedContour()}; }},
        {"open_contour", [] { return std::vector<Poly>{OpenContour()}; }},
        {"near_rings", NearRings},
        {"paragraph", Paragraph, true},
        {"large_100k", [] { return std::vector<Poly>{Large()}; }, true},
    };
    return table;
}

struct Params {
    const char* name;
    int kind;
    double left, right;
    bool transitions, twoSided, voronoi;
    // Open curves keep their ends, as the program asks.
    bool fixEnds;
    bool forLarge;
};

const std::vector<Params>& ParamSets() {
    static const std::vector<Params> table = {
        {"biarc_two_sided", 2, 0.01, -0.01, false, true, false, true, true},
        {"biarc_loose_ends", 2, 0.01, -0.01, false, false, false, false, true},
        {"biarc_wide", 2, 0.1, -0.05, false, true, false, true, false},
        {"biarc_left_band", 2, 0.02, 0.004, false, false, false, false, false},
        {"biarc_right_band", 2, -0.004, -0.02, false, false, false, false, false},
        {"lines", 1, 0.01, -0.01, false, true, false, true, false},
        {"elliptic_transitions", 3, 0.01, -0.01, true, true, false, true, false},
        {"splines", 4, 0.01, -0.01, false, true, false, true, false},
        {"bielliptic", 5, 0.01, -0.01, true, false, false, false, false},
        {"biarc_voronoi", 2, 0.01, -0.01, false, false, true, false, false},
    };
    return table;
}

// Writes every handler call as one line, doubles in hexadecimal so nothing is rounded away.
class Recorder : public apx::OutputHandler {
public:
    std::string text;
    void BeginOutput(int n) override { Put("O %d", n); }
    void BeginCurve(int n, double x, double y) override { Put("C %d %a %a", n, x, y); }
    void Line(double a, double b, double c, double d) override { Put("L %a %a %a %a", a, b, c, d); }
    void Arc(double a, double b, double c, double d, double e, double f, bool ccw) override {
        Put("A %a %a %a %a %a %a %d", a, b, c, d, e, f, ccw ? 1 : 0);
    }
    void EllipticArc(double a, double b, double c, double d, double e, double f, bool ccw, double ux, double uy,
                     double la, double lb) override {
        Put("E %a %a %a %a %a %a %d %a %a %a %a", a, b, c, d, e, f, ccw ? 1 : 0, ux, uy, la, lb);
    }
    void Cubic(double a, double b, double c, double d, double e, double f, double g, double h) override {
        Put("B %a %a %a %a %a %a %a %a", a, b, c, d, e, f, g, h);
    }
    void EndCurve() override { Put("c"); }
    void EndOutput() override { Put("o"); }

    template <class... A>
    void Put(const char* format, A... args) {
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        text += line;
        text += '\n';
    }
};

std::string Fit(const std::vector<Poly>& polys, const Params& p) {
    apx::CurveApproximation a;
    a.SetParameters(p.kind, p.left, p.right, p.transitions, p.twoSided, p.voronoi);
    const bool anyOpen = std::any_of(polys.begin(), polys.end(), [](const Poly& q) { return !q.closed; });
    if (p.fixEnds && anyOpen) a.SetEndConstraints(true, true);
    for (const Poly& q : polys) {
        a.BeginCurve(q.closed);
        for (apx::Pt v : q.pts) a.AddVertex(v.x, v.y);
    }
    Recorder r;
    bool ok = false;
    try {
        ok = a.Approximate(r);
    } catch (...) {
        return "thrown\n";
    }
    return ok ? r.text : "failed\n";
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where two records differ, for the failure message.
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "none";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ": want '" + (ha ? la : "<end>") + "' got '" + (hb ? lb : "<end>") + "'";
    }
}

TEST(ApxGolden, FittedOutputMatchesTheStoredRecordsBitForBit) {
    const char* writeTo = std::getenv("ZENTU_APX_GOLDEN_WRITE");
    for (const Fixture& f : Fixtures()) {
        const std::vector<Poly> polys = f.make();
        for (const Params& p : ParamSets()) {
            if (f.large && !p.forLarge) continue;
            const std::string name = std::string(f.name) + "." + p.name + ".txt";
            const std::string got = Fit(polys, p);
            if (writeTo) {
                std::ofstream(std::string(writeTo) + "/" + name, std::ios::binary) << got;
                continue;
            }
            const std::string want = Slurp("data/apx_golden/" + name);
            ASSERT_FALSE(want.empty()) << "no stored record " << name;
            EXPECT_TRUE(got == want) << name << " differs, first at " << FirstDifference(want, got);
        }
    }
}

}  // namespace

}  // namespace apx_golden_test
