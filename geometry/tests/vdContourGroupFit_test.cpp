#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "externallibs/powerapx/src/curve_approximation.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/Sanitizers.h"
#include "util/utMessagePresenter.h"

namespace vdContourGroupFit_test {

namespace {
using std::numbers::pi;
using ContourPtr = std::unique_ptr<vdContour>;
using GroupPtr = std::unique_ptr<vdContourGroup>;

constexpr int kBiarcs = 0, kSplines = 1, kLines = 2;

ContourPtr Poly(const std::vector<gePoint2>& pts, double tol = 0.001)
{
    auto c = std::make_unique<vdContour>(1, tol);
    c->MoveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        c->LineTo(pts[i]);
    return c;
}

// n points round a circle, closed, counter-clockwise unless the radius is negative.
std::vector<gePoint2> CirclePoints(gePoint2 centre, double r, int n)
{
    std::vector<gePoint2> pts;
    for (int k = 0; k <= n; ++k) {
        const double t = 2 * pi * (k % n) / n;
        pts.push_back({centre.x + std::fabs(r) * std::cos(t), centre.y + r * std::sin(t)});
    }
    return pts;
}

GroupPtr GroupOf(std::vector<ContourPtr> contours)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (auto& c : contours)
        g->AddContour(c.release());
    return g;
}

// Points along a contour no further apart than step, so that the distance measures see between the
// ends of long straight pieces too.
std::vector<gePoint2> Samples(const vdContour& c, double step)
{
    std::vector<gePoint2> flat, out;
    c.GetPoints(flat, 1e-5);
    for (size_t i = 0; i + 1 < flat.size(); ++i) {
        const int n = std::max(1, static_cast<int>(std::ceil((flat[i + 1] - flat[i]).Length() / step)));
        for (int k = 0; k < n; ++k)
            out.push_back(flat[i] + (flat[i + 1] - flat[i]) * (double(k) / n));
    }
    if (!flat.empty())
        out.push_back(flat.back());
    return out;
}

// A box round each span that holds all of it: a Bézier's control points, an arc's flattened points
// widened by more than the flattening's own deviation, a line's ends.
struct SpanBox {
    const vdSpan* span;
    double left, bottom, right, top;

    // The square of a distance no span point is nearer than.
    double LowerSquared(const gePoint2& p) const
    {
        const double dx = std::max({left - p.x, 0.0, p.x - right}), dy = std::max({bottom - p.y, 0.0, p.y - top});
        return dx * dx + dy * dy;
    }

