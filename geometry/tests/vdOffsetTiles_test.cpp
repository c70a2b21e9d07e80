#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdOffsetTiles.h"
#include "geometry/tests/vdMillimetreJob.h"
#include "util/tests/utTestAppServices.h"
#include "util/utUuid.h"

namespace vdOffsetTiles_test {

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;
double g_concave = 0.08;
constexpr double kTol = 0.001;
constexpr double kTwoPi = 6.283185307179586;

UUID UuidOf(int n)
{
    uint8_t bytes[16] = {};
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(n >> (8 * i));
    bytes[15] = 1;
    UUID u;
    utUuidFromBytes(u, bytes);
    return u;
}

// A closed contour through the points, each span with its bulge.
vdContour* Ring(const std::vector<gePoint2>& points, const std::vector<double>& bulges, int n)
{
    auto* c = new vdContour(1, kTol);
    c->MoveTo(points.front());
    for (size_t k = 0; k < points.size(); ++k) {
        const gePoint2& to = points[(k + 1) % points.size()];
        if (bulges[k] != 0.0)
            c->ArcTo(to, bulges[k]);
        else
            c->LineTo(to);
    }
    c->SetUuid(UuidOf(n));
    c->SetGroupIndex(n);
    return c;
}

// Polylines of 8 to 20 corners with bulges on every other span, one to a cell of the pitch: at
// 7.7 mm their offsets by 1.5 mm meet in long merged rings.
GroupPtr DenseWeb(int columns, int rows, double pitch)
{
    auto g = std::make_unique<vdContourGroup>(true);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> corners(8, 20);
    std::uniform_real_distribution<double> radius(2.2, 2.8), bulge(-g_concave, 0.25);
    for (int i = 0; i < columns * rows; ++i) {
        const double cx = (i % columns + 0.5) * pitch, cy = (i / columns + 0.5) * pitch;
        const int n = corners(random);
        std::vector<gePoint2> points;
        std::vector<double> bulges;
        for (int k = 0; k < n; ++k) {
            const double a = kTwoPi * k / n, r = radius(random);
            points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            bulges.push_back(k % 2 == 0 ? bulge(random) : 0.0);
        }
        g->AddContour(Ring(points, bulges, i));
    }
    return g;
}

// The single offset as the profile makes it: oriented by nesting and linked to its sources.
GroupPtr WholeOffset(vdContourGroup& g, double distance)
{
    bool unmatched = false;
    return GroupPtr(g.CreateOffsetContours(distance, 0.0, 1, true, true, &unmatched, false, false, nullptr, nullptr));
}

// Along the spans themselves, arcs as arcs (a ring's own length flattens at its tolerance).
double Length(const vdContour& c)
{
    double length = 0.0;
    for (const vdSpan* s : c.GetSpans()) {
        if (s->IsArc()) {
            gePoint3 centre;
            const double r = static_cast<const vdArcSpan*>(s)->GetCentre(centre);
            length += std::fabs(r * 4.0 * std::atan(static_cast<const vdArcSpan*>(s)->GetBulge()));
        } else {
            length += (s->GetEndXY() - s->GetStartXY()).Length();
        }
    }
    return length;
}

// The exact signed area of a closed contour of lines and arcs.
double Area(const vdContour& c)
{
    double sum = 0.0;
    for (const vdSpan* s : c.GetSpans()) {
        const gePoint3 a = s->GetStart(), b = s->GetEnd();
        sum += (a.x * b.y - b.x * a.y) / 2.0;
        if (s->IsArc()) {
            gePoint3 centre;
            const double r = static_cast<const vdArcSpan*>(s)->GetCentre(centre);
            const double theta = 4.0 * std::atan(static_cast<const vdArcSpan*>(s)->GetBulge());
            sum += r * r / 2.0 * (theta - std::sin(theta));
        }
    }
    return sum;
}

// The farthest any flattened point of a lies from b.
double FarthestFrom(const vdContour& a, const vdContour& b)
{
    std::vector<gePoint2> points;
    a.GetPoints(points, kTol / 10.0);
    double farthest = 0.0;
    for (const gePoint2& p : points)
        farthest = std::max(farthest, (b.GetClosestPoint(p, nullptr, nullptr, kTol / 10.0) - p).Length());
    return farthest;
}

// Every ring of the whole offset has its twin in the tiled one: the same source, direction,
// length and area within 1e-6 relative, the same spans, each point within the tolerance of the
// other ring.
void ExpectSameRings(const vdContourGroup& whole, const vdContourGroup& tiled)
{
    ASSERT_EQ(whole.GetCount(), tiled.GetCount());
    struct Measured {
        const vdContour* ring;
        double length, area;
    };
    std::vector<Measured> left;
    for (const vdContour* c : tiled.GetContours())
        left.push_back({c, Length(*c), Area(*c)});
    for (const vdContour* ring : whole.GetContours()) {
        const double length = Length(*ring), area = Area(*ring);
        const vdContour* twin = nullptr;
        for (Measured& candidate : left)
            if (candidate.ring && std::fabs(candidate.length - length) <= 1e-6 * length
                && std::fabs(candidate.area - area) <= 1e-6 * std::fabs(area)
                && candidate.ring->GetExtents().Min().IsNear(ring->GetExtents().Min(), kTol)) {
                twin = candidate.ring;
                candidate.ring = nullptr;
                break;
            }
        ASSERT_TRUE(twin) << "no tiled ring of length " << length << " and area " << area << " at "
                          << ring->GetExtents().minX << ", " << ring->GetExtents().minY;
        EXPECT_EQ(twin->IsClockwise(), ring->IsClockwise());
        EXPECT_EQ(twin->GetSpanCount(), ring->GetSpanCount());
        EXPECT_EQ(twin->IsClosed(), ring->IsClosed());
        EXPECT_EQ(twin->GetGroupIndex(), ring->GetGroupIndex());
        EXPECT_TRUE(twin->GetStartPoint().IsNear(ring->GetStartPoint(), kTol));
        EXPECT_LE(FarthestFrom(*ring, *twin), kTol);
        EXPECT_LE(FarthestFrom(*twin, *ring), kTol);
    }
}

GroupPtr Tiled(vdContourGroup& g, double distance, size_t spansPerTile)
{
    std::unique_ptr<vdContourGroup> result;
    const vdTiledOffset outcome = vdOffsetInTiles(g, distance, {10, spansPerTile, 4.0}, nullptr, result);
    EXPECT_EQ(outcome, vdTiledOffset::Done);
    return GroupPtr(result.release());
}
}  // namespace

