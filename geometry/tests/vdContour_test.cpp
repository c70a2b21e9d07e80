/*
 * Checks how a vdContour is built up from spans, closed, cloned, and written to two stored forms
 * and read back. The archive tests go through geStoreObject and geLoadObject, or write a record by
 * hand with geStoreRecord to get old, odd or damaged data. The tagged tests use WriteTagged and
 * ReadTagged on a memory stream, patch bytes at known offsets and compare result codes. UnitSquare
 * and Mixed supply contours that several tests share, and ExpectSameSpans compares two chains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "util/tests/utTestAppServices.h"
#include "util/tfStreamIO.h"
#include "geTestArchive.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

namespace vdContour_test {

namespace {
using ContourPtr = std::unique_ptr<vdContour>;

// The counter-clockwise unit square from (0, 0).
ContourPtr UnitSquare(double tol = 0.001)
{
    // The first LineTo takes the place of the point set by MoveTo, so the square has 4 line spans.
    // Its tagged form is then 48 + 4 * 51 = 252 bytes, which the byte offsets in the tagged tests
    // build on.
    auto c = std::make_unique<vdContour>(1, tol);
    c->MoveTo(0, 0);
    c->LineTo(1, 0);
    c->LineTo(1, 1);
    c->LineTo(0, 1);
    c->LineTo(0, 0);
    return c;
}

// Same spans, span by span: class, kind, ends and shape.
void ExpectSameSpans(const vdContour& a, const vdContour& b)
{
    // Leaves the function on a mismatch, before the loop can step ib past the last span of b. The
    // calling test still runs on.
    ASSERT_EQ(a.GetSpanCount(), b.GetSpanCount());
    auto ib = b.GetSpans().begin();
    for (const vdSpan* sa : a.GetSpans()) {
        const vdSpan* sb = *ib++;
        EXPECT_STREQ(sa->GetRuntimeClass()->m_lpszClassName, sb->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(sa->GetStoredKind(), sb->GetStoredKind());
        EXPECT_EQ(sa->GetStart(), sb->GetStart());
        EXPECT_EQ(sa->GetEnd(), sb->GetEnd());
        EXPECT_EQ(sa->GetControlPoint(0), sb->GetControlPoint(0));
        EXPECT_EQ(sa->GetControlPoint(1), sb->GetControlPoint(1));
    }
}

// One of each span class, with an identity.
ContourPtr Mixed()
{
    auto c = std::make_unique<vdContour>(7, 0.01);
    c->MoveTo(gePoint3(0, 0, 1));
    c->LineTo(gePoint3(2, 0, 1), vdKindLeadInLine);
    c->ArcTo(gePoint3(4, 0, 1), 0.5, vdKindLeadOutArc);
    c->BezierTo(gePoint3(6, 2, 1), {5, 0}, {6, 1});
    // Starts at the current end because AddSpan does no joining of its own. Once it returns true
    // the contour owns the span, so nothing here deletes it.
    auto* tab = new vdTabLineSpan(c->GetEndPoint(), {6, 4, 1}, 0.25);
    EXPECT_TRUE(c->AddSpan(tab));
    UUID id;
    utCreateUuid(id);
    c->SetUuid(id);
    c->SetGroupIndex(4);
    c->SetForcedOpen(true);
    return c;
}
}  // namespace

// A contour holding only a point is a state of its own: it counts as closed, and the first real
// span that starts from it takes its place rather than following it.
TEST(vdContour, PointContoursAndTheFirstRealSpan)
{
    vdContour c(0.001);
    EXPECT_TRUE(c.AddLine(gePoint3(1, 1, 0), gePoint3(1 + 5e-11, 1, 0), vdKindLine));
    EXPECT_TRUE(c.IsPoint());
    EXPECT_TRUE(c.IsClosed());

    // A line from far away does not replace the point; one from the point does.
    EXPECT_FALSE(c.AddLine(gePoint2(5, 5), gePoint2(6, 6)));
    EXPECT_TRUE(c.IsPoint());
    // AddArc is refused though its start is the point itself, while ArcTo, which takes its start
    // from the contour, replaces the point and leaves a count of 1.
    EXPECT_FALSE(c.AddArc(gePoint2(1, 1), gePoint2(3, 1), 0.5));
    EXPECT_TRUE(c.IsPoint());
    EXPECT_TRUE(c.ArcTo(gePoint2(3, 1), 0.5));
    EXPECT_EQ(c.GetSpanCount(), 1);
    EXPECT_TRUE(c.GetFirstSpan()->IsArc());

    // On a chain a vanishing line only moves the end.
    EXPECT_TRUE(c.AddLine(gePoint3(3, 1, 0), gePoint3(3 + 5e-11, 1, 0), vdKindLine));
    EXPECT_EQ(c.GetSpanCount(), 1);
    EXPECT_EQ(c.GetEndPoint(), gePoint3(3 + 5e-11, 1, 0));

    // A line of one span whose ends meet is not closed.
    vdContour loop(0.001);
    EXPECT_TRUE(loop.AddSpan(new vdLineSpan({0, 0, 0}, {0, 0, 0})));
    EXPECT_FALSE(loop.IsClosed());
}

// AddLine bridges a gap by moving both ends to the middle: the end (10, 0) and the new start (10,
// 1) become (10, 0.5), although the gap of 1 is far above the tolerance of 0.001.
TEST(vdContour, JoinRuleLeavesNoGap)
{
    vdContour c(0.001);
    c.AddLine(gePoint2(0, 0), gePoint2(10, 0));
    ASSERT_TRUE(c.AddLine(gePoint2(10, 1), gePoint2(10, 10)));
    EXPECT_EQ(c.GetSpan(0)->GetEnd(), gePoint3(10, 0.5, 0));
    EXPECT_EQ(c.GetSpan(1)->GetStart(), gePoint3(10, 0.5, 0));

    // AddSpan does not join: a span that does not continue stays with the caller.
    auto far = std::make_unique<vdLineSpan>(gePoint3(20, 20, 0), gePoint3(30, 30, 0));
    EXPECT_FALSE(c.AddSpan(far.get()));
    EXPECT_EQ(c.GetSpanCount(), 2);
    // The start is 0.0005 off the chain's end (10, 10), within the tolerance of 0.001, so the
    // contour takes the span over.
    EXPECT_TRUE(c.AddSpan(new vdLineSpan(gePoint3(10, 10.0005, 0), gePoint3(0, 10, 0))));
    EXPECT_FALSE(c.AddSpan(nullptr));
    auto point = std::make_unique<vdSpan>(gePoint3(0, 10, 0));
    EXPECT_FALSE(c.AddSpan(point.get())) << "a point span is only ever alone";
}

TEST(vdContour, ArcsBeyondAHalfCircleAreSplit)
{
    vdContour c(0.001);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle and 2 is more
    // than that. Each part gets half the angle: tan(atan(2) / 2) is about 0.618.
    ASSERT_TRUE(c.AddArc(gePoint2(-1, 0), gePoint2(1, 0), 2.0));
    ASSERT_EQ(c.GetSpanCount(), 2);
    const auto* a = static_cast<const vdArcSpan*>(c.GetSpan(0));
    const auto* b = static_cast<const vdArcSpan*>(c.GetSpan(1));
    EXPECT_LE(std::fabs(a->GetBulge()), 1.0);
    EXPECT_GT(a->GetBulge(), 0.0);
    EXPECT_NEAR(a->GetBulge(), b->GetBulge(), 1e-12);
    // Both halves lie on the circle of the requested arc: centre (0, -0.75), radius 1.25.
    gePoint3 ca, cb;
    EXPECT_NEAR(a->GetCentre(ca), 1.25, 1e-12);
    EXPECT_NEAR(b->GetCentre(cb), 1.25, 1e-12);
    EXPECT_NEAR(ca.y, -0.75, 1e-12);
    // The arc's depth is the bulge times half the chord, 2 * 1 = 2, and the positive sign puts it
    // below a chord running left to right. The radius is (1 + 4) / (2 * 2) = 1.25, so the centre
    // lies at -2 + 1.25 = -0.75.
    EXPECT_NEAR(c.GetSpan(0)->GetEnd().y, -2.0, 1e-12);

    vdContour half(0.001);
    ASSERT_TRUE(half.AddArc(gePoint2(-1, 0), gePoint2(1, 0), 1.0));
    EXPECT_EQ(half.GetSpanCount(), 1);

    // By centre, counter-clockwise the long way round: three quarters as two arcs.
    vdContour byCentre(0.001);
    byCentre.MoveTo(1, 0);
    ASSERT_TRUE(byCentre.ArcToByCentre({0, -1}, {0, 0}, true));
    EXPECT_EQ(byCentre.GetSpanCount(), 2);
    // The area of this open contour is taken as if the chord back to (1, 0) closed it: the sector
    // gives 3 * pi / 4 and the triangle at the centre adds 0.5, about 2.856 together.
    EXPECT_NEAR(byCentre.GetSignedArea(), 3 * std::numbers::pi / 4 + 0.5, 1e-2);  // flattened at 0.001
}

// IsClosed is much stricter than Close. A ten-thousandth of 0.001 is 1e-7 and the ends here are
// about 7e-5 apart, so the contour counts as open, yet Close(0) bridges the gap and moves both
// ends to its middle.
TEST(vdContour, ClosingAtATenThousandthOfTheTolerance)
{
    vdContour c(0.001);
    c.AddLine(gePoint2(0, 0), gePoint2(1, 0));
    c.LineTo(gePoint2(0.00005, 0.00005));
    EXPECT_FALSE(c.IsClosed());
    EXPECT_TRUE(c.Close(0));
    EXPECT_TRUE(c.IsClosed());
    EXPECT_EQ(c.GetStartPoint(), c.GetEndPoint());
    EXPECT_EQ(c.GetStartPoint(), gePoint3(0.000025, 0.000025, 0));

    // The flag alone makes IsClosed false while the ends still meet, and Close undoes that too.
    c.SetForcedOpen(true);
    EXPECT_FALSE(c.IsClosed());
    EXPECT_TRUE(c.Close(0));
    EXPECT_TRUE(c.IsClosed());

    vdContour far(0.001);
    far.AddLine(gePoint2(0, 0), gePoint2(1, 0));
    far.LineTo(gePoint2(0, 0.01));
    EXPECT_FALSE(far.Close(0));
    EXPECT_TRUE(far.Close(0.1));
    vdContour one(0.001);
    one.AddLine(gePoint2(0, 0), gePoint2(1, 0));
    EXPECT_FALSE(one.Close(10));
}

TEST(vdContour, CreateCircle)
{
    // The sign of the radius gives the direction: -2 is a clockwise circle of radius 2. It starts
    // at the top, (1, 2 + 2), at height 3.
    const ContourPtr cw(vdContour::CreateCircle(1, 2, -2, 0.001, 3));
    ASSERT_TRUE(cw);
    EXPECT_EQ(cw->GetId(), 0);
    ASSERT_EQ(cw->GetSpanCount(), 4);
    for (const vdSpan* s : cw->GetSpans()) {
        // A quarter arc has a bulge of tan(22.5 degrees), the square root of 2 less 1, negative
        // for clockwise. EXPECT_EQ on doubles holds the last digit fixed as well.
        EXPECT_EQ(static_cast<const vdArcSpan*>(s)->GetBulge(), -0.41421356237309515);
        EXPECT_EQ(s->GetStart().z, 3.0);
    }
    EXPECT_EQ(cw->GetSpan(0)->GetStart(), gePoint3(1, 4, 3));
    EXPECT_EQ(cw->GetSpan(0)->GetEnd(), gePoint3(3, 2, 3));  // top to right
    EXPECT_TRUE(cw->IsClosed());
    EXPECT_TRUE(cw->IsClockwise());
    EXPECT_NEAR(cw->GetArea(), 4 * std::numbers::pi, 0.01);

    const ContourPtr ccw(vdContour::CreateCircle(0, 0, 1, 0.001, 0));
    EXPECT_TRUE(ccw->IsCounterClockwise());
    EXPECT_EQ(vdContour::CreateCircle(0, 0, 5e-12, 0.001, 0), nullptr);
    EXPECT_EQ(vdContour::CreateCircle(0, 0, 1e9, 0.001, 0), nullptr);
}

// The job units are shared by the whole test program, so the old setting is put back. Zero and
// negative tolerances both ask for the default of the current units, whereas a contour made with
// no arguments gets 1.0.
TEST(vdContour, DefaultToleranceFollowsTheJobUnits)
{
    utTestAppServices& job = TestAppServices();
    const bool metric = job.IsJobMetric();
    job.SetJobMetric(true);
    EXPECT_EQ(vdContour(0.0).GetTolerance(), 0.001);
    job.SetJobMetric(false);
    EXPECT_EQ(vdContour(-1.0).GetTolerance(), 0.00004);
    job.SetJobMetric(metric);
    EXPECT_EQ(vdContour().GetTolerance(), 1.0);
    EXPECT_EQ(vdContour(5, 0.5).GetId(), 5);
}

// The copy keeps the id, the UUID and the forced-open flag, but not the group index. Its spans
// must be new objects, as two contours owning one span would both delete it.
TEST(vdContour, CloneIsDeepAndLeavesTheGroup)
{
    const ContourPtr c = Mixed();
    const ContourPtr copy(c->Clone());
    ASSERT_TRUE(copy);
    ExpectSameSpans(*c, *copy);
    EXPECT_NE(copy->GetFirstSpan(), c->GetFirstSpan());
    EXPECT_EQ(copy->GetGroupIndex(), -1);
    EXPECT_TRUE(utIsEqualUuid(copy->GetUuid(), c->GetUuid()));
    EXPECT_EQ(copy->GetId(), 7);
    EXPECT_TRUE(copy->IsForcedOpen());
}

// Drives the contour through its vdVoronoiPathBuilder base. While empty it accepts (5, 5) as a
// place to continue but not a point with an unset x. Later, with a tolerance of 0.01, 0.005 from
// the end passes and 0.05 does not.
TEST(vdContour, PathBuilderSide)
{
    vdContour c(0.01);
    vdVoronoiPathBuilder& b = c;
    EXPECT_FALSE(b.ContinuesAt(gePoint3(geUnset, 0, 0)));
    EXPECT_TRUE(b.ContinuesAt(gePoint3(5, 5, 0)));
    EXPECT_TRUE(b.MoveTo(gePoint3(0, 0, 0)));
    EXPECT_TRUE(b.AddLine(gePoint3(0, 0, 0), gePoint3(1, 0, 0)));
    EXPECT_EQ(c.GetFirstSpan()->GetKind(), vdKindLine);
    EXPECT_TRUE(b.AddArc(gePoint3(1, 0, 0), gePoint3(2, 0, 0), 0.5, 123.0));
    EXPECT_EQ(c.GetLastSpan()->GetKind(), vdKindArc);
    EXPECT_TRUE(b.ContinuesAt(gePoint3(2.005, 0, 0)));
    EXPECT_FALSE(b.ContinuesAt(gePoint3(2.05, 0, 0)));
    EXPECT_TRUE(b.MoveTo(gePoint3(2.005, 0, 0)));
    EXPECT_FALSE(b.MoveTo(gePoint3(3, 0, 0)));
    EXPECT_EQ(c.GetSpanCount(), 2);
}

// Unlike a clone, a contour read from an archive keeps its group index, and unlike the tagged form
// it keeps the tab line's class.
TEST(vdContourArchive, RoundTripSpanBySpan)
{
    const ContourPtr c = Mixed();
    const auto back = geLoadObject<vdContour>(geStoreObject(c.get()));
    ASSERT_TRUE(back);
    ExpectSameSpans(*c, *back);
    EXPECT_EQ(back->GetId(), 7);
    EXPECT_EQ(back->GetTolerance(), 0.01);
    EXPECT_EQ(back->GetGroupIndex(), 4);
    EXPECT_TRUE(back->IsForcedOpen());
    EXPECT_TRUE(utIsEqualUuid(back->GetUuid(), c->GetUuid()));
}

TEST(vdContourArchive, AReversedContourStoresTheSameBytesAgainOnceReadBack)
{
    // Reversed before its area was worked out, and after.
    for (bool areaKnown : {false, true}) {
        // A fresh contour for each pass, since GetSignedArea may leave its result behind in the
        // object and the stored form has a place for it.
        const ContourPtr c = Mixed();
        if (areaKnown)
            c->GetSignedArea();
        ASSERT_TRUE(c->Reverse());
        const auto stored = geStoreObject(c.get());
        const auto back = geLoadObject<vdContour>(stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(geStoreObject(back.get()), stored) << areaKnown;
    }
}

TEST(vdContourArchive, FortyThousandSpans)
{
    // 40000 is above 32767, the largest signed 16-bit number, so a count held in that type would
    // not survive. The zigzag ends at y = 0 because 40000 is even, and span 12345 starts at
    // (12345, 0.5).
    vdContour c(0.001);
    c.MoveTo(0, 0);
    for (int i = 1; i <= 40000; ++i)
        ASSERT_TRUE(c.LineTo(i, (i % 2) * 0.5));
    const auto back = geLoadObject<vdContour>(geStoreObject(&c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSpanCount(), 40000);
    EXPECT_EQ(back->GetLastSpan()->GetEnd(), gePoint3(40000, 0, 0));
    EXPECT_EQ(back->GetSpan(12345)->GetStart(), c.GetSpan(12345)->GetStart());
}

TEST(vdContourArchive, StoredVersions)
{
    // Makes a writer for a given version. The inner lambda holds the version by value, as the
    // parameter of the outer one is gone by the time the writer runs.
    auto header = [](int32_t version) {
        return [version](CArchive& ar) {
            ar << version << int32_t(3) << 0.5 << true << 2.0 << false << int32_t(1);
            ar << static_cast<const CObject*>(nullptr);
        };
    };
    // Version 1: a header and spans only. (The span written here is a null reference, skipped.)
    const auto v1 = geLoadObject<vdContour>(geStoreRecord(RUNTIME_CLASS(vdContour), header(1)));
    ASSERT_TRUE(v1);
    EXPECT_TRUE(utIsNilUuid(v1->GetUuid()));
    EXPECT_EQ(v1->GetGroupIndex(), -1);
    EXPECT_EQ(v1->GetId(), 3);
    EXPECT_EQ(v1->GetSignedArea(), 2.0);  // the stored area is taken as it is
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdContour>(geStoreRecord(RUNTIME_CLASS(vdContour), header(4))); }),
              L"vdContour::Serialize - wrong version");
    // A span count the stream cannot hold is refused before anything is allocated.
    EXPECT_THROW(geLoadObject<vdContour>(geStoreRecord(RUNTIME_CLASS(vdContour),
                                                       [](CArchive& ar) {
                                                           ar << int32_t(3) << int32_t(3) << 0.5 << true << 2.0
                                                              << false << int32_t(2000000000);
                                                       })),
                 CArchiveException);
}

TEST(vdContourTagged, RoundTripAndSizes)
{
    const ContourPtr c = Mixed();
    // Header 48; line 51, arc 59, Bezier 83, tab line (as straight) 51.
    EXPECT_EQ(c->GetTaggedSize(), 48u + 51 + 59 + 83 + 51);
    tfMemoryStream stream;
    ASSERT_EQ(c->WriteTagged(&stream), 0);
    EXPECT_EQ(stream.Data().size(), c->GetTaggedSize());

    vdContour back;
    ASSERT_EQ(back.ReadTagged(&stream), 0);
    ASSERT_EQ(back.GetSpanCount(), 4);
    EXPECT_EQ(back.GetId(), 7);
    EXPECT_EQ(back.GetGroupIndex(), 4);
    EXPECT_TRUE(utIsEqualUuid(back.GetUuid(), c->GetUuid()));
    auto it = c->GetSpans().begin();
    for (const vdSpan* s : back.GetSpans()) {
        const vdSpan* o = *it++;
        EXPECT_EQ(s->GetStoredKind(), o->GetStoredKind());
        EXPECT_EQ(s->GetStart(), o->GetStart());
        EXPECT_EQ(s->GetEnd(), o->GetEnd());
        EXPECT_EQ(s->GetControlPoint(1), o->GetControlPoint(1));
    }
    // The tab line comes back as a plain line of kind 7.
    EXPECT_STREQ(back.GetLastSpan()->GetRuntimeClass()->m_lpszClassName, "vdLineSpan");
    EXPECT_EQ(back.GetLastSpan()->GetKind(), vdKindTabLine);
}

TEST(vdContourTagged, ResultCodes)
{
    const ContourPtr square = UnitSquare();
    tfMemoryStream good;
    square->WriteTagged(&good);

    EXPECT_EQ(square->WriteTagged(nullptr), 3);
    vdContour empty;
    EXPECT_EQ(empty.ReadTagged(nullptr), 3);

    tfMemoryStream again(good.Data());
    EXPECT_EQ(square->ReadTagged(&again), 6);  // not empty

    std::vector<uint8_t> bytes = good.Data();
    bytes[0] = 2;  // version 2
    tfMemoryStream newer(bytes);
    // Read into a new contour, so the refusal for not being empty, code 6, cannot hide the code
    // under test.
    EXPECT_EQ(vdContour().ReadTagged(&newer), 4);

    bytes = good.Data();
    bytes[48 + 51 + 3] = 0x40;  // second span's start x, high byte: now far from the first span's end
    // Byte 109 is the last of the eight that hold the start x, which begins at 48 + 51 + 3 = 102.
    // In a little-endian double it carries the sign and the upper exponent bits: the 0x3F of 1.0
    // becomes 0x40 and x jumps to about 65536, so the span no longer continues the chain.
    bytes[48 + 51 + 10] = 0x40;
    tfMemoryStream gap(bytes);
    EXPECT_EQ(vdContour().ReadTagged(&gap), 2);

    bytes = good.Data();
    // Byte 48 is the record type, a numbering apart from the kinds: a tab line's kind is also 7,
    // but a kind is held in the next two bytes.
    bytes[48] = 7;  // unknown record type
    tfMemoryStream unknown(bytes);
    EXPECT_EQ(vdContour().ReadTagged(&unknown), 10);

    bytes = good.Data();
    bytes.resize(bytes.size() - 1);
    tfMemoryStream shortStream(bytes);
    EXPECT_EQ(vdContour().ReadTagged(&shortStream), 10);

    tfMemoryStream full;
    // 60 bytes take the 48 of the header and only 12 of the first span's 51.
    full.SetWriteLimit(60);
    EXPECT_EQ(square->WriteTagged(&full), 9);
}

// Crafted and damaged stored forms: each is refused as a whole, and nothing is freed twice.
TEST(vdContourArchive, SpanStoredTwiceIsRefused)
{
    // The second span is a reference back to the first: taking it would give it two owners.
    const vdLineSpan span({0, 0, 0}, {1, 0, 0}, vdKindLine);
    const auto bytes = geStoreRecord(RUNTIME_CLASS(vdContour), [&](CArchive& ar) {
        ar << int32_t(3) << int32_t(1) << 0.01 << false << 0.0 << false << int32_t(2);
        ar << static_cast<const CObject*>(&span) << static_cast<const CObject*>(&span);
        // Version 3 ends with the 16 UUID bytes and the group index. Writing them keeps the record
        // complete, so the refusal cannot come from data running short.
        const uint8_t uuid[16] = {};
        ar.Write(uuid, 16);
        ar << int32_t(-1);
    });
    EXPECT_THROW(geLoadObject<vdContour>(bytes), CArchiveException);
}

TEST(vdContourArchive, SpanWhoseKindOrCoordinatesDoNotFitIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto bezier = [](int kind, gePoint3 end) {
        auto b = std::make_unique<vdBezierSpan>(gePoint3(0, 0, 0), end, gePoint2(0.3, 1), gePoint2(0.6, 1));
        b->SetKind(kind);
        return b;
    };
    struct Case { const char* what; std::unique_ptr<vdSpan> span; };
    Case cases[] = {
        {"line saying arc", std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), vdKindArc)},
        {"line saying lead-out arc", std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), vdKindLeadOutArc)},
        {"line saying Bezier", std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), vdKindBezier)},
        {"arc saying line", std::make_unique<vdArcSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), 0.5, vdKindLine)},
        {"Bezier saying arc", bezier(vdKindArc, {1, 0, 0})},
        {"point saying line", std::make_unique<vdSpan>(gePoint3(0, 0, 0), gePoint3(0, 0, 0), vdKindLine)},
        {"line with a NaN end", std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(nan, 0, 0), vdKindLine)},
        {"line with an endless z", std::make_unique<vdLineSpan>(gePoint3(0, 0, inf), gePoint3(1, 0, 0), vdKindLine)},
        {"Bezier with a NaN end", bezier(vdKindBezier, {1, nan, 0})},
    };
    for (const Case& c : cases)
        EXPECT_ANY_THROW(geLoadObject<vdSpan>(geStoreObject(c.span.get()))) << c.what;

    // An arc's bulge and a Bezier's control points, put in by hand past the span's common part.
    const auto arc = geStoreRecord(RUNTIME_CLASS(vdArcSpan), [&](CArchive& ar) {
        ar << int32_t(2) << int32_t(vdKindArc) << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << int32_t(1) << inf;
    });
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdSpan>(arc); }),
              L"vdArcSpan::Serialize - the bulge is not a finite number");
    const auto curve = geStoreRecord(RUNTIME_CLASS(vdBezierSpan), [&](CArchive& ar) {
        ar << int32_t(2) << int32_t(vdKindBezier) << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << int32_t(1) << 0.3
           << nan << 0.6 << 1.0;
    });
    EXPECT_EQ(gePersistErrorText([&] { geLoadObject<vdSpan>(curve); }),
              L"vdBezierSpan::Serialize - a control point is not finite");

    // Every class still reads back its own kinds, a point as a plain span among them.
    const std::unique_ptr<vdSpan> fine[] = {
        std::make_unique<vdLineSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), vdKindIslandLinkBack),
        std::make_unique<vdArcSpan>(gePoint3(0, 0, 0), gePoint3(1, 0, 0), 0.5, vdKindLeadInArc),
        bezier(vdKindBezier, {1, 0, 0}),
        std::make_unique<vdSpan>(gePoint3(2, 3, 4)),
    };
    for (const auto& span : fine) {
        const auto back = geLoadObject<vdSpan>(geStoreObject(span.get()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetStoredKind(), span->GetStoredKind());
    }
}

TEST(vdContourArchive, StoredToleranceIsHeldInAWorkableRange)
{
    auto withTolerance = [](double tol) {
        return geStoreRecord(RUNTIME_CLASS(vdContour), [tol](CArchive& ar) {
            ar << int32_t(1) << int32_t(3) << tol << true << std::numeric_limits<double>::quiet_NaN() << false
               << int32_t(0);
        });
    };
    // Pairs of stored and expected tolerance. Too small a value rises to 1e-7 and too large a one
    // falls to 1e4; zero, negative and NaN become 0.001, and 0.01 stays as it is.
    const std::pair<double, double> cases[] = {
        {1e-300, 1e-7}, {0.0, 0.001}, {-1.0, 0.001}, {std::numeric_limits<double>::quiet_NaN(), 0.001},
        {1e300, 1e4},   {0.01, 0.01},
    };
    for (const auto& [stored, read] : cases) {
        const auto c = geLoadObject<vdContour>(withTolerance(stored));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetTolerance(), read) << stored;
        // A NaN is unequal to itself, so comparing the area with itself fails just when it is NaN.
        EXPECT_EQ(c->GetSignedArea(), c->GetSignedArea()) << "a NaN area is not taken";
    }
}

TEST(vdContourTagged, SpanWhoseKindOrCoordinatesDoNotFitIsRefused)
{
    tfMemoryStream good;
    ASSERT_EQ(UnitSquare()->WriteTagged(&good), 0);
    // The first span record starts at 48: its type, then its 16-bit kind, then its start point.
    const auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = good.Data();
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    const uint8_t nanBytes[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    // Kinds are stored low byte first in two bytes. The pointer pair in the last entry is taken as
    // a range of eight bytes.
    const std::vector<std::vector<uint8_t>> damaged = {
        patched(49, {vdKindArc, 0}),     // a straight record saying arc
        patched(49, {vdKindBezier, 0}),  // ... or Bezier
        patched(49, {vdKindLeadInArc, 0}),
        patched(51, {nanBytes, nanBytes + 8}),  // a NaN start x
    };
    for (const auto& bytes : damaged) {
        tfMemoryStream stream(bytes);
        EXPECT_EQ(vdContour().ReadTagged(&stream), 10);
    }
    // Any line kind fits a straight record.
    tfMemoryStream link(patched(49, {vdKindIslandLinkBack, 0}));
    vdContour back;
    ASSERT_EQ(back.ReadTagged(&link), 0);
    EXPECT_EQ(back.GetSpan(0)->GetKind(), vdKindIslandLinkBack);
}

}  // namespace vdContour_test