    double Distance(const gePoint2& p) const
    {
        double t = 0.0;
        gePoint2 q;
        span->GetClosestPoint(p, &t, &q, 1e-7);
        return q.IsUnset() ? std::numeric_limits<double>::infinity() : (q - p).Length();
    }
};

std::vector<SpanBox> SpanBoxes(const vdContour& c)
{
    constexpr double kFlatten = 1e-4;
    std::vector<SpanBox> boxes;
    for (const vdSpan* span : c.GetSpans()) {
        std::vector<gePoint2> points{span->GetStartXY(), span->GetEndXY()};
        double margin = 0.0;
        if (span->IsBezier()) {
            for (int i = 0; i < span->GetControlPointCount(); ++i)
                points.push_back(span->GetControlPoint(i));
        } else if (!span->IsLine()) {
            span->Flatten(
                [](const gePoint3& point, int, const vdSpan*, int, void* out) {
                    static_cast<std::vector<gePoint2>*>(out)->push_back(point.XY());
                    return true;
                },
                &points, false, kFlatten);
            margin = 2 * kFlatten;
        }
        SpanBox box{span, points[0].x, points[0].y, points[0].x, points[0].y};
        for (const gePoint2& q : points) {
            box.left = std::min(box.left, q.x - margin);
            box.right = std::max(box.right, q.x + margin);
            box.bottom = std::min(box.bottom, q.y - margin);
            box.top = std::max(box.top, q.y + margin);
        }
        boxes.push_back(box);
    }
    return boxes;
}

// The largest distance from any point of `from` to the contour `to`. Each point's distance is the
// exact one to the nearest span; the spans whose box lies farther than the nearest found so far
// (starting with the previous point's nearest, which is mostly the next one's too) are passed over,
// which keeps the fine samples of long fitted chains affordable in the instrumented builds.
double FarthestFrom(const vdContour& from, const vdContour& to, double step)
{
    const std::vector<SpanBox> boxes = SpanBoxes(to);
    if (boxes.empty())
        return 0.0;
    double worst = 0.0;
    size_t last = 0;
    for (const gePoint2& p : Samples(from, step)) {
        double nearest = boxes[last].Distance(p);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (i == last || boxes[i].LowerSquared(p) >= nearest * nearest)
                continue;
            const double d = boxes[i].Distance(p);
            if (d < nearest) {
                nearest = d;
                last = i;
            }
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

int CountKind(const vdContour& c, bool (vdSpan::*is)() const)
{
    return static_cast<int>(std::count_if(c.GetSpans().begin(), c.GetSpans().end(), [&](const vdSpan* s) { return (s->*is)(); }));
}

bool HasJointAt(const vdContour& c, gePoint2 p)
{
    return std::any_of(c.GetSpans().begin(), c.GetSpans().end(), [&](const vdSpan* s) { return (s->GetStartXY() - p).Length() < 1e-9; });
}
}  // namespace

TEST(vdContourGroupFit, EmptyGroupGivesNothing)
{
    vdContourGroup empty(true);
    EXPECT_EQ(empty.CreateFitted(kBiarcs, 0.1, 0.1, false, false, false, 40, 0), nullptr);
}

TEST(vdContourGroupFit, RectangleKeepsItsCornersWithEachSideOneUnchangedLine)
{
    const std::vector<gePoint2> corners{{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
    GroupPtr group = GroupOf({});
    group->AddContour(Poly(corners).release());
    for (int type : {kBiarcs, kSplines, kLines}) {
        GroupPtr fitted(group->CreateFitted(type, 0.05, 0.05, false, false, false, 40, 0));
        ASSERT_TRUE(fitted);
        ASSERT_EQ(fitted->GetCount(), 1);
        const vdContour* c = fitted->GetFirstContour();
        ASSERT_EQ(c->GetSpanCount(), 4) << "type " << type;
        EXPECT_TRUE(c->IsClosed());
        int k = 0;
        for (const vdSpan* s : c->GetSpans()) {
            EXPECT_TRUE(s->IsLine());
            EXPECT_EQ(s->GetStartXY(), corners[k]);
            EXPECT_EQ(s->GetEndXY(), corners[k + 1]);
            ++k;
        }
    }
}

TEST(vdContourGroupFit, CornersStaySharpWhileTheCurvedPiecesAreFitted)
{
    // A "D": a straight side, and a half circle of 200 short lines back to it. Its two corners are
    // right angles; between them the lines turn by under a degree each.
    std::vector<gePoint2> d{{0, -50}};
    for (int k = 0; k <= 200; ++k) {
        const double t = pi / 2 - pi * k / 200;
        d.push_back({50 * std::cos(t), 50 * std::sin(t)});
    }
    d.back() = {0, -50};
    // A petal of a rose curve: smooth all round except one right-angled corner at the origin, so its
    // one piece runs from the corner all the way back to it.
    std::vector<gePoint2> petal;
    for (int k = 0; k <= 300; ++k) {
        const double t = pi / 2 * k / 300, r = 50 * std::sin(2 * t);
        petal.push_back({r * std::cos(t), r * std::sin(t)});
    }
    petal.back() = {0, 0};

    struct Case {
        const char* name;
        std::vector<gePoint2> pts;
        std::vector<gePoint2> corners;
    } cases[] = {{"D", d, {{0, 50}, {0, -50}}}, {"petal", petal, {{0, 0}}}};
    const double tol = 0.05;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        ContourPtr input = Poly(cs.pts);
        GroupPtr group = GroupOf({});
        group->AddContour(input->Clone());
        GroupPtr fitted(group->CreateFitted(kBiarcs, tol, tol, false, false, false, 40, 0));
        ASSERT_TRUE(fitted);
        const vdContour& c = *fitted->GetFirstContour();
        EXPECT_TRUE(c.IsClosed());
        EXPECT_LT(c.GetSpanCount(), 20);
        EXPECT_GT(CountKind(c, &vdSpan::IsArc), 0);
        for (gePoint2 p : cs.corners)
            EXPECT_TRUE(HasJointAt(c, p)) << p.x << "," << p.y;
        // Still sharp, and nowhere else: the fitted contour turns by more than 10 degrees exactly as
        // often as the input has corners.
        vdContour& writable = *fitted->GetFirstContour();
        int found = 0;
        for (vdSpanPos pos = writable.FindCorner(nullptr, 10, 0); pos != writable.EndPosition();
             pos = writable.FindCorner(&pos, 10, 0))
            ++found;
        EXPECT_EQ(found, static_cast<int>(cs.corners.size()));
        EXPECT_LE(FarthestFrom(c, *input, tol / 10), tol * 1.001);
        EXPECT_LE(FarthestFrom(*input, c, tol / 10), tol * 1.001);
    }
}

TEST(vdContourGroupFit, CornerFittingNeedsAContourAndAnAngle)
{
    vdContourGroup group(true);
    apx::CurveApproximation approximation;
    ContourPtr square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_EQ(group.FitContourAtCorners(approximation, nullptr, 0.01, 40, 0), nullptr);
    EXPECT_EQ(group.FitContourAtCorners(approximation, square.get(), 0.01, 0, 0), nullptr);
    // Without a corner sharper than the angle the answer is a copy.
    std::unique_ptr<vdContour> copy(group.FitContourAtCorners(approximation, square.get(), 0.01, 95, 0));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), square.get());
    EXPECT_EQ(copy->GetSpanCount(), 4);
}

TEST(vdContourGroupFit, FailedFitGivesACopyAndTheNextContourIsStillFitted)
{
    // A circle far too large for its band to survive the scaling into the unit square fails; the
    // small one after it is fitted as usual.
    ContourPtr huge = Poly(CirclePoints({0, 0}, 2e9, 90), 0.01);
    ContourPtr small = Poly(CirclePoints({0, 0}, 50, 360), 0.2);
    GroupPtr group = GroupOf({});
    group->AddContour(huge->Clone());
    group->AddContour(small->Clone());

    utScopedMessageResponder boxes;
    GroupPtr fitted(group->CreateFitted(kBiarcs, 0.05, 0.05, false, false, false, 40, 0));
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->GetCount(), 2);
    EXPECT_TRUE(boxes.Shown().empty()) << "a plain failure shows no message";