TEST(vdOffsetTiles, ADenseWebOffsetInTilesGivesTheRingsOfTheWholeDiagram)
{
    GroupPtr web = DenseWeb(24, 16, 7.73);
    GroupPtr whole = WholeOffset(*web, 1.5);
    ASSERT_TRUE(whole);
    // Merged rings run across several tiles (a 4 x 3 grid, then 7 x 5).
    size_t merged = 0;
    for (const vdContour* ring : whole->GetContours())
        merged += ring->GetExtents().maxX - ring->GetExtents().minX > 40.0;
    ASSERT_GT(merged, 0u);
    for (const size_t spansPerTile : {500, 150}) {
        SCOPED_TRACE(spansPerTile);
        GroupPtr tiled = Tiled(*web, 1.5, spansPerTile);
        ASSERT_TRUE(tiled);
        ExpectSameRings(*whole, *tiled);
    }
}

TEST(vdOffsetTiles, BordersCrossingLinesArcsAndHolesLeaveOneSpanEach)
{
    // Long bars with bulged ends, and rings with round holes, placed evenly about x = 0, where the
    // border of a 2 x 1 grid lies before it moves (then a finer grid): the borders cross lines,
    // arcs and holes.
    auto g = std::make_unique<vdContourGroup>(true);
    int n = 0;
    for (const double y : {0.0, 30.0, 61.0, 92.0})
        g->AddContour(Ring({{-120.0, y}, {120.0, y}, {120.0, y + 4.0}, {-120.0, y + 4.0}}, {0.0, 0.8, 0.0, 0.8}, n++));
    for (const double cx : {-80.0, -40.0, 0.0, 40.0, 80.0}) {
        const double cy = 48.0, h = 8.0;
        g->AddContour(Ring({{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}},
                           {0.15, 0.0, 0.15, 0.0}, n++));
        vdContour* hole = vdContour::CreateCircle(cx, cy, 5.0, kTol, 0.0);
        hole->SetUuid(UuidOf(n));
        hole->SetGroupIndex(n++);
        g->AddContour(hole);
    }
    // A rectangle whose offset's side lies on x = 0 itself: the border moves off it.
    g->AddContour(Ring({{-7.5, 20.0}, {-1.5, 20.0}, {-1.5, 24.0}, {-7.5, 24.0}}, {0, 0, 0, 0}, n++));
    size_t spans = 0;
    for (const vdContour* c : g->GetContours())
        spans += static_cast<size_t>(c->GetSpanCount());
    GroupPtr whole = WholeOffset(*g, 1.5);
    ASSERT_TRUE(whole);
    for (const size_t spansPerTile : {spans / 2 + 1, size_t{20}}) {
        SCOPED_TRACE(spansPerTile);
        GroupPtr tiled = Tiled(*g, 1.5, spansPerTile);
        ASSERT_TRUE(tiled);
        ExpectSameRings(*whole, *tiled);
    }
}

TEST(vdOffsetTiles, WhatTilesCannotHelpIsLeftToTheWholeDiagram)
{
    GroupPtr web = DenseWeb(6, 4, 7.73);
    auto open = std::make_unique<vdContourGroup>(true);
    open->TakeContours(DenseWeb(6, 4, 7.73).release());
    vdContour* line = new vdContour(1, kTol);
    line->AddLine(gePoint2(0, 0), gePoint2(40, 1));
    open->AddContour(line);
    struct Case {
        const char* what;
        vdContourGroup* group;
        vdOffsetTiling tiling;
        double distance;
    };
    const Case cases[] = {
        {"fewer spans than the least", web.get(), {100000, 50}, 1.5},
        {"an open contour", open.get(), {100, 50}, 1.5},
        {"an inward offset", web.get(), {100, 50}, -1.5},
        {"tiles no wider than four margins", web.get(), {100, 1}, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<vdContourGroup> result;
        EXPECT_EQ(vdOffsetInTiles(*c.group, c.distance, c.tiling, nullptr, result), vdTiledOffset::Whole);
        EXPECT_FALSE(result);
    }
}

}  // namespace vdOffsetTiles_test
