#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtBaseCurve.h"
#include "text/windows/txtArcText.h"
#include "text/windows/txtBlock.h"

// The box font at size 6.25 makes "AB" a line exactly 10 wide (1.6 times the size); its baseline is
// cut to the line, so the chord of the straight text runs from (0, 0) to (10, 0).

namespace {

constexpr double pi = std::numbers::pi;

std::unique_ptr<txtBlock> Line10(const std::wstring& text = L"AB")
{
    txtTestFont font(6.25);
    auto block = std::make_unique<txtBlock>(text, &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    block->SetBaselineLength(10.0);
    EXPECT_TRUE(block->CreateArcText());
    return block;
}

bool Exists(txtArcText& arc, int kind) { return !arc.GetHandlePoint(kind).IsUnset(); }

bool Finite(const gePoint2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The arc point's height above the middle of the baseline's chord.
double Bulge(txtBlock& block)
{
    const txtBaseCurve& curve = *block.GetBaseline();
    return (block.GetArcText()->GetArcPoint() - (curve.GetStartPoint() + curve.GetEndPoint()) / 2.0).Length();
}

}  // namespace

TEST(txtArcText, StraightTextOffersTopBottomAndMoveATwoLineBlockOnlyMove)
{
    auto block = Line10();
    txtArcText& arc = *block->GetArcText();
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(Exists(arc, k), k == 1 || k == 2 || k == 7) << k;
    EXPECT_NEAR(block->GetLine(0)->GetWidth(), 10.0, 1e-12);

    txtTestFont font(1.0);
    txtBlock two(L"ab\ncd", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    ASSERT_TRUE(two.CreateArcText());
    int kind = 0;
    gePoint2 at;
    const gePoint2 top = two.GetArcText()->GetHandlePoint(1);
    EXPECT_FALSE(two.GetArcText()->HitTestHandles(top, 0.01, kind, at) && kind == 1);
    const gePoint2 move = two.GetArcText()->GetHandlePoint(7);
    ASSERT_TRUE(two.GetArcText()->HitTestHandles(move, 0.01, kind, at));
    EXPECT_EQ(kind, 7);
    // A block without lines gets no arc layout.
    txtBlock empty;
    EXPECT_FALSE(empty.CreateArcText());
    EXPECT_FALSE(empty.HasArcText());
}

TEST(txtArcText, BendingOverTheTopStopsAtASemicircleAndBelowTheChordStaysStraight)
{
    auto block = Line10();
    txtArcText& arc = *block->GetArcText();
    // One drag step: the text bends, its start stays on the old chord line.
    arc.MoveHandle(1, gePoint2(5.0, 8.0), false, gePoint2());
    EXPECT_GT(arc.GetRadius(), 0.0);
    EXPECT_NEAR(block->GetLine(0)->GetStartPoint().y, 0.0, 1e-9);
    // A drag far up, move after move, closes in on the semicircle whose middle is 10 / pi above
    // its chord, and never goes past it.
    for (int i = 0; i < 1000; ++i) {
        arc.MoveHandle(1, gePoint2(5.0, 1000.0), false, gePoint2());
        EXPECT_LE(Bulge(*block), 10.0 / pi + 1e-9);
    }
    EXPECT_NEAR(Bulge(*block), 3.183099, 3e-3);
    EXPECT_NEAR(arc.GetRadius(), 10.0 / pi, 5e-3);

    arc.MoveHandle(1, gePoint2(5.0, -50.0), false, gePoint2());
    EXPECT_EQ(arc.GetRadius(), 0.0);
    EXPECT_TRUE(Exists(arc, 1) && Exists(arc, 2) && !Exists(arc, 3));
}

TEST(txtArcText, RadiusIsRaisedSoTheTextNeverClosesOnItself)
{
    auto block = Line10();
    txtArcText& arc = *block->GetArcText();
    arc.MoveHandle(1, gePoint2(5.0, 9.0), false, gePoint2());
    ASSERT_GT(arc.GetRadius(), 0.0);
    const gePoint2 near = arc.GetCentre() + gePoint2(0.01, 0.0);
    EXPECT_FALSE(arc.MoveHandle(5, near, false, gePoint2()).IsUnset());
    EXPECT_NEAR(arc.GetRadius(), 10.0 * 1.001 / (2 * pi), 1e-12);
    EXPECT_NEAR(arc.GetRadius(), 1.593141, 1e-6);
    // The baseline covers less than the whole circle: its ends do not meet.
    const txtBaseCurve& curve = *block->GetBaseline();
    EXPECT_GT((curve.GetStartPoint() - curve.GetEndPoint()).Length(), 1e-3);
    EXPECT_NEAR(curve.GetTotalLength(), 10.0, 0.05);
}

TEST(txtArcText, ConstrainedDragsSnapRotationsTo15DegreesAndMovesToOneAxis)
{
    auto block = Line10();
    txtArcText& arc = *block->GetArcText();
    arc.MoveHandle(1, gePoint2(5.0, 10.0), false, gePoint2());
    ASSERT_GT(arc.GetRadius(), 0.0);
    for (const gePoint2 target : {gePoint2(-3.0, 7.0), gePoint2(2.0, -9.0), gePoint2(11.0, 1.3)}) {
        const gePoint2 before = arc.GetArcPoint();
        ASSERT_FALSE(arc.MoveHandle(3, target, true, gePoint2()).IsUnset());
        const gePoint2 u = arc.GetArcPoint() - arc.GetCentre();
        const double degrees = std::atan2(u.y, u.x) * 180.0 / pi;
        EXPECT_NEAR(std::remainder(degrees, 15.0), 0.0, 1e-9) << degrees;
        EXPECT_NEAR(u.Length(), (before - arc.GetCentre()).Length(), 1e-9);
        // The baseline turned with the arc point: it stays the middle of the text's arc.
        const txtBaseCurve& curve = *block->GetBaseline();
        const gePoint2 mid = (curve.GetStartPoint() + curve.GetEndPoint()) / 2.0 - arc.GetCentre();
        EXPECT_NEAR(std::atan2(mid.y, mid.x), std::atan2(u.y, u.x), 1e-9);
    }
    // Unconstrained, the rotation follows the pointer exactly.
    const gePoint2 handle = arc.GetHandlePoint(4);
    const gePoint2 c = arc.GetCentre();
    const gePoint2 turned = c + gePoint2(-(handle - c).y, (handle - c).x);
    const gePoint2 moved = arc.MoveHandle(4, turned, false, gePoint2());
    EXPECT_NEAR(moved.x, turned.x, 1e-9);
    EXPECT_NEAR(moved.y, turned.y, 1e-9);

    const gePoint2 start = arc.GetHandlePoint(7);
    const gePoint2 centre = arc.GetCentre();
    arc.MoveHandle(7, start + gePoint2(4.0, 1.5), true, start);
    EXPECT_NEAR(arc.GetCentre().y, centre.y, 1e-12);
    EXPECT_NEAR(arc.GetCentre().x, centre.x + 4.0, 1e-9);
    arc.MoveHandle(7, start + gePoint2(0.5, -3.0), true, start);
    EXPECT_NEAR(arc.GetCentre().x, centre.x, 1e-9);
    EXPECT_NEAR(arc.GetCentre().y, centre.y - 3.0, 1e-9);
}

TEST(txtArcText, BendingIntoTheInsideAndDegenerateBendsStayFinite)
{
    auto block = Line10();
    txtArcText& arc = *block->GetArcText();
    const gePoint2 bottom = arc.GetHandlePoint(2);
    arc.MoveHandle(2, bottom + gePoint2(0.0, -3.0), false, gePoint2());
    EXPECT_TRUE(arc.IsInside());
    EXPECT_GT(arc.GetRadius(), 0.0);
    EXPECT_GT(arc.GetCentre().y, arc.GetArcPoint().y);
    EXPECT_FALSE(Exists(arc, 1));
    for (int k = 2; k <= 7; ++k)
        EXPECT_TRUE(Finite(arc.GetHandlePoint(k))) << k;
    // Straightened from the inside, the text reads outside again.
    arc.MoveHandle(2, gePoint2(), false, gePoint2());
    EXPECT_FALSE(arc.IsInside());
    EXPECT_EQ(arc.GetRadius(), 0.0);

    // A top handle barely above the text's top: the three points are collinear to the circle
    // test; the text stays straight and every point finite.
    auto flat = Line10();
    txtArcText& degenerate = *flat->GetArcText();
    const gePoint2 top = degenerate.GetHandlePoint(1);
    degenerate.MoveHandle(1, top + gePoint2(0.0, 1e-9), false, gePoint2());
    EXPECT_EQ(degenerate.GetRadius(), 0.0);
    for (int k : {1, 2, 7})
        EXPECT_TRUE(Finite(degenerate.GetHandlePoint(k))) << k;
    EXPECT_TRUE(Finite(degenerate.GetCentre()) && Finite(degenerate.GetArcPoint()));
}

TEST(txtArcText, BentBlockRoundTripsByteIdenticalAndANewerVersionIsRefused)
{
    auto block = Line10();
    block->GetArcText()->MoveHandle(1, gePoint2(5.0, 9.0), false, gePoint2());
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { block->Serialize(ar); });
    txtBlock read;
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_TRUE(read.HasArcText());
    EXPECT_EQ(read.GetArcText()->GetRadius(), block->GetArcText()->GetRadius());
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);
    // The read layout works on its own block.
    EXPECT_FALSE(read.GetArcText()->MoveHandle(6, read.GetArcText()->GetCentre() + gePoint2(0, 9), false, gePoint2()).IsUnset());

    std::vector<uint8_t> v2;
    txtPut32(v2, 2);
    for (int i = 0; i < 6; ++i)
        txtPutDouble(v2, 0.0);
    v2.push_back(0);
    txtArcText arc;
    try {
        txtReadBytes(v2, [&](CArchive& ar) { arc.Serialize(ar); });
        FAIL() << "no error";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtArcText::Serialize - wrong version");
    }
}