    const vdContour& copy = *fitted->GetFirstContour();
    EXPECT_NE(&copy, group->GetFirstContour());
    ASSERT_EQ(copy.GetSpanCount(), huge->GetSpanCount());
    auto a = copy.GetSpans().begin();
    for (const vdSpan* s : huge->GetSpans())
        EXPECT_EQ((*a++)->GetStartXY(), s->GetStartXY());

    const vdContour& circle = *fitted->GetLastContour();
    EXPECT_LT(circle.GetSpanCount(), 20);
    EXPECT_EQ(CountKind(circle, &vdSpan::IsLine), 0);
    // Every fitted contour takes the tolerance of the group's first contour.
    EXPECT_EQ(circle.GetTolerance(), 0.01);
    EXPECT_LE(FarthestFrom(circle, *small, 0.005), 0.05 * 1.001);
}

namespace {
// Smooth closed blobs and open waves of Bézier spans, arcs, and fine or coarse polylines; seeded so
// a failure repeats.
struct Shape {
    std::string name;
    ContourPtr contour;
    bool curved;  // has spans that are flattened (and so only followed to the flatten tolerance)
};

std::vector<Shape> RandomShapes(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Shape> out;
    {  // Closed blob of Bézier spans with matching tangents at their joints.
        const int n = 8;
        const double a1 = 0.3 * u(rng), p1 = 6 * u(rng);
        auto at = [&](double t) { return 50 * (1 + a1 * std::sin(3 * t + p1)); };
        auto point = [&](double t) { return gePoint2(at(t) * std::cos(t), at(t) * std::sin(t)); };
        auto c = std::make_unique<vdContour>(1, 0.001);
        c->MoveTo(point(0));
        const double h = 2 * pi / n, e = 1e-6;
        for (int k = 0; k < n; ++k) {
            const double t0 = k * h, t1 = (k + 1) * h;
            const gePoint2 d0 = (point(t0 + e) - point(t0 - e)) * (h / (3 * 2 * e));
            const gePoint2 d1 = (point(t1 + e) - point(t1 - e)) * (h / (3 * 2 * e));
            c->BezierTo(k + 1 == n ? point(0) : point(t1), point(t0) + d0, point(t1) - d1);
        }
        out.push_back({"bezier blob", std::move(c), true});
    }
    {  // Open S-chain of arcs.
        auto c = std::make_unique<vdContour>(1, 0.001);
        c->MoveTo(0, 0);
        for (int k = 1; k <= 6; ++k)
            c->ArcTo(gePoint2(20.0 * k, 10 * u(rng)), (k % 2 ? 1 : -1) * (0.2 + 0.5 * u(rng)));
        out.push_back({"arc wave", std::move(c), true});
    }
    {  // Fine closed polyline blob.
        std::vector<gePoint2> pts;
        const double a1 = 0.3 * u(rng), a2 = 0.2 * u(rng), p1 = 6 * u(rng), p2 = 6 * u(rng);
        for (int k = 0; k <= 300; ++k) {
            const double t = 2 * pi * (k % 300) / 300;
            const double r = 50 * (1 + a1 * std::sin(3 * t + p1) + a2 * std::cos(5 * t + p2));
            pts.push_back({r * std::cos(t), r * std::sin(t)});
        }
        out.push_back({"polyline blob", Poly(pts), false});
    }
    {  // Fine open polyline wave.
        std::vector<gePoint2> pts;
        const double f = 1 + 3 * u(rng), amp = 5 + 20 * u(rng);
        for (int k = 0; k <= 200; ++k)
            pts.push_back({k * 0.5, amp * std::sin(f * k * 0.5 / 100 * 2 * pi)});
        out.push_back({"polyline wave", Poly(pts), false});
    }
    {  // Coarse open zigzag with sharp corners.
        std::vector<gePoint2> pts;
        double x = 0;
        for (int k = 0; k < 25; ++k) {
            pts.push_back({x, 20 * u(rng) - 10});
            x += 2 + 8 * u(rng);
        }
        out.push_back({"zigzag", Poly(pts), false});
    }
    return out;
}
}  // namespace

