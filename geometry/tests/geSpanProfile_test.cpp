/*
 * Exercises span profiles: a byte block with a 104-byte header, then 56-byte records, one per
 * line, arc or Bezier, closed by an end record. A record holds its own start point, so a span ends
 * where the next record starts and the end record supplies the last point. The tests build
 * profiles from polylines, contours or single records, then check the raw bytes, scaling,
 * comparison, flattening to points or simpler profiles, and reading stored bytes back. Damaged
 * copies of a valid block show what the reader refuses. The last test samples a profile into
 * lookup tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "geometry/geBezier2.h"
#include "geometry/geSpanProfile.h"
#include "geometry/geUnset.h"
#include "geometry/vdContour.h"

namespace {
using ProfilePtr = std::unique_ptr<geSpanProfile>;

// Copies the bytes out with memcpy, so the offset needs no alignment. Nothing checks the range:
// offset + 4 must stay within GetBytes().
int32_t Int32At(const geSpanProfile& p, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, p.GetBytes().data() + offset, 4);
    return v;
}

// Same rule as Int32At, with eight bytes to read. A double stored at 32 therefore occupies bytes
// 32 to 39.
double DoubleAt(const geSpanProfile& p, size_t offset)
{
    double v = 0;
    std::memcpy(&v, p.GetBytes().data() + offset, 8);
    return v;
}

// A line (kind 1), an arc and a Bezier, open, at z 2.
std::unique_ptr<vdContour> MixedContour()
{
    // The spans chain through their end points: (0, 0) to (1, 0) to (2, 1) to (4, 1). Several
    // tests rely on this order, with the line as record 0, the arc as 1, the Bezier as 2 and the
    // end as 3.
    auto c = std::make_unique<vdContour>(1, 0.001);
    EXPECT_TRUE(c->AddLine(gePoint3(0, 0, 2), gePoint3(1, 0, 2), vdKindLine));
    EXPECT_TRUE(c->ArcTo(gePoint3(2, 1, 2), 0.4, vdKindArc));
    EXPECT_TRUE(c->BezierTo(gePoint3(4, 1, 2), {2.5, 2}, {3.5, 2}));
    return c;
}

// One counter-clockwise quarter circle of radius 10 about the origin, from (10, 0) to (0, 10).
ProfilePtr QuarterArc()
{
    auto p = geSpanProfile::CreateEmpty(1, 10, 0, 0);
    // A bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. A
    // quarter turn is pi/2, so the bulge is tan(pi/8), about 0.414.
    p->SetArcRecord(0, {10, 0}, std::tan(M_PI / 8));
    // The arc record has no end point of its own; without this record the arc would have nowhere
    // to go.
    p->SetEndRecord(geRecordOpenEnd, {0, 10});
    return p;
}
}  // namespace

TEST(geSpanProfile, PolylineBlockLayout)
{
    // Four points give three spans. The last point equals the first, which is what makes the end
    // record a closed one.
    ProfilePtr p = geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCount(), 3);
    // 384 is the 104-byte header plus five times 56: three lines, the end record and 56 bytes
    // more.
    EXPECT_EQ(p->GetSize(), 384);
    EXPECT_EQ(p->GetBytes().size(), 384u);
    EXPECT_EQ(Int32At(*p, 4), 1);  // flags
    EXPECT_EQ(DoubleAt(*p, 32), 0.0);
    // These header doubles hold values computed on demand; a fresh profile must have them all
    // unset, or a stale value could be taken for a result.
    for (size_t cache : {40, 48, 56, 64, 72, 80, 88})
        EXPECT_EQ(DoubleAt(*p, cache), geUnset) << "cache at " << cache;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->GetRecordType(i), geRecordLine);
    EXPECT_EQ(p->GetRecordType(3), geRecordClosedEnd);
    EXPECT_TRUE(p->IsClosed());
    // Record 1 starts at (1, 0): offset 104 + 56.
    EXPECT_EQ(DoubleAt(*p, 160), 1.0);
    EXPECT_EQ(DoubleAt(*p, 168), 0.0);
    // The type sits 48 bytes into a record, so the end record's type is at 104 + 168 + 48 = 320.
    EXPECT_EQ(Int32At(*p, 104 + 3 * 56 + 48), geRecordClosedEnd);

    ProfilePtr open = geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}});
    EXPECT_EQ(open->GetRecordType(1), geRecordOpenEnd);
    // One point makes no span, so creation answers null, just as for no points.
    EXPECT_EQ(geSpanProfile::CreateFromPolyline({{0, 0}}), nullptr);
    EXPECT_EQ(geSpanProfile::CreateFromPolyline({}), nullptr);
}

TEST(geSpanProfile, ContourKeepsArcsAndBeziersAndScalesPointsOnly)
{
    auto contour = MixedContour();
    ProfilePtr p = geSpanProfile::CreateFromContour(contour.get());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetCount(), 3);
    EXPECT_EQ(p->GetRecordType(0), geRecordLine);
    EXPECT_EQ(p->GetRecordType(1), geRecordArc);
    EXPECT_EQ(p->GetRecordType(2), geRecordBezier);
    EXPECT_EQ(p->GetRecordType(3), geRecordOpenEnd);
    EXPECT_EQ(p->GetZ(), 2.0);
    EXPECT_TRUE(p->HasBezier());
    EXPECT_EQ(p->GetRecordBulge(1), 0.4);

    p->Scale(25.4);
    EXPECT_EQ(p->GetRecordStart(1), gePoint2(25.4, 0));
    // Record 3 is the end record, so this shows that the end point (4, 1) is scaled along with the
    // span starts.
    EXPECT_EQ(p->GetRecordStart(3), gePoint2(4 * 25.4, 25.4));
    EXPECT_EQ(p->GetRecordControl(2, 0), gePoint2(2.5 * 25.4, 2 * 25.4));
    // The bulge depends on the arc's angle alone, which a uniform scale leaves as it was.
    // Multiplying it too would bend the arc.
    EXPECT_EQ(p->GetRecordBulge(1), 0.4);
    EXPECT_EQ(p->GetZ(), 2.0);

    EXPECT_EQ(geSpanProfile::CreateFromContour(nullptr), nullptr);
    vdContour empty(1, 0.001);
    EXPECT_EQ(geSpanProfile::CreateFromContour(&empty), nullptr);
    vdContour point(1, 0.001);
    // A MoveTo sets a current point but adds no span, so this contour is refused like the empty
    // one.
    point.MoveTo(3.0, 4.0);
    EXPECT_EQ(geSpanProfile::CreateFromContour(&point), nullptr);
}

TEST(geSpanProfile, FindPointCountsEachRecordsPoints)
{
    auto p = geSpanProfile::CreateEmpty(2, 0, 0, 0);
    p->SetArcRecord(0, {0, 0}, 1.0);  // a half circle to (2, 0): middle (1, -1)
    p->SetLineRecord(1, {2, 0});
    p->SetEndRecord(geRecordOpenEnd, {3, 0});
    struct Case {
        int index, record, sub;
    };
    // The arc owns two points, its start and its middle; the line and the end record own one each.
    // That makes indices 0 to 3 valid, and both 4 and -1 answer record -1.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 2, 0}, {4, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        int sub = -1;
        EXPECT_EQ(p->FindPoint(c.index, sub), c.record) << "point " << c.index;
        if (c.record >= 0) {
            EXPECT_EQ(sub, c.sub) << "point " << c.index;
        }
    }
    const gePoint2 mid = p->GetRecordPoint(0, 1);
    EXPECT_NEAR(mid.x, 1.0, 1e-12);
    EXPECT_NEAR(mid.y, -1.0, 1e-12);
    EXPECT_EQ(p->GetRecordPoint(1, 0), gePoint2(2, 0));
}

TEST(geSpanProfile, EqualityIgnoresTheUuid)
{
    auto a = geSpanProfile::CreateEmpty(1, 0, 0, 0);
    a->SetArcRecord(0, {0, 0}, 0.5);
    a->SetEndRecord(geRecordOpenEnd, {1, 0});
    ProfilePtr b = a->Clone();
    // A clone matches byte for byte, whereas the separately created c below matches only through
    // IsEqual.
    EXPECT_EQ(b->GetBytes(), a->GetBytes());
    auto c = geSpanProfile::CreateEmpty(1, 0, 0, 0);
    c->SetArcRecord(0, {0, 0}, 0.5);
    c->SetEndRecord(geRecordOpenEnd, {1, 0});
    EXPECT_FALSE(utIsEqualUuid(a->GetUuid(), c->GetUuid()));
    EXPECT_TRUE(a->IsEqual(c.get(), 1e-9));

    // The bulges now differ by 0.01. The tolerance that accepts this is slightly larger than 0.01,
    // so rounding in 0.51 - 0.5 cannot decide the result.
    c->SetArcRecord(0, {0, 0}, 0.51);
    EXPECT_TRUE(a->IsEqual(c.get(), 0.0100001));
    EXPECT_FALSE(a->IsEqual(c.get(), 0.001));

    auto line = geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}});
    EXPECT_FALSE(a->IsEqual(line.get(), 1.0));  // the types differ
    EXPECT_FALSE(a->IsEqual(nullptr, 1.0));
    auto longer = geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}, {2, 0}});
    // One span against two: a differing count is never equal, however wide the tolerance.
    EXPECT_FALSE(line->IsEqual(longer.get(), 1.0));
    // With no spans on either side, start points (0, 0) and (5, 5) do not count, although they lie
    // far outside the tolerance.
    EXPECT_TRUE(geSpanProfile::CreateEmpty(0, 0, 0, 0)->IsEqual(geSpanProfile::CreateEmpty(0, 5, 5, 0).get(), 0.1));
}

TEST(geSpanProfile, QuarterArcFlattensWithinHalfTheTolerance)
{
    ProfilePtr arc = QuarterArc();
    std::vector<gePoint2> points;
    ASSERT_TRUE(arc->FlattenToPoints(points, 0.01));
    // A chord over the angle 2c sags by r(1 - cos c). Half the tolerance is 0.005, and 1 - 0.005 /
    // 10 = 0.9995.
    const double c = std::acos(0.9995);
    // Here c is about 0.0316, so (pi/2) / 0.0632 is about 24.8 and rounds up to 25 chords, hence
    // 26 points.
    const size_t n = static_cast<size_t>(std::ceil((M_PI / 2) / (2 * c)));
    ASSERT_EQ(points.size(), n + 1);  // the open profile's start, n - 1 inner points, the end
    EXPECT_EQ(points.front(), gePoint2(10, 0));
    EXPECT_EQ(points.back(), gePoint2(0, 10));
    for (const gePoint2& p : points)
        EXPECT_NEAR(p.Length(), 10.0, 1e-9);
    // Equal parameter steps are not equal angles, so the middle chords sag a little more than the
    // half tolerance the step count aims at, but stay well within the tolerance.
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(10.0 - gePoint2::Midpoint(points[i - 1], points[i]).Length(), 0.006);

    // A tolerance of zero or less is refused, since no finite number of chords on an arc could
    // meet it.
    EXPECT_FALSE(arc->FlattenToPoints(points, 0.0));
    EXPECT_FALSE(arc->Flatten([](const gePoint2&, int, int, int, void*) { return true; }, nullptr, -1.0, false));
}

TEST(geSpanProfile, ClosedProfileDoesNotRepeatItsStart)
{
    ProfilePtr p = geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    std::vector<gePoint2> points;
    ASSERT_TRUE(p->FlattenToPoints(points, 0.01));
    // The start (0, 0) appears once, as the last point, where an open profile would also emit it
    // first.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], gePoint2(1, 0));
    EXPECT_EQ(points[2], gePoint2(0, 0));
}

TEST(geSpanProfile, CreateFlattenedKeepsOrFlattensArcs)
{
    ProfilePtr arc = QuarterArc();
    // The first argument chooses whether arcs become lines; with false the arc keeps its record
    // and exact bulge.
    ProfilePtr kept = arc->CreateFlattened(false, 0.01);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->GetCount(), 1);
    EXPECT_EQ(kept->GetRecordType(0), geRecordArc);
    EXPECT_EQ(kept->GetRecordBulge(0), arc->GetRecordBulge(0));
    EXPECT_EQ(kept->GetRecordStart(1), gePoint2(0, 10));

    ProfilePtr lines = arc->CreateFlattened(true, 0.01);
    ASSERT_TRUE(lines);
    EXPECT_GT(lines->GetCount(), 1);
    for (int i = 0; i < lines->GetCount(); ++i)
        EXPECT_EQ(lines->GetRecordType(i), geRecordLine);
    EXPECT_EQ(lines->GetRecordType(lines->GetCount()), geRecordOpenEnd);
    EXPECT_EQ(lines->GetRecordStart(lines->GetCount()), gePoint2(0, 10));

    // Beziers always become lines; the line stays one line.
    ProfilePtr mixed = geSpanProfile::CreateFromContour(MixedContour().get());
    ProfilePtr flat = mixed->CreateFlattened(false, 0.01);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->HasBezier());
    EXPECT_EQ(flat->GetRecordType(0), geRecordLine);
    EXPECT_EQ(flat->GetRecordType(1), geRecordArc);
    // More than three spans means that the Bezier alone became at least two lines, since the line
    // and the arc keep one record each.
    EXPECT_GT(flat->GetCount(), 3);
    EXPECT_EQ(flat->GetZ(), 2.0);
    EXPECT_EQ(arc->CreateFlattened(true, 0.0), nullptr);
}

TEST(geSpanProfile, StartPointOnlyForAnEmptyProfileWithoutOne)
{
    // Unset coordinates mark the start as missing. Setting it once fills it, so the second call is
    // refused and (1, 2) stays.
    auto p = geSpanProfile::CreateEmpty(0, geUnset, geUnset, 0);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_TRUE(p->SetStartPoint(1, 2));
    EXPECT_EQ(p->GetRecordStart(0), gePoint2(1, 2));
    EXPECT_FALSE(p->SetStartPoint(3, 4));
    EXPECT_FALSE(geSpanProfile::CreateFromPolyline({{0, 0}, {1, 0}})->SetStartPoint(3, 4));
}

TEST(geSpanProfile, StoredBytesReadBackOnlyWhenConsistent)
{
    ProfilePtr p = geSpanProfile::CreateFromContour(MixedContour().get());
    const std::vector<uint8_t> bytes = p->GetBytes();
    ProfilePtr back = geSpanProfile::FromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBytes(), bytes);
    EXPECT_TRUE(back->IsEqual(p.get(), 0.0000001));

    // One byte short no longer fits the stored count, and 100 bytes cannot even hold the 104-byte
    // header.
    EXPECT_EQ(geSpanProfile::FromBytes(bytes.data(), bytes.size() - 1), nullptr);
    EXPECT_EQ(geSpanProfile::FromBytes(bytes.data(), 100), nullptr);
    std::vector<uint8_t> badCount = bytes;
    badCount[24] = 200;  // more records than the block holds
    EXPECT_EQ(geSpanProfile::FromBytes(badCount.data(), badCount.size()), nullptr);

    // Record types: every record known, the last one an end record.
    const size_t endType = 104 + static_cast<size_t>(p->GetCount()) * 56 + 48;
    std::vector<uint8_t> badType = bytes;
    badType[104 + 48] = 5;
    EXPECT_EQ(geSpanProfile::FromBytes(badType.data(), badType.size()), nullptr);
    std::vector<uint8_t> noEnd = bytes;
    noEnd[endType] = geRecordLine;
    EXPECT_EQ(geSpanProfile::FromBytes(noEnd.data(), noEnd.size()), nullptr);
    std::vector<uint8_t> closedEnd = bytes;
    // Either end type is accepted, even though this profile's end (4, 1) differs from its start
    // (0, 0).
    closedEnd[endType] = geRecordClosedEnd;
    EXPECT_NE(geSpanProfile::FromBytes(closedEnd.data(), closedEnd.size()), nullptr);
}

TEST(geSpanProfile, StoredBytesWithTooManySpansAreRefused)
{
    std::vector<gePoint2> points;
    // Running to the limit + 1 inclusive adds limit + 2 points, which is one span too many.
    // Dropping one point below lands exactly on the limit, which must still load.
    for (int i = 0; i <= geSpanProfile::kMaxStoredSpans + 1; ++i)
        points.emplace_back(i, i);
    ProfilePtr big = geSpanProfile::CreateFromPolyline(points);
    const std::vector<uint8_t>& bytes = big->GetBytes();
    EXPECT_EQ(geSpanProfile::FromBytes(bytes.data(), bytes.size()), nullptr);
    points.pop_back();
    ProfilePtr most = geSpanProfile::CreateFromPolyline(points);
    EXPECT_NE(geSpanProfile::FromBytes(most->GetBytes().data(), most->GetBytes().size()), nullptr);
}

TEST(geSpanProfile, StoredBytesWithNonFiniteValuesOrStrayRecordTypesAreRefused)
{
    ProfilePtr p = geSpanProfile::CreateFromContour(MixedContour().get());
    const std::vector<uint8_t> bytes = p->GetBytes();
    // Records 104 + 56 i: start at 0, bulge or first control at 16, type at 48. The mixed profile
    // has a line, an arc and a Bezier, then its end record.
    const auto patched = [&](size_t at, const void* value, size_t size) {
        // Each case patches a fresh copy, so every block carries a single fault and a refusal can
        // be traced to it.
        std::vector<uint8_t> b = bytes;
        std::memcpy(b.data() + at, value, size);
        return b;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    const int32_t endType = geRecordOpenEnd, lineType = geRecordLine, unknown = 9;
    const std::vector<uint8_t> damaged[] = {
        patched(104 + 0, &nan, 8),                 // a line's start
        patched(104 + 56 + 16, &inf, 8),           // the arc's bulge
        patched(104 + 2 * 56 + 40, &nan, 8),       // the Bezier's second control y
        patched(104 + 3 * 56 + 8, &inf, 8),        // the end point's y
        patched(32, &nan, 8),                      // the plane's z
        patched(104 + 48, &endType, 4),            // an end among the spans
        patched(104 + 56 + 48, &unknown, 4),       // a type no record has
        patched(104 + 3 * 56 + 48, &lineType, 4),  // no end at the end
    };
    for (const auto& b : damaged)
        EXPECT_EQ(geSpanProfile::FromBytes(b.data(), b.size()), nullptr);
}

TEST(geSpanProfile, FarBezierFlattensInBoundedTime)
{
    // A control point far out never gets flat: halving stops at a fixed depth, not after 2^100 pieces.
    auto c = std::make_unique<vdContour>(1, 0.001);
    ASSERT_TRUE(c->MoveTo(0, 0));
    ASSERT_TRUE(c->BezierTo(gePoint3(1, 0, 0), {1e300, 1e300}, {1, 1}));
    ProfilePtr p = geSpanProfile::CreateFromContour(c.get());
    ASSERT_TRUE(p);
    std::vector<gePoint2> points;
    ASSERT_TRUE(p->FlattenToPoints(points, 0.001));
    // Halving to the full depth gives at most 2^depth pieces; the extra one is the open profile's
    // start point.
    EXPECT_LE(points.size(), (1u << geMaxBezierDepth) + 1);
    EXPECT_EQ(points.back(), gePoint2(1, 0));
}

TEST(geSpanProfile, FeedsTheToolTables)
{
    // A V shape of radius 2 and height 4 as the tools sample it.
    ProfilePtr p = geSpanProfile::CreateFromPolyline({{0, 0}, {2, 4}});
    utCurveInterpolator heights(*p, false, 0.01, true);
    ASSERT_FALSE(heights.IsEmpty());
    // On the line from (0, 0) to (2, 4), radius 1 gives height 2. The table below swaps the axes,
    // so height 2 gives radius 1.
    EXPECT_NEAR(heights.Evaluate(1.0f), 2.0f, 5e-3);
    utCurveInterpolator radii(*p, true, 0.01, false);
    ASSERT_FALSE(radii.IsEmpty());
    EXPECT_NEAR(radii.Evaluate(2.0f), 1.0f, 5e-3);
    // A profile without records gives no table.
    utCurveInterpolator none(*geSpanProfile::CreateEmpty(0, 0, 0, 0), false, 0.01, true);
    EXPECT_TRUE(none.IsEmpty());
}
