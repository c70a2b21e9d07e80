/*
 * Checks how a cursor point is pulled to guides, grid points and alignments with a reference
 * point, and how the grid is stored and drawn. Snap returns the kind of snap, writes the resulting
 * point and sets a cursor number; when nothing is near, the raw point comes back. The snap manager
 * is shared by the whole program, so the fixture resets it and the grid before each test.
 */
#include "drawing/vcSnapManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "drawing/tests/TestDrawingHost.h"
#include "drawing/vcCadView.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSnapGrid.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {
// A job with no guides, no grid snapping and the manager's default settings.
class SnapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager outlives a single test, so a fresh one is copied over it; otherwise settings
        // changed by one test would reach the next.
        GetSnapManager() = vcSnapManager();
        vcSnapGrid::SetSnapEnabled(false);
        vcSnapGrid::SetVisible(false);
        vcSnapGrid::SetSpacing(1.0);
    }
    void Guide(double x, double y, double angle)
    {
        doc.GetGuideLineManager()->AddGuide(new vcGuideLine({x, y}, angle));
    }
    // Leaving out the reference means there is none. That differs from passing {0, 0}, which is a
    // real reference at the origin.
    int Snap(const gePoint2& p, double t, gePoint2& out, const gePoint2& reference = {})
    {
        return GetSnapManager().Snap(p, out, t, &cursor, reference);
    }

    TestDrawingHost doc;
    int cursor = -1;
};
}  // namespace

TEST_F(SnapTest, GuidesSnapAtTheToleranceWhileGridPointsMustBeNearer)
{
    vcSnapGrid::SetSnapEnabled(true);
    gePoint2 out;
    // Nothing near but a grid point exactly the tolerance away: no snap, the raw point back.
    EXPECT_EQ(Snap({2.25, 3.0}, 0.25, out), vcSnapNothing);
    EXPECT_EQ(out, gePoint2(2.25, 3.0));
    EXPECT_EQ(cursor, 475);
    EXPECT_EQ(Snap({2.25, 3.0}, 0.26, out), vcSnapGridPoint);
    EXPECT_EQ(out, gePoint2(2.0, 3.0));
    EXPECT_EQ(cursor, 468);

    Guide(0.0, 0.0, 90.0);
    // The guide is exactly 0.4 away and still snaps, where a grid point would not. Only x moves; y
    // keeps its 3.3.
    EXPECT_EQ(Snap({0.4, 3.3}, 0.4, out), vcSnapVerticalGuide);
    EXPECT_EQ(out, gePoint2(0.0, 3.3));
    EXPECT_EQ(cursor, 465);
}

TEST_F(SnapTest, TwoGuidesGiveTheirCrossingEvenBesideANearerGridPoint)
{
    vcSnapGrid::SetSnapEnabled(true);
    vcSnapGrid::SetSpacing(0.5);
    Guide(0.0, 0.0, 90.0);
    Guide(0.0, 0.0, 0.0);
    Guide(0.0, 0.3, 180.0);  // nearer horizontal guide wins
    gePoint2 out;
    // The guides at x = 0 and y = 0.3 are 0.3 and 0.05 away. Their crossing is about 0.304 from
    // the point and the grid point (0.5, 0.5) only 0.25, yet the crossing wins.
    EXPECT_EQ(Snap({0.3, 0.35}, 0.4, out), vcSnapGuideCrossing);
    EXPECT_EQ(out, gePoint2(0.0, 0.3));
    EXPECT_EQ(cursor, 467);
}

TEST_F(SnapTest, AnAngledGuideNeverSnaps)
{
    Guide(0.0, 0.0, 45.0);
    gePoint2 out;
    // The point is under 0.01 from the slanted guide, so it is the angle and not the distance that
    // rules it out.
    EXPECT_EQ(Snap({1.0, 1.01}, 0.4, out), vcSnapNothing);
    // Hidden guides do not snap either.
    Guide(1.0, 0.0, 90.0);
    doc.GetGuideLineManager()->SetGuidesShown(false);
    EXPECT_EQ(Snap({1.1, 5.0}, 0.4, out), vcSnapNothing);
}

TEST_F(SnapTest, AlignmentWithTheReferencePoint)
{
    gePoint2 out;
    EXPECT_EQ(Snap({10, 0.3}, 0.5, out, {0, 0}), vcSnapHorizontalAlign);
    EXPECT_EQ(out, gePoint2(10, 0));
    EXPECT_EQ(Snap({0.3, 10}, 0.5, out, {0, 0}), vcSnapVerticalAlign);
    EXPECT_EQ(out, gePoint2(0, 10));

    // 13.5 degrees: 1.5 from the 15-degree ray, and the ray point lies within 0.4.
    EXPECT_EQ(Snap({10, 2.4}, 0.4, out, {0, 0}), vcSnapAngular);
    // The point keeps its distance from the reference, about 10.284, and is turned onto the ray:
    // 10.284 times the cosine and sine of 15 degrees gives 9.934 and 2.662.
    EXPECT_NEAR(out.x, 9.934, 0.001);
    EXPECT_NEAR(out.y, 2.662, 0.001);
    EXPECT_EQ(cursor, 474);
    // 11.3 degrees: 3.7 from 15, beyond the angular tolerance.
    EXPECT_EQ(Snap({10, 2.0}, 1.0, out, {0, 0}), vcSnapNothing);
    // No reference: no alignment at all.
    EXPECT_EQ(Snap({10, 0.3}, 0.5, out), vcSnapNothing);
}