// The sanitizer lanes, many times slower, fit the shapes of one seed: the same kinds of span and
// band, for the faults of memory and threads they look for.
#if ZENTU_THREAD_SANITIZER || ZENTU_ADDRESS_SANITIZER
constexpr unsigned kSeeds = 1;
#else
constexpr unsigned kSeeds = 3;
#endif

TEST(vdContourGroupFit, EveryFittedChainStaysInsideItsBand)
{
    struct Band {
        double left, right, cornerAngle;
    } bands[] = {{0.25, 0.25, 0}, {0.25, 0.25, 40}, {0.3, 0.1, 0}, {0.05, 0.05, 40}};
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        for (const Band& band : bands) {
            for (int type : {kBiarcs, kSplines, kLines}) {
                for (Shape& shape : RandomShapes(seed)) {
                    SCOPED_TRACE(shape.name + " seed " + std::to_string(seed) + " type " + std::to_string(type) +
                                 " band " + std::to_string(band.left) + "/" + std::to_string(band.right) +
                                 " corner " + std::to_string(band.cornerAngle));
                    const vdContour& input = *shape.contour;
                    GroupPtr group = GroupOf({});
                    group->AddContour(input.Clone());
                    GroupPtr fitted(group->CreateFitted(type, band.left, band.right, false, false, false,
                                                        band.cornerAngle, 0));
                    ASSERT_TRUE(fitted);
                    ASSERT_EQ(fitted->GetCount(), 1);
                    const vdContour& c = *fitted->GetFirstContour();
                    // Each type gives only its own kind of span (biarcs may be straight).
                    const int lines = CountKind(c, &vdSpan::IsLine), arcs = CountKind(c, &vdSpan::IsArc),
                              cubics = CountKind(c, &vdSpan::IsBezier), all = c.GetSpanCount();
                    if (type == kLines) {
                        EXPECT_EQ(lines, all);
                    } else if (type == kSplines) {
                        // Straight runs between sharp turns may come as lines.
                        EXPECT_EQ(cubics + lines, all);
                    } else if (type == kBiarcs) {
                        EXPECT_EQ(lines + arcs, all);
                    }
                    EXPECT_EQ(c.IsClosed(), input.IsClosed());
                    if (!input.IsClosed()) {
                        EXPECT_LT((c.GetStartPoint().XY() - input.GetStartPoint().XY()).Length(), 1e-9);
                        EXPECT_LT((c.GetEndPoint().XY() - input.GetEndPoint().XY()).Length(), 1e-9);
                    }
                    // The flattened input the band is built on follows curved spans only to half
                    // the tolerance, which the fitted chain may add to its own distance.
                    const double tol = std::max(band.left, band.right);
                    const double reach = (shape.curved ? 1.5 * tol : tol) * 1.001;
                    EXPECT_LE(FarthestFrom(c, input, tol / 10), reach);
                    EXPECT_LE(FarthestFrom(input, c, tol / 10), reach);
                }
            }
        }
    }
}

