/*
 * Checks where a block puts its glyphs along the baseline and how the rest follows from those
 * positions: line spacing, baseline changes, kerning, drawing, picking, box selection and the
 * contours it yields. The tests build small blocks in the box font, so expected coordinates are
 * sums of its advances, ink widths and line heights. Positions are read either from the bounds or
 * by walking a line's placed glyphs. Moving kerning or a line gap takes the same hit description
 * that a hit test fills in, here made by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcRecordingCanvas.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "text/tests/txtTestFont.h"
#include "text/txtBaseCurve.h"
#include "text/windows/txtBlock.h"
#include "text/windows/txtCursorHitInfo.h"

namespace txtBlockLayout_test {

// The box font: letters are boxes 0.6 wide and 1 high, 0.2 after their pen, advancing 1; a space
// advances 0.5. A block's first ink starts at its line start.

namespace {

std::unique_ptr<txtBlock> Block(const std::wstring& text, double size = 1.0)
{
    txtTestFont font(size);
    return std::make_unique<txtBlock>(text, &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
}

// The centres of the placed glyphs of a line.
std::vector<gePoint2> Centres(const txtLine& line)
{
    std::vector<gePoint2> centres;
    line.Walk(nullptr, true, [&](const txtPlacedChar& c) {
        centres.push_back(c.centre);
        return true;
    });
    return centres;
}

std::unique_ptr<vdContour> Square(double side)
{
    // Runs counterclockwise from the origin along the bottom edge, and the last step returns to
    // the start, so a distance along the curve is easily turned into a point: for side 10, 12.3
    // along is (10, 2.3).
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->MoveTo(0.0, 0.0);
    c->LineTo(side, 0.0);
    c->LineTo(side, side);
    c->LineTo(0.0, side);
    c->LineTo(0.0, 0.0);
    return c;
}

}  // namespace

TEST(txtBlockLayout, JustificationPlacesInkAgainstTheBaselineStartEndOrMiddle)
{
    struct Case {
        int justification;
        double minX, maxX;
    };
    // "AB" is 1.6 wide; the baseline runs from 0 to 3000.
    const Case cases[] = {{0, 0.0, 1.6}, {3, 0.0, 1.6}, {1, 2998.4, 3000.0}, {2, 1499.2, 1500.8}};
    // Right starts at 3000 - 1.6 = 2998.4 and centred reaches 0.8 to either side of 1500; type 3
    // places the line as type 0 does.
    for (const Case& c : cases) {
        auto block = Block(L"AB");
        block->SetJustification(c.justification);
        block->RecomputeBounds();
        const geBox2 box = block->GetBounds();
        EXPECT_NEAR(box.minX, c.minX, 1e-9) << c.justification;
        EXPECT_NEAR(box.maxX, c.maxX, 1e-9) << c.justification;
        EXPECT_NEAR(box.minY, 0.0, 1e-9);
        EXPECT_NEAR(box.maxY, 1.0, 1e-9);
    }
}

TEST(txtBlockLayout, TextLongerThanAClosedBaselineWrapsToItsStart)
{
    auto block = Block(std::wstring(45, L'X'));
    auto square = Square(10.0);  // 40 long
    ASSERT_TRUE(block->SetBaseCurve(new txtBaseCurve(square.get())));
    const auto centres = Centres(*block->GetLine(0));
    ASSERT_EQ(centres.size(), 45u);
    // Glyph centres lie 0.3 + i along the curve.
    EXPECT_NEAR(centres[0].x, 0.3, 1e-9);
    // Glyph 15 lies 15.3 along: 10 on the bottom edge, then 5.3 up the right one. Glyph 41 lies at
    // 41.3, which past the perimeter of 40 is 1.3 on the bottom edge again.
    EXPECT_NEAR(centres[15].x, 10.0, 1e-9);
    EXPECT_NEAR(centres[15].y, 5.3, 1e-9);
    EXPECT_NEAR(centres[41].x, 1.3, 1e-9);
    EXPECT_NEAR(centres[41].y, 0.0, 1e-9);
}

TEST(txtBlockLayout, GlyphsTurnWithTheCurveUnlessRotationIsOff)
{
    auto square = Square(10.0);
    for (bool rotate : {true, false}) {
        auto block = Block(std::wstring(16, L'X'));
        block->SetRotateWithCurve(rotate);
        ASSERT_TRUE(block->SetBaseCurve(new txtBaseCurve(square.get())));
        // The glyph at 12.3 along stands on the square's right edge, which runs upwards.
        geBox2 glyph;
        block->GetLine(0)->Walk(nullptr, true, [&](const txtPlacedChar& c) {
            if (c.ch == block->GetLine(0)->GetWord(0)->GetChar(12))
                for (const vdContour* contour : c.ch->GetGlyph()->GetContours()) {
                    std::vector<gePoint2> points;
                    const int n = contour->GetPoints(points, 0.01);
                    for (int i = 0; i < n; ++i)
                        glyph.AddPoint(c.matrix.TransformXY(points[static_cast<size_t>(i)]));
                }
            return true;
        });
        // A quarter turn swaps the 0.6 and 1.0 extents, and the glyph's centre is level with its
        // point on the curve at y 2.3. Upright, its foot is at 2.3 and its centre half a height
        // higher at 2.8.
        EXPECT_NEAR(glyph.GetWidth(), rotate ? 1.0 : 0.6, 1e-9) << rotate;
        EXPECT_NEAR(glyph.GetHeight(), rotate ? 0.6 : 1.0, 1e-9) << rotate;
        EXPECT_NEAR(glyph.GetCentre().y, rotate ? 2.3 : 2.8, 1e-9) << rotate;
    }
}

TEST(txtBlockLayout, SpaceLinesSetsOffsetsFromTheLineHeights)
{
    txtTestFont small(1.0);
    txtTestFont large(2.0);
    txtBlock block(L"a", &small, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    block.AppendTextLine(L"b", &large);
    block.AppendTextLine(L"c", &small);
    block.SpaceLines(7.0, false, 0.0);
    // Without spreading, an offset is 1.5 times the line's own height: 3.0 for size 2 and 1.5 for
    // size 1. GetLineOffset adds them up to 4.5.
    EXPECT_DOUBLE_EQ(block.GetLine(1)->GetOffset(), 3.0);
    EXPECT_DOUBLE_EQ(block.GetLine(2)->GetOffset(), 1.5);
    EXPECT_DOUBLE_EQ(block.GetBaseline()->GetStartPoint().x, 7.0);
    EXPECT_DOUBLE_EQ(block.GetLineOffset(block.GetLine(2)), 4.5);
    // Spread over 10: heights 1 + 2 + 1 leave 6 for half-heights of 1 + 0.5.
    block.SpaceLines(7.0, true, 10.0);
    // 6 / 1.5 gives 4 per unit of half-height, so the offsets are 6 and 3; together with the first
    // line's height of 1 they use up the 10.
    EXPECT_DOUBLE_EQ(block.GetLine(1)->GetOffset(), 2.0 + 1.0 * 4.0);
    EXPECT_DOUBLE_EQ(block.GetLine(2)->GetOffset(), 1.0 + 0.5 * 4.0);
    // The lines run below the baseline.
    EXPECT_NEAR(block.GetBounds().minY, -9.0, 1e-9);
}

TEST(txtBlockLayout, BaselineChangesKeepTheirReferencePoint)
{
    auto centred = Block(L"AB");
    centred->SetJustification(2);
    centred->SetBaselineLength(100.0);
    EXPECT_NEAR(centred->GetBaseline()->GetTotalLength(), 100.0, 1e-9);
    // Centred text keeps the middle of its baseline, so the line grows at both ends, here from
    // 0..100 to -100..200.
    centred->ExtendBaseline(300.0);
    EXPECT_NEAR(centred->GetBaseline()->GetTotalLength(), 300.0, 1e-9);
    EXPECT_NEAR(centred->GetBaseline()->GetMidPoint().x, 50.0, 1e-9);
    centred->ExtendBaseline(10.0);  // never shortens
    EXPECT_NEAR(centred->GetBaseline()->GetTotalLength(), 300.0, 1e-9);

    auto right = Block(L"AB");
    right->SetJustification(1);
    right->SetBaselineLength(100.0);
    // With right justification the end at 100 stays put and the start moves to -100.
    right->ExtendBaseline(200.0);
    EXPECT_NEAR(right->GetBaseline()->GetEndPoint().x, 100.0, 1e-9);

    auto fitted = Block(L"AB\nA");
    fitted->SetBaselineLength(10.0);
    // Half the baseline is 5, and the widest line is scaled to 5 / 1.01, about 4.95, which leaves
    // a little slack. Blank text has no width to scale and is refused.
    ASSERT_TRUE(fitted->FitToCurve(0.5));
    EXPECT_NEAR(fitted->GetMaxLineWidth(), 5.0 / 1.01, 1e-9);
    EXPECT_FALSE(Block(L"  ")->FitToCurve(1.0));
}

TEST(txtBlockLayout, KerningHitTestFindsCharactersBlanksAndLineGaps)
{
    auto block = Block(L"AB C\nDE");
    txtTextHit hit;
    // The cell of "B" spans its pen 1.0 to the next pen 2.0; its centre is at 1.5 along.
    ASSERT_TRUE(block->HitTestCharacter(gePoint2(1.4, 0.5), &hit));
    EXPECT_EQ(hit.kind, txtTextHit::character);
    EXPECT_EQ(hit.ch->GetCode(), 'B');
    EXPECT_TRUE(hit.leftHalf);
    ASSERT_TRUE(block->HitTestCharacter(gePoint2(1.6, 0.5), &hit));
    EXPECT_FALSE(hit.leftHalf);
    ASSERT_TRUE(block->HitTestCharacter(gePoint2(2.2, 0.5), &hit));
    EXPECT_EQ(hit.kind, txtTextHit::blankWord);
    // Between the lines (the second sits 1.5 lower, its top at -0.5).
    ASSERT_TRUE(block->HitTestCharacter(gePoint2(1.4, -0.2), &hit));
    EXPECT_EQ(hit.kind, txtTextHit::lineGap);
    // A gap is credited to the line below it, the one whose offset a move will change.
    EXPECT_EQ(hit.line, block->GetLine(1));
    EXPECT_FALSE(block->HitTestCharacter(gePoint2(50, 0.5), &hit));
    // The hit still held the line gap from before, so a miss has to reset it.
    EXPECT_EQ(hit.kind, txtTextHit::none);
    EXPECT_FALSE(block->HitTestCharacter(gePoint2(), &hit));
}

TEST(txtBlockLayout, MovingHitItemsKerningAndLineGaps)
{
    auto block = Block(L"AB\nCD");
    txtTextHit gap{txtTextHit::lineGap, block.get(), block->GetLine(1), nullptr, nullptr, false};
    // The offset starts at 1.5; five steps of 0.2 would bring it to 0.5, but it stops at the line
    // height of 1.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(block->MoveHitItem(gap, true, 0.0, 0.2));
    EXPECT_DOUBLE_EQ(block->GetLine(1)->GetOffset(), 1.0);  // never below the line height
    ASSERT_TRUE(block->MoveHitItem(gap, false, 0.0, 0.5));
    EXPECT_DOUBLE_EQ(block->GetLine(1)->GetOffset(), 1.5);
    gap.line = block->GetLine(0);
    // The first line has no line above it, so there is no gap to change.
    EXPECT_FALSE(block->MoveHitItem(gap, true, 0.0, 0.2));

    // Kerning: tightening -0.88 of the advance by 0.05 jumps back to -0.1.
    txtLine* line = block->GetLine(0);
    txtChar* a = line->GetWord(0)->GetChar(0);
    a->SetKerning(-0.88);
    // With the hit on the right half of A, the kerning that changes is A's own. The step gives
    // -0.93, which is replaced by -0.1.
    txtTextHit right{txtTextHit::character, block.get(), line, line->GetWord(0), a, false};
    ASSERT_TRUE(block->MoveHitItem(right, true, 0.05, 0.0));
    EXPECT_NEAR(a->GetKerning(), -0.1, 1e-12);

    // Widening past the baseline's end lengthens the baseline to 1.1 times the line.
    block->SetBaselineLength(3.0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(block->MoveHitItem(right, false, 0.5, 0.0));
    EXPECT_NEAR(a->GetKerning(), 1.4, 1e-12);
    EXPECT_NEAR(block->GetBaseline()->GetTotalLength(), 1.1 * line->GetWidth(), 1e-9);
    txtTextHit other = right;
    // A hit whose block is not the one asked is refused.
    other.block = nullptr;
    EXPECT_FALSE(block->MoveHitItem(other, false, 0.5, 0.0));
}

TEST(txtBlockLayout, DrawingHitAndBoxTestsFollowTheTransform)
{
    auto block = Block(L"AB\nC");
    block->Transform(geMatrix3::Translation(gePoint2(10.0, 20.0)));
    EXPECT_NEAR(block->GetBounds().minX, 10.0, 1e-9);
    EXPECT_NEAR(block->GetBounds().maxY, 21.0, 1e-9);

    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    view.SetClientSize(400, 400);
    block->Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::lines), 3u);  // one closed box per glyph

    // A node hit on the corner of "A" at (10, 21), an outline hit on its left side.
    const double tolerance = view.GetWorldPickTolerance();
    vCursorHitQuery nodes(&view, gePoint2(10.02, 20.98), tolerance, vCursorHitQuery::nodes | vCursorHitQuery::anyPoint);
    ASSERT_TRUE(block->HitTest(nodes));
    auto* info = dynamic_cast<txtCursorHitInfo*>(nodes.GetResult());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, vCursorHitInfo::node);
    EXPECT_EQ(info->ch->GetCode(), 'A');
    EXPECT_EQ(info->line, block->GetLine(0));
    EXPECT_NEAR(info->hitPoint.x, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(info->parameter, 1.0);
    EXPECT_NEAR(info->hitPoint.y, 21.0, 1e-9);
    vCursorHitQuery outline(&view, gePoint2(10.01, 20.5), tolerance, vCursorHitQuery::anyPoint);
    ASSERT_TRUE(block->HitTest(outline));
    EXPECT_EQ(outline.GetResult()->kind, vCursorHitInfo::outline);
    EXPECT_NEAR(outline.GetResult()->hitPoint.x, 10.0, 1e-9);
    vCursorHitQuery far(&view, gePoint2(15.0, 25.0), tolerance, vCursorHitQuery::anyPoint);
    EXPECT_FALSE(block->HitTest(far));
    // The point lies on the letter's corner, so the miss is due to the missing view.
    vCursorHitQuery noView(nullptr, gePoint2(10.02, 20.98), tolerance, vCursorHitQuery::anyPoint);
    EXPECT_FALSE(block->HitTest(noView));

    // The first line alone: all-mode fails (the second line has words), any-mode passes.
    const geBox2 firstLine(gePoint2(9.0, 19.5), gePoint2(12.0, 21.5));
    EXPECT_FALSE(block->IsInBox(firstLine, false, &view));
    EXPECT_TRUE(block->IsInBox(firstLine, true, &view));
    EXPECT_TRUE(block->IsInBox(geBox2(gePoint2(0, 0), gePoint2(30, 30)), false, &view));
    EXPECT_FALSE(block->IsInBox(geBox2(gePoint2(50, 50), gePoint2(60, 60)), true, &view));
}

TEST(txtBlockLayout, VectorsAlternateDirectionLineByLine)
{
    auto block = Block(L"AB\nCD");
    vdContourGroup group(true);
    bool marked = true;
    ASSERT_TRUE(block->AppendContours(group, 0.01, &marked));
    // There is one contour per letter, and the indexing up to 3 below needs this check to stop the
    // test on another count.
    ASSERT_EQ(group.GetCount(), 4);
    std::vector<double> x;
    for (const vdContour* c : group.GetContours()) {
        x.push_back(c->GetExtents().minX);
        EXPECT_TRUE(utIsEqualUuid(c->GetUuid(), block->GetGuid()));
    }
    EXPECT_NEAR(x[0], 0.0, 1e-9);
    EXPECT_NEAR(x[1], 1.0, 1e-9);
    EXPECT_NEAR(x[2], 1.0, 1e-9);  // the second line from its last character back
    EXPECT_NEAR(x[3], 0.0, 1e-9);
}

}  // namespace txtBlockLayout_test
