#include "import/trace/imgStraightRuns.h"

#include "import/trace/ImgBoundaryTracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Chain {
    std::vector<int> x, y;
};

// The longest boundary of the ink's regions.
Chain Outline(int width, int height, const std::function<bool(int, int)>& ink)
{
    auto* image = new imgIndexedImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(x, y))
                image->SetPixel(x, y, 1);
    ImgBoundaryTracer tracer(image, true);
    auto list = tracer.TraceColourBoundaries(1, 0, nullptr);
    Chain chain;
    if (list)
        for (const auto& b : *list)
            if (b->Points().size() > chain.x.size()) {
                chain = {};
                for (const auto& p : b->Points()) {
                    chain.x.push_back(p.x);
                    chain.y.push_back(p.y);
                }
            }
    return chain;
}

// Pixels whose centres lie within the bar: length long, width wide, through (cx, cy).
std::function<bool(int, int)> Bar(double cx, double cy, double degrees, double length, double width)
{
    const double a = degrees * M_PI / 180, ux = std::cos(a), uy = std::sin(a);
    return [=](int x, int y) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        return std::fabs(dx * ux + dy * uy) <= length / 2 && std::fabs(dy * ux - dx * uy) <= width / 2;
    };
}

// The walk point by point: each point passes when the ray from the start towards it runs
// within a pixel of every earlier point more than a pixel from the start.
int ReachPointByPoint(const Chain& c, int from, int most)
{
    const int n = static_cast<int>(c.x.size());
    const auto cross = [](long ax, long ay, long bx, long by) { return ax * by - ay * bx; };
    long c0x = 0, c0y = 0, c1x = 0, c1y = 0;
    int done = 0;
    while (done < most) {
        const int k = (from + done + 1) % n;
        const long x = c.x[static_cast<size_t>(k)] - c.x[static_cast<size_t>(from)];
        const long y = c.y[static_cast<size_t>(k)] - c.y[static_cast<size_t>(from)];
        if (cross(c0x, c0y, x, y) < 0 || cross(c1x, c1y, x, y) > 0)
            break;
        if (std::labs(x) > 1 || std::labs(y) > 1) {
            const long lx = x + ((y >= 0 && (y > 0 || x < 0)) ? 1 : -1);
            const long ly = y + ((x <= 0 && (x < 0 || y < 0)) ? 1 : -1);
            if (cross(c0x, c0y, lx, ly) >= 0)
                c0x = lx, c0y = ly;
            const long hx = x + ((y <= 0 && (y < 0 || x < 0)) ? 1 : -1);
            const long hy = y + ((x >= 0 && (x > 0 || y < 0)) ? 1 : -1);
            if (cross(c1x, c1y, hx, hy) <= 0)
                c1x = hx, c1y = hy;
        }
        ++done;
    }
    return done;
}

// The blocks, the one-step sides and their cut-short ends answer as the walk point by point, from
// every start and with runs bounded anywhere: along straight sides at many slopes (where blocks
// and their shared regions do the work), round curves and holes, along notched edges, in noise,
// and round whole outlines, where the bounds turn through more than a half-turn; with blocks tried
// from the first point on as well as after the usual points one by one.
TEST(imgStraightRuns, EveryReachIsTheOnePointByPointGives)
{
    struct Case {
        std::string name;
        Chain chain;
    };
    std::vector<Case> cases;
    for (double degrees : {0.0, 4.0, 14.036, 26.565, 30.0, 38.0, 45.0, 52.0, 60.0, 71.0, 88.0, 120.0, 135.0, 163.0})
        for (double width : {1.5, 3.0, 6.5})
            cases.push_back({"bar at " + std::to_string(degrees) + " degrees, " + std::to_string(width) + " wide",
                             Outline(260, 260, Bar(130.2, 129.7, degrees, 230, width))});
    cases.push_back({"disc", Outline(120, 120, [](int x, int y) { return std::hypot(x - 59.6, y - 60.2) <= 52; })});
    cases.push_back({"ring's hole", [] {
                         auto* image = new imgIndexedImage(120, 120);
                         for (int y = 0; y < 120; ++y)
                             for (int x = 0; x < 120; ++x) {
                                 const double d = std::hypot(x - 59.6, y - 60.2);
                                 image->SetPixel(x, y, d <= 52 && d >= 30 ? 1 : 0);
                             }
                         ImgBoundaryTracer tracer(image, true);
                         auto list = tracer.TraceColourBoundaries(1, 0, nullptr);
                         Chain chain;
                         for (const auto& b : *list)
                             if (b->IsHole())
                                 for (const auto& p : b->Points()) {
                                     chain.x.push_back(p.x);
                                     chain.y.push_back(p.y);
                                 }
                         return chain;
                     }()});
    std::mt19937 rng(7);
    std::vector<int> edge(300);
    for (int x = 0, e = 40; x < 300; ++x) {
        if (rng() % 11 == 0)
            e += rng() % 2 ? 1 : -1;
        edge[static_cast<size_t>(x)] = e;
    }
    cases.push_back(
        {"notched edge", Outline(300, 80, [&](int x, int y) { return y >= edge[static_cast<size_t>(x)]; })});
    std::vector<char> noise(90 * 90);
    for (auto& v : noise)
        v = rng() % 100 < 45;
    cases.push_back({"noise", Outline(90, 90, [&](int x, int y) {
                         return (x > 30 && x < 60 && y > 30 && y < 60) || noise[static_cast<size_t>(y * 90 + x)];
                     })});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.chain.x.size());
        ASSERT_GT(n, 20);
        for (int pointsFirst : {0, imgStraightRuns::kPointsFirst}) {
            imgStraightRuns runs(c.chain.x, c.chain.y, pointsFirst);
            for (int from = 0; from < n; ++from)
                for (int most : {n - 1, 9, static_cast<int>(rng() % static_cast<unsigned>(n))}) {
                    const int expected = ReachPointByPoint(c.chain, from, most);
                    const int got = runs.Reach(from, most);
                    if (got != expected)
                        FAIL() << "from " << from << " at most " << most << " (" << pointsFirst
                               << " points first): " << got << ", point by point " << expected;
                }
        }
    }
}

// A run reaches along a straight slanted side of thousands of points in far fewer steps than
// the side's square.
TEST(imgStraightRuns, ALongSlantedSideTakesFewStepsFromEachPoint)
{
    const Chain chain =
        Outline(3010, 3010, [](int x, int y) { return x >= 5 && x < 3005 && y >= x - 1 && y <= x + 1; });
    const int n = static_cast<int>(chain.x.size());
    ASSERT_GT(n, 11000);
    imgStraightRuns runs(chain.x, chain.y);
    long reached = 0;
    for (int from = 0; from < n; ++from)
        reached += runs.Reach(from, n - 1);
    // Every point of a long side reaches past thousands of others...
    EXPECT_GT(reached, static_cast<long>(n) * 1000);
    // ...in a few hundred steps each, not thousands.
    EXPECT_LT(runs.Work(), static_cast<long>(n) * 400);
}

}  // namespace