TEST(vdContourGroupFit, ToleranceOfTheFirstContourStandsInForNone)
{
    ContourPtr circle = Poly(CirclePoints({0, 0}, 50, 360), 0.5);
    GroupPtr group = GroupOf({});
    group->AddContour(circle->Clone());
    GroupPtr fitted(group->CreateFitted(kLines, 0, -1, false, false, false, 40, 0));
    ASSERT_TRUE(fitted);
    const vdContour& c = *fitted->GetFirstContour();
    // A band of 0.5 lets a circle of radius 50 go with some 23 lines, far fewer than its 360.
    EXPECT_LT(c.GetSpanCount(), 40);
    EXPECT_GT(FarthestFrom(c, *circle, 0.05), 0.25);
    EXPECT_LE(FarthestFrom(c, *circle, 0.05), 0.5 * 1.001);
}

TEST(vdContourGroupFit, VoronoiModeOrientsTheNestingOfAllClosedGroupsOnly)
{
    struct Case {
        const char* name;
        bool withOpen, skipOrientation, oriented;
    } cases[] = {
        {"all closed", false, false, true},
        {"orientation skipped", false, true, false},
        {"one open among them", true, false, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // A clockwise outline round a counter-clockwise hole: both the wrong way round.
        GroupPtr group = GroupOf({});
        group->AddContour(Poly(CirclePoints({0, 0}, -50, 180)).release());
        group->AddContour(Poly(CirclePoints({0, 0}, 20, 90)).release());
        if (cs.withOpen) {
            std::vector<gePoint2> wave;
            for (int k = 0; k <= 100; ++k)
                wave.push_back({100.0 + k, 10 * std::sin(k / 10.0)});
            group->AddContour(Poly(wave).release());
        }
        vdContour* outer = group->GetFirstContour();
        vdContour* hole = *std::next(group->GetContours().begin());
        GroupPtr fitted(group->CreateFitted(kBiarcs, 0.05, 0.05, false, true, cs.skipOrientation, 40, 0));
        ASSERT_TRUE(fitted);
        ASSERT_EQ(fitted->GetCount(), group->GetCount());
        EXPECT_EQ(outer->IsCounterClockwise(), cs.oriented);
        EXPECT_EQ(hole->IsClockwise(), cs.oriented);
        // With an open contour the band mode fits everything.
        if (cs.withOpen) {
            for (const vdContour* c : fitted->GetContours())
                EXPECT_LT(c->GetSpanCount(), 30);
        }
    }
}

TEST(vdContourGroupFit, VoronoiModeFitsClosedContoursInsideTheirBands)
{
    for (int type : {kBiarcs, kLines, kSplines}) {
        SCOPED_TRACE(type);
        GroupPtr group = GroupOf({});
        group->AddContour(Poly(CirclePoints({0, 0}, 50, 180)).release());
        group->AddContour(Poly(CirclePoints({0, 0}, -20, 90)).release());
        GroupPtr fitted(group->CreateFitted(type, 0.05, 0.05, false, true, false, 0, 0));
        ASSERT_TRUE(fitted);
        ASSERT_EQ(fitted->GetCount(), 2);
        auto source = group->GetContours().begin();
        for (const vdContour* c : fitted->GetContours()) {
            // Fitted for real, not handed back as a copy.
            EXPECT_LE(c->GetSpanCount(), (*source)->GetSpanCount() / 2);
            EXPECT_TRUE(c->IsClosed());
            EXPECT_LE(FarthestFrom(*c, **source, 0.05), 0.05 * 1.001);
            ++source;
        }
    }
}

TEST(vdContourGroupFit, VoronoiModeFitsThePiecesBetweenCorners)
{
    // A "D" beside a circle: the D is cut at its two corners and its open pieces are fitted in
    // Voronoi mode too.
    std::vector<gePoint2> d{{200, -50}};
    for (int k = 0; k <= 200; ++k) {
        const double t = pi / 2 - pi * k / 200;
        d.push_back({200 + 50 * std::cos(t), 50 * std::sin(t)});
    }
    d.back() = {200, -50};
    ContourPtr input = Poly(d);
    GroupPtr group = GroupOf({});
    group->AddContour(Poly(CirclePoints({0, 0}, 50, 180)).release());
    group->AddContour(input->Clone());
    GroupPtr fitted(group->CreateFitted(kBiarcs, 0.05, 0.05, false, true, false, 40, 0));
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->GetCount(), 2);
    const vdContour& c = *fitted->GetLastContour();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_LT(c.GetSpanCount(), 30);
    EXPECT_GT(CountKind(c, &vdSpan::IsArc), 0);
    EXPECT_TRUE(HasJointAt(c, {200, 50}));
    EXPECT_TRUE(HasJointAt(c, {200, -50}));
    EXPECT_LE(FarthestFrom(c, *input, 0.05), 0.05 * 1.001);
}

}  // namespace vdContourGroupFit_test
