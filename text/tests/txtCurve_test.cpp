/*
 * Checks the curve that text runs along and the walker that steps over it by distance. A curve is
 * made from two points or a contour and measured segment by segment; the walker turns a distance
 * into a point and a normal, shifted sideways by its offset. Open curves stop at their ends,
 * closed ones wrap around.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtBaseCurve.h"
#include "text/txtCurveWalker.h"

namespace {

// A closed 10 x 10 square run counter-clockwise from the origin: 40 long.
std::unique_ptr<vdContour> Square()
{
    // The last line returns to the origin, so the seam where a walk wraps lies at that corner.
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->MoveTo(0.0, 0.0);
    c->LineTo(10.0, 0.0);
    c->LineTo(10.0, 10.0);
    c->LineTo(0.0, 10.0);
    c->LineTo(0.0, 0.0);
    return c;
}

void ExpectPoint(const gePoint2& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

}  // namespace

TEST(txtCurveWalker, OpenCurveStopsAtItsEndsAndReportsIt)
{
    txtBaseCurve line(gePoint2(0, 0), gePoint2(3000, 0));
    ASSERT_TRUE(line.IsUsable());
    EXPECT_DOUBLE_EQ(line.GetTotalLength(), 3000.0);
    txtCurveWalker w(&line, 0.0, txtCurveWalker::atStart);
    EXPECT_TRUE(w.Advance(100.0, false));
    ExpectPoint(w.GetPoint(), 100, 0);
    // 100 + 5000 is past the end, so the walker stays at 3000 and returns false; going back 4000
    // likewise stops at 0.
    EXPECT_FALSE(w.Advance(5000.0, false));
    ExpectPoint(w.GetPoint(), 3000, 0);
    EXPECT_FALSE(w.Advance(-4000.0, false));
    ExpectPoint(w.GetPoint(), 0, 0);
    // The offset moves the reported point along the left-hand normal.
    txtCurveWalker above(&line, 2.0, txtCurveWalker::atMiddle);
    ExpectPoint(above.GetPoint(), 1500, 2);
    ExpectPoint(above.GetNormal(), 0, 1);
    // 7 is none of the starting places, so the reset is refused.
    EXPECT_FALSE(above.Reset(0.0, 7));
}

TEST(txtCurveWalker, ClosedCurveWrapsSeamlesslyBothWays)
{
    auto square = Square();
    txtBaseCurve curve(square.get());
    ASSERT_DOUBLE_EQ(curve.GetTotalLength(), 40.0);
    txtCurveWalker w(&curve, 0.0, txtCurveWalker::atStart);
    EXPECT_TRUE(w.Advance(35.0, true));
    // 35 along the square is 5 short of the end, on the left side coming down.
    ExpectPoint(w.GetPoint(), 0, 5);
    // 35 + 10 runs 5 past the start: the walk continues from there.
    EXPECT_TRUE(w.Advance(10.0, true));
    ExpectPoint(w.GetPoint(), 5, 0);
    // The bottom side runs to the right, so its left-hand normal points up, into the square.
    ExpectPoint(w.GetNormal(), 0, 1);
    // 5 - 7 is 2 before the start, which wraps to 38 on the left side.
    EXPECT_TRUE(w.Advance(-7.0, true));
    ExpectPoint(w.GetPoint(), 0, 2);
    EXPECT_TRUE(w.Advance(95.0, true));  // 38 + 95 is 13 into the third lap
    ExpectPoint(w.GetPoint(), 10, 3);
    // A step far longer than the curve (as a damaged file may hold) still ends, on the curve.
    EXPECT_TRUE(w.Advance(1e300, true));
    // At 1e300 a double is far too coarse to say where on a lap of 40 the walk ends, so only the
    // range is checked.
    EXPECT_LE(w.GetDistance(), 40.0);
    EXPECT_FALSE(w.Advance(std::nan(""), true));
}

TEST(txtBaseCurve, ZeroLengthSegmentCountsAsTinyAndNeverGivesNaN)
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->MoveTo(0.0, 0.0);
    c->LineTo(10.0, 0.0);
    c->LineTo(10.0, 5.0);
    c->LineTo(20.0, 5.0);
    txtBaseCurve curve(c.get());
    // Squashing y to nothing makes the middle segment zero long.
    curve.Transform(geMatrix3::Scaling(gePoint2(1.0, 0.0)));
    ASSERT_EQ(curve.GetLengths().size(), 3u);
    EXPECT_DOUBLE_EQ(curve.GetLengths()[1], txtBaseCurve::shortSegmentLength);
    EXPECT_NEAR(curve.GetTotalLength(), 20.0, 1e-9);
    txtCurveWalker w(&curve, 1.0, txtCurveWalker::atStart);
    // The first step ends where the flattened segment begins and the next two are tiny moves
    // around it, where dividing by a length of zero would give NaN. The last brings the walk to
    // 15, with the height 1 coming from the offset.
    for (double d : {10.0, 1e-11, 1e-10, 5.0}) {
        w.Advance(d, false);
        const gePoint2 p = w.GetPoint();
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << d;
    }
    ExpectPoint(w.GetPoint(), 15, 1);
}

TEST(txtBaseCurve, StoresItsContourAndFlattensAgainOnReading)
{
    auto square = Square();
    txtBaseCurve curve(square.get());
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { curve.Serialize(ar); });
    txtBaseCurve read;
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_DOUBLE_EQ(read.GetTotalLength(), 40.0);
    // Half of 40 is 20, the corner opposite the origin.
    ExpectPoint(read.GetMidPoint(), 10, 10);
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);

    std::vector<uint8_t> wrong = bytes;
    // The version comes first, low byte first, so this turns 1 into 2.
    wrong[0] = 2;
    txtBaseCurve other;
    try {
        txtReadBytes(wrong, [&](CArchive& ar) { other.Serialize(ar); });
        FAIL();
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtBaseCurve::Serialize - wrong version");
    }
    // An empty contour makes no curve.
    vdContour empty(-1, 0.001);
    EXPECT_FALSE(txtBaseCurve(&empty).HasContour());
}