TEST_F(SnapTest, NoOpenDocumentGivesNothing)
{
    // Creating a second host makes it the active job, and deleting it leaves none active, although
    // the fixture's own document still exists and has a guide within reach.
    auto* other = new TestDrawingHost;
    delete other;  // the active job is gone
    gePoint2 out;
    Guide(0.0, 0.0, 90.0);
    EXPECT_EQ(Snap({0.1, 1.0}, 0.4, out), vcSnapNothing);
    EXPECT_EQ(out, gePoint2(0.1, 1.0));
}

TEST(RoundSnapLength, StepFollowsTheReferenceSize)
{
    // The second number sets the step that the first is rounded to. With 0.06 the step is 0.5, so
    // 0.26 goes up to 0.5; with 60 the step is 100, so 130 goes down to 100.
    struct Case {
        double value;
        double b;
        double expected;
    } cases[] = {
        {0.123456, 0.00005, 0.12346},  // no step of 0.0001
        {0.12345, 0.0002, 0.123},
        {2.5, 0.3, 3.0},
        {-2.5, 0.3, -3.0},  // halves go away from zero
        {2.49, 0.3, 2.0},
        {0.26, 0.06, 0.5},
        {130.0, 60.0, 100.0},
        {37.0, 25.0, 25.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RoundSnapLength(c.value, c.b), c.expected, 1e-12) << c.value << " " << c.b;
}

TEST_F(SnapTest, GridKeepsItsValuesInTheProjectFileForm)
{
    vcSnapGrid::SetVisible(true);
    vcSnapGrid::SetSnapEnabled(false);
    vcSnapGrid::SetSpacing(2.5);
    const Bytes stored = Store([&](CArchive& ar) { doc.GetSnapGrid()->Serialize(ar); });
    // The form is a 32-bit 1, a byte for visible, a byte for snapping, then the spacing as a
    // double. A leading number of 2 is refused further down.
    EXPECT_EQ(stored, Cat({Le32(1), {1, 0}, F64(2.5)}));

    Load(Cat({Le32(1), {0, 1}, F64(4.0)}), [&](CArchive& ar) { doc.GetSnapGrid()->Serialize(ar); });
    EXPECT_FALSE(vcSnapGrid::IsVisible());
    EXPECT_TRUE(doc.GetSnapGrid()->IsSnapOn());
    EXPECT_EQ(vcSnapGrid::GetSpacing(), 4.0);

    EXPECT_THROW(Load(Cat({Le32(2), {0, 1}, F64(4.0)}), [&](CArchive& ar) { doc.GetSnapGrid()->Serialize(ar); }),
                 PersistError);
    EXPECT_EQ(vcSnapGrid::GetSpacing(), 4.0);
}

TEST_F(SnapTest, DenseGridDrawsEveryThirdPointOnce)
{
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    view.SetClientSize(200, 100);  // 20 x 10 units at scale 10
    vcSnapGrid::SetVisible(true);
    // One spacing is about 9.6 pixels. The view is 20.8 spacings wide and 10.4 high, which gives
    // 21 columns and 11 rows; at 2.6 spacings to 25 pixels, each third one is drawn.
    vcSnapGrid::SetSpacing(2.5 / 2.6);  // 25 pixels span 2.6 spacings
    canvas.Clear();
    DrawSnapGrid(&view);
    std::set<std::pair<int, int>> centres;
    int pluses = 0;
    for (const auto& op : canvas.ops) {
        if (op.kind != vcRecordingCanvas::Op::lines)
            continue;
        ASSERT_EQ(op.points.size(), 5u);
        EXPECT_EQ(op.colour, vcRGB(200, 200, 200));
        // Each plus is one run of five points whose third is the centre. Collecting the centres in
        // a set shows up a point drawn twice, since the set would then be smaller than the count.
        centres.insert({op.points[2].x, op.points[2].y});
        ++pluses;
    }
    EXPECT_EQ(pluses, 7 * 4);  // columns 0, 3, ... 18 of 21; rows 0, 3, 6, 9 of 11
    EXPECT_EQ(centres.size(), 28u);

    vcSnapGrid::SetVisible(false);
    canvas.Clear();
    DrawSnapGrid(&view);
    EXPECT_TRUE(canvas.ops.empty());
}
