/*
 * Builds small groups of lines and arcs, offsets them and compares the result with areas, radii
 * and positions worked out by hand. Most tests follow one path: a builder makes a raw contour, a
 * group takes it in, the group returns a new group of offsets or null, and the measuring helpers
 * reduce that to numbers. Signed area does double duty, since its size checks the geometry and its
 * sign the direction of travel. The later tests measure against a clean shape instead of a
 * formula, and also look into the Voronoi diagram itself. The shared diagram cache, the progress
 * bar maker and the bar's static counters outlive a test, so whichever test changes them puts them
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <list>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "geometry/vdSpan.h"
#include "geometry/tests/StepCountingBar.h"
#include "geometry/tests/vdMillimetreJob.h"
#include "util/tests/utTestAppServices.h"
#include "geometry/vdVoronoiBridge.h"
#include "externallibs/voronoi/vdDiagramCache.h"
#include "util/utUuid.h"

namespace vdContourGroupOffset_test {

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;
constexpr double kPi = 3.14159265358979323846;

// Joins the points with straight lines in the order given. The list needs at least one point,
// because the first is read without a check. The outline closes only if the caller repeats the
// first point at the end, as Square does; {0,0}, {10,0} stays an open line.
vdContour* Poly(std::initializer_list<gePoint2> pts)
{
    auto* c = new vdContour(1, 0.001);
    auto it = pts.begin();
    c->MoveTo(*it++);
    for (; it != pts.end(); ++it)
        c->LineTo(gePoint3(*it, 0), vdKindLine);
    return c;
}

// The corner (x0, y0) is the lower left one and the start of the outline. Counter-clockwise gives
// a signed area of side * side, and reversing it gives the same shape with the negative area.
vdContour* Square(double x0, double y0, double side, bool ccw = true)
{
    vdContour* c = Poly({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
    if (!ccw)
        c->Reverse();
    return c;
}

// The raw contours are handed over here and no test deletes one afterwards, so a contour must not
// be put into two groups. Code that needs the same shape twice makes it twice.
GroupPtr Group(std::initializer_list<vdContour*> contours)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (vdContour* c : contours)
        g->AddContour(c);
    return g;
}

// For closed contours a negative distance goes inwards and a positive one outwards. With step and
// count left at 0 there is one offset; a step with a count gives that many, and a step with count
// 0 goes on until nothing is left. The result is null when there is no offset at all, so test it
// before use.
GroupPtr Offset(vdContourGroup& g, double distance, double step = 0.0, int count = 0, bool link = false,
                bool* unmatched = nullptr)
{
    return GroupPtr(g.CreateOffsetContours(distance, step, count, true, link, unmatched, false, false, nullptr, nullptr));
}

struct SpanCounts {
    int lines = 0;
    int arcs = 0;
};

SpanCounts Count(const vdContour& c)
{
    SpanCounts n;
    // Whatever is not an arc counts as a line, so the two counters always add up to the number of
    // spans.
    for (const vdSpan* s : c.GetSpans())
        (s->GetKind() == vdKindArc ? n.arcs : n.lines)++;
    return n;
}

// GetCentre returns the radius and fills in the centre, which is dropped here. The cast is
// unchecked, so the caller must know that the span is an arc.
double ArcRadius(const vdSpan* s)
{
    gePoint3 centre;
    return static_cast<const vdArcSpan*>(s)->GetCentre(centre);
}

// The exact signed area of a closed contour of lines and arcs (the contour's own flattens).
double Area(const vdContour& c)
{
    // The chords give the area of the polygon through the span ends, and each arc adds the
    // circular segment between itself and its chord. The chord terms are measured from the origin
    // and cancel out only when the contour is closed.
    double sum = 0.0;
    for (const vdSpan* s : c.GetSpans()) {
        const gePoint3 a = s->GetStart(), b = s->GetEnd();
        sum += (a.x * b.y - b.x * a.y) / 2.0;
        if (s->GetKind() == vdKindArc) {
            const double bulge = static_cast<const vdArcSpan*>(s)->GetBulge();
            // A bulge is the tangent of a quarter of the arc's angle, positive for
            // counter-clockwise. A quarter arc has bulge tan(pi/8) = 0.414, so theta is pi/2, and
            // with radius 2 the segment is 2 * (1.571 - 1) = 1.142. A clockwise arc makes theta
            // negative and so takes its segment away.
            const double theta = 4.0 * std::atan(bulge);
            const double r = ArcRadius(s);
            sum += r * r / 2.0 * (theta - std::sin(theta));
        }
    }
    return sum;
}

// Seed 1 gives the bytes 1 to 16 and seed 2 gives 2 to 17, so two different seeds differ in every
// byte, while the same seed can be used again to make the value to compare with.
UUID MakeUuid(unsigned char seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    UUID u;
    utUuidFromBytes(u, bytes);
    return u;
}
}  // namespace

TEST(vdContourGroupOffset, SquareInwardsIsOneRingOfFourLines)
{
    auto g = Group({Square(0, 0, 10)});
    GroupPtr r = Offset(*g, -2.0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 1);
    const vdContour& ring = *r->GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    EXPECT_EQ(Count(ring).lines, 4);
    EXPECT_EQ(Count(ring).arcs, 0);
    // Both sides move in by 2, which leaves a side of 10 - 2 * 2 = 6 and an area of 36. The
    // positive sign also shows that the ring runs counter-clockwise.
    EXPECT_NEAR(Area(ring), 36.0, 1e-6);
    const geBox2& box = ring.GetExtents();
    EXPECT_NEAR(box.minX, 2.0, 1e-6);
    EXPECT_NEAR(box.maxY, 8.0, 1e-6);
    // The input stays as it was.
    EXPECT_EQ(g->GetCount(), 1);
    EXPECT_NEAR(Area(*g->GetFirstContour()), 100.0, 1e-9);
}

TEST(vdContourGroupOffset, SquareOutwardsGetsQuarterArcsAtItsCorners)
{
    // Clockwise input: the result is still oriented by nesting.
    auto g = Group({Square(0, 0, 10, false)});
    GroupPtr r = Offset(*g, 2.0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 1);
    const vdContour& ring = *r->GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    EXPECT_EQ(Count(ring).lines, 4);
    EXPECT_EQ(Count(ring).arcs, 4);
    for (const vdSpan* s : ring.GetSpans()) {
        if (s->GetKind() == vdKindArc) {
            EXPECT_NEAR(ArcRadius(s), 2.0, 1e-6);
        }
    }
    // The square's own 100, four strips of 10 x 2 along the sides, and four quarter discs of
    // radius 2 at the corners, which make one full disc of area 4 pi.
    EXPECT_NEAR(Area(ring), 100.0 + 80.0 + 4.0 * kPi, 1e-6);
}

TEST(vdContourGroupOffset, CircleOffsetsAreArcsOnTheExactCircle)
{
    struct Case {
        double distance;
        double radius;
    };
    // The radius is 5 plus the distance. The last case goes in almost to the centre and leaves a
    // circle of radius 0.5.
    for (const Case c : {Case{1.0, 6.0}, Case{-1.0, 4.0}, Case{-4.5, 0.5}}) {
        SCOPED_TRACE(c.distance);
        auto g = Group({vdContour::CreateCircle(3, -2, 5, 0.001, 0)});
        GroupPtr r = Offset(*g, c.distance);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->GetCount(), 1);
        const vdContour& ring = *r->GetFirstContour();
        // The loop below casts each span to an arc without looking at its kind, which is valid
        // only when this count is zero.
        EXPECT_EQ(Count(ring).lines, 0);
        for (const vdSpan* s : ring.GetSpans()) {
            gePoint3 centre;
            EXPECT_NEAR(static_cast<const vdArcSpan*>(s)->GetCentre(centre), c.radius, 1e-6);
            EXPECT_NEAR(centre.x, 3.0, 1e-6);
            EXPECT_NEAR(centre.y, -2.0, 1e-6);
        }
        EXPECT_NEAR(Area(ring), kPi * c.radius * c.radius, 1e-6);
    }
}

// The offsets of a shape at many places are the same to the bit whether each diagram is built
// or taken from the diagrams kept for earlier equal shapes (drawn elsewhere, or the same again).
TEST(vdContourGroupOffset, EqualShapesElsewhereGetTheOffsetsTheirOwnDiagramGives)
{
    // Each shape is a function of its position, so the same outline can be drawn afresh at every
    // place.
    struct Shape {
        const char* name;
        std::function<GroupPtr(double, double)> make;
    };
    // A closed outline with two lines and two arcs whose bulges have opposite signs, so that one
    // arc turns counter-clockwise and the other clockwise.
    auto polyline = [](double x, double y) {
        auto* c = new vdContour(1, 0.001);
        c->MoveTo(gePoint2(x + 2.5, y));
        c->ArcTo(gePoint2(x, y + 2.2), 0.2);
        c->LineTo(gePoint3(x - 2.6, y + 0.3, 0), vdKindLine);
        c->ArcTo(gePoint2(x - 0.4, y - 2.4), -0.15);
        c->LineTo(gePoint3(x + 2.5, y, 0), vdKindLine);
        return Group({c});
    };
    // A ring of four bulged sides with a circle of radius 1 in its middle, so that a shape with an
    // inner contour is covered too.
    auto letter = [](double x, double y) {
        auto* ring = new vdContour(1, 0.001);
        ring->MoveTo(gePoint2(x - 2.4, y - 2.4));
        ring->ArcTo(gePoint2(x + 2.4, y - 2.4), 0.15);
        ring->ArcTo(gePoint2(x + 2.4, y + 2.4), 0.15);
        ring->ArcTo(gePoint2(x - 2.4, y + 2.4), 0.15);
        ring->ArcTo(gePoint2(x - 2.4, y - 2.4), 0.15);
        return Group({ring, vdContour::CreateCircle(x, y, 1.0, 0.001, 0)});
    };
    const std::vector<Shape> shapes{
        {"circle", [](double x, double y) { return Group({vdContour::CreateCircle(x, y, 2.0, 0.001, 0)}); }},
        {"square", [](double x, double y) { return Group({Square(x, y, 4.0)}); }},
        {"polyline with bulges", polyline},
        {"letter", letter},
    };
    // The fifth place repeats the first. A single pass over the places therefore already asks for
    // one diagram a second time at exactly the same position.
    const gePoint2 places[] = {{3.866, 5.1546}, {1000.25, 333.3}, {-512.125, 77.7}, {2996.134, 1994.845}, {3.866, 5.1546}};
    // Every span's ends and bulge to the bit, and the order of the contours and spans.
    auto offsets = [&](const Shape& shape, double distance) {
        // Two runs are compared as text. The %a format writes a double exactly in hexadecimal, so
        // the strings are equal only if all the values are, which a decimal format with few digits
        // would not show.
        std::string text;
        for (const gePoint2& at : places) {
            GroupPtr g = shape.make(at.x, at.y);
            GroupPtr r(g->CreateOffsetMixed(distance, 0.0, 1, true, true, nullptr));
            // A missing offset leaves its own mark in the text, so a place without a result cannot
            // pass for one that has contours.
            text += r ? "" : "none\n";
            for (const vdContour* c : r ? r->GetContours() : std::list<vdContour*>{}) {
                text += "contour\n";
                for (const vdSpan* s : c->GetSpans()) {
                    const gePoint3 a = s->GetStart(), b = s->GetEnd();
                    // Five hexadecimal doubles take at most 24 characters each, so with the
                    // spaces, the line end and the terminator a line needs at most 126.
                    char line[160];
                    std::snprintf(line, sizeof line, "%a %a %a %a %a\n", a.x, a.y, b.x, b.y,
                                  s->GetKind() == vdKindArc ? static_cast<const vdArcSpan*>(s)->GetBulge() : 0.0);
                    text += line;
                }
            }
        }
        return text;
    };
    vdDiagramCache& cache = vdDiagramCache::Shared();
    // The cache is shared with other code in the process, so its limit is remembered here and put
    // back at the end.
    const size_t limit = cache.Limit();
    for (const Shape& shape : shapes)
        for (const double distance : {1.5, -0.4}) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(distance));
            // The first pass runs with an emptied cache and a limit of 0, which makes it the
            // reference. Only then is the limit raised for the two passes that are compared with
            // it.
            cache.Clear();
            cache.SetLimit(0);
            const std::string built = offsets(shape, distance);
            cache.SetLimit(vdDiagramCache::kDefaultLimit);
            // Read after the reference pass, so that only hits from the two passes below are
            // counted.
            const long hits = cache.Hits();
            EXPECT_EQ(offsets(shape, distance), built);
            // The same places again all take kept diagrams.
            EXPECT_EQ(offsets(shape, distance), built);
            // The first pass with the cache gives at least one hit, from the repeated fifth place,
            // and the second gives one for each of the five places: 5 + 1 = 6. Without this check
            // the texts would also agree if the cache were never used.
            EXPECT_GE(cache.Hits() - hits, static_cast<long>(std::size(places)) + 1);
        }
    cache.Clear();
    cache.SetLimit(limit);
}

TEST(vdContourGroupOffset, RoundedCornersStayOneArcEach)
{
    // A 20 x 10 rectangle with corners of radius 2: offsets keep one arc per corner, on the
    // corner's own centre, and the tangent lines between them.
    auto rounded = [] {
        auto* c = new vdContour(1, 0.001);
        // The bulge of a quarter arc: a quarter of its 90 degrees is pi/8.
        const double q = std::tan(kPi / 8);
        c->MoveTo(2, 0);
        c->LineTo(18, 0);
        c->ArcTo(gePoint2(20, 2), q);
        c->LineTo(20, 8);
        c->ArcTo(gePoint2(18, 10), q);
        c->LineTo(2, 10);
        c->ArcTo(gePoint2(0, 8), q);
        c->LineTo(0, 2);
        c->ArcTo(gePoint2(2, 0), q);
        return c;
    };
    // Each corner loses a 2 x 2 square less a quarter disc, 4 - pi. The straight parts are 2 * (16
    // + 6) = 44 long and the four quarter arcs together make one circle of radius 2, 4 pi long.
    const double area = 200.0 - (4.0 - kPi) * 4.0, perimeter = 44.0 + 4.0 * kPi;
    struct Case {
        double distance;
        double radius;
    };
    for (const Case c : {Case{1.0, 3.0}, Case{-1.0, 1.0}}) {
        SCOPED_TRACE(c.distance);
        auto g = Group({rounded()});
        GroupPtr r = Offset(*g, c.distance);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->GetCount(), 1);
        const vdContour& ring = *r->GetFirstContour();
        EXPECT_EQ(Count(ring).lines, 4);
        EXPECT_EQ(Count(ring).arcs, 4);
        for (const vdSpan* s : ring.GetSpans()) {
            if (s->GetKind() == vdKindArc) {
                EXPECT_NEAR(ArcRadius(s), c.radius, 1e-6);
            }
        }
        // Moving an outline by d changes its area by perimeter * d + pi * d * d. This holds
        // inwards as well while the corner arcs keep a positive radius. For d = -1 it gives 140 +
        // pi, which is an 18 x 8 rectangle with corners of radius 1.
        EXPECT_NEAR(Area(ring), area + perimeter * c.distance + kPi * c.distance * c.distance, 1e-6);
    }
}

TEST(vdContourGroupOffset, NothingBeyondTheLargestClearance)
{
    auto g = Group({Square(0, 0, 10)});
    // The centre of the square is 5 from every side, so at 5.5 no ring is left and the result is
    // null, not an empty group. A group without contours gives null in both directions.
    EXPECT_FALSE(Offset(*g, -5.5));
    vdContourGroup empty(true);
    EXPECT_FALSE(Offset(empty, -1.0));
    EXPECT_FALSE(Offset(empty, 1.0));
}

TEST(vdContourGroupOffset, DistanceZeroGivesAnOrientedCopy)
{
    // Both squares come in clockwise. The outer one has to be turned and the inner one already has
    // a hole's direction, which shows that nesting decides and not a plain reversal of everything.
    auto g = Group({Square(0, 0, 10, false), Square(2, 2, 3, false)});
    GroupPtr r = Offset(*g, 0.0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 2);
    EXPECT_NEAR(Area(*r->GetFirstContour()), 100.0, 1e-9);
    EXPECT_NEAR(Area(*r->GetLastContour()), -9.0, 1e-9);
    EXPECT_TRUE(g->GetFirstContour()->IsClockwise());
}

TEST(vdContourGroupOffset, SquareWithHoleInwardsRingsTheHoleToo)
{
    // A 20 square with a 4 square hole in the middle, 1 in: a ring inside the outline, one around the hole.
    auto g = Group({Square(0, 0, 20), Square(8, 8, 4)});
    GroupPtr r = Offset(*g, -1.0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 2);
    std::vector<double> areas;
    for (const vdContour* c : r->GetContours())
        areas.push_back(Area(*c));
    // Sorted so that the check does not depend on the order in which the rings come back. The ring
    // round the hole has a negative area and so comes first.
    std::sort(areas.begin(), areas.end());
    // The hole grows outwards: 16 for itself, four strips of 4 x 1, and four quarter discs of
    // radius 1. The outline shrinks to a side of 18, which gives the 324 below.
    EXPECT_NEAR(areas[0], -(32.0 + kPi), 1e-6);  // around the hole, clockwise
    EXPECT_NEAR(areas[1], 324.0, 1e-6);
}

TEST(vdContourGroupOffset, OutwardSeriesDropsTheFrameRingsAndRunsCounterClockwise)
{
    auto g = Group({Square(0, 0, 10)});
    GroupPtr r = Offset(*g, 1.0, 1.0, 3);
    ASSERT_TRUE(r);
    // Exactly one ring for each of the distances 1, 2 and 3, and nothing besides them. The
    // positive areas below show that all of them run counter-clockwise.
    ASSERT_EQ(r->GetCount(), 3);
    std::vector<double> areas;
    for (const vdContour* c : r->GetContours())
        areas.push_back(Area(*c));
    std::sort(areas.begin(), areas.end());
    for (int i = 0; i < 3; ++i) {
        const double d = i + 1.0;
        EXPECT_NEAR(areas[static_cast<size_t>(i)], 100.0 + 40.0 * d + kPi * d * d, 1e-6) << d;
    }
}

TEST(vdContourGroupOffset, InwardSeriesStopsWhenNothingIsLeft)
{
    auto g = Group({Square(0, 0, 10)});
    GroupPtr r = Offset(*g, -1.0, 1.0, 0);
    ASSERT_TRUE(r);
    std::vector<double> areas;
    for (const vdContour* c : r->GetContours())
        areas.push_back(Area(*c));
    std::sort(areas.begin(), areas.end());
    // Distances 1 to 4 leave sides of 8, 6, 4 and 2. At 5 the square has shrunk to its centre, so
    // the series ends there. Sorted, the areas are 4, 16, 36 and 64.
    ASSERT_EQ(areas.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(areas[static_cast<size_t>(i)], std::pow(2.0 * (i + 1), 2), 1e-6);
}

TEST(vdContourGroupOffset, LinkedOffsetsCarryTheirSourcesIdentity)
{
    // One source: every offset takes its identity and starts near its start.
    auto one = Group({Square(0, 0, 10)});
    one->GetFirstContour()->SetUuid(MakeUuid(1));
    one->GetFirstContour()->SetGroupIndex(7);
    // Starts as true so that the check for false proves that the call has written it.
    bool unmatched = true;
    GroupPtr r = Offset(*one, 1.0, 0.0, 0, true, &unmatched);
    ASSERT_TRUE(r);
    EXPECT_FALSE(unmatched);
    EXPECT_TRUE(r->GetFirstContour()->GetUuid() == MakeUuid(1));
    EXPECT_EQ(r->GetFirstContour()->GetGroupIndex(), 7);
    // The ring lies 1 outside the square, so points near the old start are about 1 away from it
    // while the other corners are 10 or more away. The limit of 2.5 accepts any start near the
    // right corner and no other corner.
    EXPECT_LT((r->GetFirstContour()->GetStartPoint().XY() - gePoint2(0, 0)).Length(), 2.5);

    // Several: each offset finds the contour it came from; the sources keep their ids.
    auto two = Group({Square(0, 0, 10), Square(20, 0, 10)});
    two->GetFirstContour()->SetUuid(MakeUuid(1));
    two->GetLastContour()->SetUuid(MakeUuid(2));
    two->GetFirstContour()->SetId(41);
    GroupPtr r2 = Offset(*two, -1.0, 0.0, 0, true, &unmatched);
    ASSERT_TRUE(r2);
    ASSERT_EQ(r2->GetCount(), 2);
    EXPECT_FALSE(unmatched);
    for (const vdContour* c : r2->GetContours()) {
        // The left offset spans x from 1 to 9 and the right one from 21 to 29, so 15 tells them
        // apart whatever their order.
        const bool left = c->GetExtents().maxX < 15.0;
        EXPECT_TRUE(c->GetUuid() == MakeUuid(left ? 1 : 2));
    }
    EXPECT_EQ(two->GetFirstContour()->GetId(), 41);
}

// Sources on a k x k lattice whose outward offsets merged into one ring around them all, with a
// clockwise hole in every gap between four of them: every hole's source is looked for among the
// merged ring's children, beside all the other holes.
struct MergedOffsets {
    GroupPtr sources = std::make_unique<vdContourGroup>(true);
    GroupPtr offsets = std::make_unique<vdContourGroup>(true);
    explicit MergedOffsets(int k)
    {
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i) {
                sources->AddContour(Square(10.0 * i, 10.0 * j, 4));
                // Seeds stay within 1 to 200 and so fit the unsigned char. Neighbours along a row
                // or a column get different identities, and the first source has seed 1.
                sources->GetLastContour()->SetUuid(MakeUuid(static_cast<unsigned char>(1 + (i + j) % 200)));
            }
        // The sources are 4 wide and 10 apart. With k = 20 this ring runs from -3 to 197 and the
        // last source ends at 194, so all of them lie inside. The first hole covers 6 to 8, in the
        // gap between the sources at 0 to 4 and 10 to 14.
        offsets->AddContour(Square(-3, -3, 10.0 * k));
        for (int j = 1; j < k; ++j)
            for (int i = 1; i < k; ++i)
                offsets->AddContour(Square(10.0 * i - 4, 10.0 * j - 4, 2, false));
    }
};

TEST(vdContourGroupOffset, ThousandsOfOffsetsMergedUnderOneRingLinkInLinearTime)
{
    // 90,000 holes under one ring: a walk past the other holes for each would take billions of steps.
    MergedOffsets merged(300);
    // The clock starts after the contours are made and covers only the linking call. The limit of
    // 10 seconds is loose, to tell linear from quadratic growth and not to measure speed.
    const auto start = std::chrono::steady_clock::now();
    bool unmatched = true;
    ASSERT_TRUE(merged.sources->LinkOffsets(*merged.offsets, 1.5, unmatched));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_FALSE(unmatched);
    // The sources are alike, so the ring's first source child is the first source of the group:
    // the ring and every hole take its identity.
    const UUID first = merged.sources->GetFirstContour()->GetUuid();
    int linked = 0;
    for (const vdContour* c : merged.offsets->GetContours())
        linked += c->GetUuid() == first;
    EXPECT_EQ(linked, merged.offsets->GetCount());
    EXPECT_EQ(merged.sources->GetFirstContour()->GetId(), 1) << "the sources keep their ids";
}

TEST(vdContourGroupOffset, LinkingStepsTheBarAndStopsOnCancel)
{
    // The nesting polls once for each contour, then the linking once for each node: a cancel
    // pressed half way through the linking is taken there, and the link fails.
    const int contours = 20 * 20 + 1 + 19 * 19;
    // The maker has to be in place before the vdProgress below is created, and is removed at the
    // end so that later tests do not get the counting bar.
    vdProgress::SetBarMaker(&StepCountingBar::Make);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        MergedOffsets merged(20);
        StepCountingBar::updates = 0;
        // The nesting takes about the first 762 polls, so poll 1 + 762 + 381 = 1144 falls in the
        // middle of the linking. With -1 no cancel is made. Both statics are set anew in each
        // round because they keep their values from the last one.
        StepCountingBar::cancelAt = cancel ? 1 + contours + contours / 2 : -1;
        vdProgress progress(L"Profile");
        bool unmatched = false;
        EXPECT_EQ(merged.sources->LinkOffsets(*merged.offsets, 1.5, unmatched, &progress), !cancel);
        if (cancel) {
            EXPECT_EQ(StepCountingBar::updates, StepCountingBar::cancelAt) << "nothing polled after the cancel";
        } else {
            EXPECT_GT(StepCountingBar::updates, 2 * contours) << "the linking moved the bar";
        }
        EXPECT_EQ(merged.sources->GetCount(), 400) << "the sources are all still there";
    }
    StepCountingBar::cancelAt = -1;
    vdProgress::SetBarMaker(nullptr);
}

TEST(vdContourGroupOffset, OpenLineGetsAParallelOnTheAskedSide)
{
    struct Case {
        double distance;
        double y;
    };
    // A positive distance goes to the right of the direction of travel. The line runs along +x, so
    // its right side is at y = -1 and its left side at y = +1.
    for (const Case c : {Case{1.0, -1.0}, Case{-1.0, 1.0}}) {
        SCOPED_TRACE(c.distance);
        auto g = Group({Poly({{0, 0}, {10, 0}})});
        g->GetFirstContour()->SetUuid(MakeUuid(9));
        GroupPtr r(g->CreateOffsetMixed(c.distance, 0.0, 0, true, false, nullptr));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->GetCount(), 1);
        const vdContour& line = *r->GetFirstContour();
        EXPECT_FALSE(line.IsClosed());
        EXPECT_EQ(Count(line).arcs, 0);
        EXPECT_NEAR(line.GetStartPoint().x, 0.0, 1e-6);
        EXPECT_NEAR(line.GetStartPoint().y, c.y, 1e-6);
        EXPECT_NEAR(line.GetEndPoint().x, 10.0, 1e-6);
        EXPECT_NEAR(line.GetEndPoint().y, c.y, 1e-6);
        EXPECT_TRUE(line.GetUuid() == MakeUuid(9));
    }
}

TEST(vdContourGroupOffset, MixedGroupOffsetsOpenAndClosedContours)
{
    // The open contour goes along y = 20 and then turns left up x = 10, so its right side is the
    // outside of the bend. The square lies far enough below for the two offsets by 1 not to meet:
    // one reaches down to y = 19, the other up to 11.
    auto g = Group({Poly({{0, 20}, {10, 20}, {10, 30}}), Square(0, 0, 10)});
    GroupPtr r(g->CreateOffsetMixed(1.0, 0.0, 0, true, false, nullptr));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 2);
    int open = 0;
    for (const vdContour* c : r->GetContours()) {
        if (c->IsClosed()) {
            // The square's 100, four strips of 10 x 1 and one full disc of radius 1 from the
            // corners.
            EXPECT_NEAR(Area(*c), 140.0 + kPi, 1e-6);
        } else {
            ++open;
            // On the right of the polyline: below its first leg, then right of its second, round the
            // outside of the bend.
            EXPECT_NEAR(c->GetStartPoint().y, 19.0, 1e-6);
            EXPECT_NEAR(c->GetEndPoint().x, 11.0, 1e-6);
            EXPECT_NEAR(c->GetEndPoint().y, 30.0, 1e-6);
        }
    }
    EXPECT_EQ(open, 1);
}

namespace {
// The points of a group's contours, flattened finely.
std::vector<gePoint2> Points(const vdContourGroup& g)
{
    std::vector<gePoint2> out;
    for (const vdContour* c : g.GetContours())
        c->Flatten([](const gePoint3& p, int, const vdSpan*, int, void* user) {
            static_cast<std::vector<gePoint2>*>(user)->push_back(p.XY());
            return true;
        }, &out, false, 1e-4);
    return out;
}

// The distance from a point to the nearest contour of the group. Without contours it stays at
// 1e300, so any point then counts as far off.
double DistanceTo(const vdContourGroup& g, const gePoint2& p)
{
    double best = 1e300;
    for (const vdContour* c : g.GetContours())
        best = std::min(best, (c->GetClosestPoint(p, nullptr, nullptr, 1e-6) - p).Length());
    return best;
}

// Takes the contour over into a group of its own, so the caller must pass a fresh one and not use
// it afterwards. For a 100 square the result is 50, the distance from the centre to the sides.
double LargestClearance(vdContour* contour)
{
    auto g = Group({contour});
    vdVoronoiBridge bridge;
    EXPECT_TRUE(bridge.Build(g.get(), true, true, true, true, true, false, nullptr));
    return bridge.GetMaxClearance();
}

// The areas are signed, so holes that run clockwise are taken off the total.
double TotalArea(const vdContourGroup& g)
{
    double sum = 0.0;
    for (const vdContour* c : g.GetContours())
        sum += Area(*c);
    return sum;
}
}  // namespace

TEST(vdContourGroupOffset, SpikeAndMicroKinkLeaveTheSquaresOffsetsAndClearance)
{
    // A square whose top runs out 10 beyond its corner and straight back, and one with a kink a
    // micrometre long at that corner, which the diagram's grid folds back onto the top.
    const double k = 1e-6;
    struct Case {
        const char* name;
        gePoint2 extra;
        double outward;  // area of the offset by 2 outwards
    } cases[] = {
        {"spike", {110, 100}, 10836.0 + 5.0 * kPi},
        {"kink", {100 + k * std::cos(0.3), 100 + k * std::sin(0.3)}, 10800.0 + 4.0 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes a new contour at each call, because the clearance helper and the group below each
        // take one over.
        auto shape = [&] { return Poly({{0, 0}, {100, 0}, {100, 100}, c.extra, {0, 100}, {0, 0}}); };
        EXPECT_NEAR(LargestClearance(shape()), 50.0, 1e-6);
        auto g = Group({shape()});
        GroupPtr in = Offset(*g, -5.0);
        ASSERT_TRUE(in);
        ASSERT_EQ(in->GetCount(), 1);
        EXPECT_NEAR(Area(*in->GetFirstContour()), 8100.0, 8100.0 * 1e-6);
        GroupPtr out = Offset(*g, 2.0);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetCount(), 1);
        // Why the spike gives 10836 + 5 pi: the square with its four strips is 10800, and three
        // corners keep a quarter disc, 3 pi. The spike adds strips of 10 x 2 above and below, 40,
        // and a half disc at its tip, 2 pi. The 2 x 2 overlap of its lower strip with the strip of
        // the right side comes off again, 4. The kink is too short to show, so its case has the
        // value of the plain square, 10800 + 4 pi.
        EXPECT_NEAR(Area(*out->GetFirstContour()), c.outward, c.outward * 1e-6);
    }
}

TEST(vdContourGroupOffset, SpikesAndKinksChangeNothingAwayFromThemselves)
{
    // Each shape is a 100 square or a circle of radius 50 (two half arcs) with one defect of length L
    // at `at`; the clean shape is the same without it.
    auto square = [](gePoint2 afterCorner, std::vector<gePoint2> defect) {
        return [=](vdContour& c, double) {
            const gePoint2 corners[] = {{100, 0}, {100, 100}, {0, 100}, {0, 0}};
            c.MoveTo(0, 0);
            for (const gePoint2& p : corners) {
                if (p.x == afterCorner.x && p.y == afterCorner.y)
                    for (const gePoint2& q : defect)
                        c.LineTo(q);
                c.LineTo(p);
            }
        };
    };
    struct Case {
        const char* name;
        bool circle;
        gePoint2 at;
        std::function<std::vector<gePoint2>(double)> defect;  // points inserted, by length
    };
    // The point at distance l from o in the direction a, in radians counter-clockwise from the x
    // axis.
    auto polar = [](gePoint2 o, double l, double a) { return gePoint2(o.x + l * std::cos(a), o.y + l * std::sin(a)); };
    const gePoint2 mid(50, 0), corner(100, 100), onArc(50, 0);
    const Case cases[] = {
        {"spike out of a side", false, mid, [&](double l) { return std::vector<gePoint2>{mid, {50, -l}, mid}; }},
        {"spike into a side", false, mid, [&](double l) { return std::vector<gePoint2>{mid, {50, l}, mid}; }},
        {"spike along the top past the corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, {100 + l, 100}}; }},
        {"spike into a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, {100 - l, 100 - l}, corner}; }},
        {"spike out of a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, {100 + l, 100 + l}, corner}; }},
        {"kink out at a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, polar(corner, l, 0.3)}; }},
        {"kink crossing the side below a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, polar(corner, l, -0.5)}; }},
        {"kink crossing the top beside a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, polar(corner, l, 1.9)}; }},
        {"kink into a corner", false, corner, [&](double l) { return std::vector<gePoint2>{corner, polar(corner, l, -2.4)}; }},
        {"kink doubling back along a side", false, mid, [&](double l) { return std::vector<gePoint2>{mid, polar(mid, l, 3.0)}; }},
        {"spike out of an arc", true, onArc, [&](double l) { return std::vector<gePoint2>{{50 + l, 0}, onArc}; }},
        {"spike into an arc", true, onArc, [&](double l) { return std::vector<gePoint2>{{50 - l, 0}, onArc}; }},
        {"kink on an arc", true, onArc, [&](double l) { return std::vector<gePoint2>{polar(onArc, l, 2.0), onArc}; }},
    };
    auto make = [&](const Case& c, double tol, double l) {
        auto* k = new vdContour(1, tol);
        if (c.circle) {
            // The defect goes between the start and the first half arc. Each list of points for
            // the circle ends at (50, 0) again, so the arc still begins where it does in the clean
            // shape. A bulge of 1 is a half circle, since 4 * atan(1) = pi.
            k->MoveTo(50, 0);
            if (l > 0)
                for (const gePoint2& p : c.defect(l))
                    k->LineTo(p);
            k->ArcTo(gePoint2(-50, 0), 1.0);
            k->ArcTo(gePoint2(50, 0), 1.0);
        } else {
            square(c.at, l > 0 ? c.defect(l) : std::vector<gePoint2>{})(*k, l);
        }
        return k;
    };
    for (const double tol : {0.001, 0.0001}) {
        // The allowed deviation follows the contour's tolerance: 0.1 for 0.001 and 0.01 for
        // 0.0001.
        const double offsetTol = 100.0 * tol;
        for (const Case& c : cases) {
            auto clean = Group({make(c, tol, 0.0)});
            // Built a second time because the group above already holds the first one.
            const double cleanClearance = LargestClearance(make(c, tol, 0.0));
            GroupPtr cleanIn = Offset(*clean, -5.0), cleanOut = Offset(*clean, 2.0);
            ASSERT_TRUE(cleanIn && cleanOut) << c.name;
            // From far below both tolerances, through the smaller one itself, to well above both,
            // so the defect is tried on either side of the size that the contour resolves.
            for (const double l : {1e-6, 1e-4, 1e-2}) {
                SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(l) + " at " + std::to_string(tol));
                auto g = Group({make(c, tol, l)});
                vdVoronoiBridge bridge;
                EXPECT_TRUE(bridge.Build(g.get(), true, true, true, true, true, false, nullptr));
                EXPECT_NEAR(bridge.GetMaxClearance(), cleanClearance, l + 1e-6);
                // No inner edge leaves the area: its nodes lie inside the clean shape or the defect.
                const vdVoronoiKit& kit = bridge.Kit();
                int outside = 0;
                for (int e : kit.InnerEdges())
                    for (int n : {kit.Edge(e).n1, kit.Edge(e).n2}) {
                        gePoint2 p(kit.Node(n).x, kit.Node(n).y);
                        // The nodes are kept in the diagram's own coordinates and must be taken
                        // back to those of the contours before any comparison. A node counts as
                        // outside only if it is neither in nor on the clean shape, and neither in
                        // nor on the shape under test.
                        bridge.ToWorld(p);
                        if (!clean->GetFirstContour()->ContainsPoint(p, 1e-7) && DistanceTo(*clean, p) > 1e-6
                            && !g->GetFirstContour()->ContainsPoint(p, 1e-7) && DistanceTo(*g, p) > 1e-6)
                            ++outside;
                    }
                EXPECT_EQ(outside, 0);
                // Offsets as the clean shape's, except within reach of the defect.
                for (const double d : {-5.0, 2.0}) {
                    GroupPtr r = Offset(*g, d);
                    if (!r) {
                        // Recorded as a failure without leaving the test, so the other distance
                        // and the remaining cases are still checked.
                        ADD_FAILURE() << "no offset by " << d;
                        continue;
                    }
                    const vdContourGroup& ref = d < 0 ? *cleanIn : *cleanOut;
                    EXPECT_EQ(r->GetCount(), ref.GetCount()) << d;
                    // Within this distance of the defect the offset may differ. For d = -5, l =
                    // 0.01 and tolerance 0.001 it is 5 + 0.01 + 0.2 = 5.21.
                    const double reach = std::fabs(d) + l + 2 * offsetTol;
                    int astray = 0;
                    // Compared both ways: this loop finds parts that the clean offset does not
                    // have, and the next one finds parts of the clean offset that are gone. Either
                    // loop alone would miss one of the two.
                    for (const gePoint2& p : Points(*r))
                        if ((p - c.at).Length() > reach && DistanceTo(ref, p) > offsetTol)
                            ++astray;
                    for (const gePoint2& p : Points(ref))
                        if ((p - c.at).Length() > reach && DistanceTo(*r, p) > offsetTol)
                            ++astray;
                    EXPECT_EQ(astray, 0) << d;
                    // The allowance grows with the distance and with the size of the defect, and
                    // covers the area inside the reach that the loops above leave out. For d = 2,
                    // l = 0.01 and tolerance 0.001 it is 4 * 3 * 0.11 = 1.32, against an offset of
                    // about 10800 for the square.
                    EXPECT_NEAR(TotalArea(*r), TotalArea(ref), 4 * (std::fabs(d) + 1) * (l + offsetTol)) << d;
                }
            }
        }
    }
}

}  // namespace vdContourGroupOffset_test
