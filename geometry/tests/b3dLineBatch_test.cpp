/*
 * Checks the line batch, which stores coloured strips as ranges in one list of points, and the
 * view's use of it. A view records into a batch between BeginLineBatch and EndLineBatch, and
 * DrawLineBatch later plays the strips back. The serial and the life token let a holder notice
 * that a batch was copied, cleared or destroyed. The last test covers the tolerance a view
 * suggests for thinning out points at its current zoom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/b3dLineBatch.h"
#include "geometry/b3dRecordingView.h"

namespace b3dLineBatch_test {

std::vector<gePoint3> StripPoints(const b3dLineBatch& batch, size_t index)
{
    std::vector<gePoint3> points;
    // A strip is a start and a count into the batch's shared points, so its points lie at first to
    // first + count - 1.
    const b3dLineBatch::Strip& strip = batch.GetStrips()[index];
    for (uint32_t i = 0; i < strip.count; ++i)
        points.push_back(batch.GetPoint(strip.first + i));
    return points;
}

TEST(b3dLineBatch, PointsNearerThanTheToleranceToTheLastKeptOneAreLeftOut)
{
    // Coordinates a float holds exactly: the batch keeps single precision.
    const std::vector<gePoint3> line = {{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {1.25, 0, 0}, {1.3125, 0, 0}, {1.375, 0, 0}};
    struct Case {
        double tolerance;
        std::vector<gePoint3> kept;
    };
    // With 0.5, the point at 0.25 is too near 0 and goes, while 0.5 is exactly at the tolerance
    // and stays. 1.3125 is too near 1.25 and goes; 1.375 is nearer still than 0.5 to 1.25 but
    // stays as the last point.
    for (const Case& c : {Case{0.0, line},
                          Case{0.5, {{0, 0, 0}, {0.5, 0, 0}, {1.25, 0, 0}, {1.375, 0, 0}}},
                          // The last point stays even where it lies within the tolerance.
                          Case{2.0, {{0, 0, 0}, {1.375, 0, 0}}}}) {
        b3dLineBatch batch(c.tolerance);
        batch.AddStrip(0x0000FF, line.data(), static_cast<int>(line.size()));
        ASSERT_EQ(batch.GetStrips().size(), 1u) << c.tolerance;
        EXPECT_EQ(StripPoints(batch, 0), c.kept) << c.tolerance;
        EXPECT_EQ(batch.GetStrips()[0].colour, 0x0000FFu);
    }
    // A single point is no strip.
    b3dLineBatch batch(0.5);
    batch.AddStrip(0, line.data(), 1);
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.GetPointCount(), 0u);
}

TEST(b3dLineBatch, ACopyOrAClearedBatchIsAnotherBatchForTheWindow)
{
    auto batch = std::make_unique<b3dLineBatch>();
    const gePoint3 line[] = {{0, 0, 0}, {1, 2, 3}};
    batch->AddStrip(7, line, 2);
    // A weak pointer watches the content without keeping it alive, so it can expire when the batch
    // is cleared.
    const std::weak_ptr<const void> life = batch->GetLifeToken();
    const b3dLineBatch copy(*batch);
    EXPECT_NE(copy.GetSerial(), batch->GetSerial());
    EXPECT_EQ(StripPoints(copy, 0), StripPoints(*batch, 0));
    const uint64_t serial = batch->GetSerial();
    batch->Clear();
    EXPECT_TRUE(life.expired());
    EXPECT_NE(batch->GetSerial(), serial);
    EXPECT_TRUE(batch->IsEmpty());
    // Clearing ends the old token and starts a new one, which then lasts until the batch is
    // destroyed. The copy's token is its own and outlives both.
    const std::weak_ptr<const void> cleared = batch->GetLifeToken();
    batch.reset();
    EXPECT_TRUE(cleared.expired());
    EXPECT_FALSE(copy.GetLifeToken().expired());
}

TEST(b3dLineBatch, AViewRecordsStripsIntoABatchAndDrawsThemBackInTheirColours)
{
    b3dRecordingView view;
    view.SetPenColour(0x111111);
    b3dLineBatch batch;
    const gePoint3 a[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const gePoint2 b[] = {{5, 5}, {6, 6}};
    view.BeginLineBatch(batch);
    EXPECT_TRUE(view.IsRecordingLineBatch());
    view.SetPenColour(0x0000FF);
    EXPECT_TRUE(view.DrawPolyline(a, 3));
    view.SetPenColour(0x00FF00);
    EXPECT_TRUE(view.DrawPolylineAtHeight(b, -1.0, 2));
    view.EndLineBatch();
    // Nothing reached the window, and the pen is as it was.
    EXPECT_TRUE(view.strips.empty());
    // Colours set while recording go into the strips and are not passed to the window; ending the
    // batch puts back the pen from before it.
    EXPECT_EQ(view.penChanges, (std::vector<uint32_t>{0x111111}));
    EXPECT_EQ(view.GetPenColour(), 0x111111u);
    ASSERT_EQ(batch.GetStrips().size(), 2u);

    EXPECT_TRUE(view.DrawLineBatch(batch));
    ASSERT_EQ(view.strips.size(), 2u);
    EXPECT_EQ(view.strips[0].colour, 0x0000FFu);
    EXPECT_EQ(view.strips[0].points, (std::vector<gePoint3>(a, a + 3)));
    EXPECT_EQ(view.strips[1].colour, 0x00FF00u);
    EXPECT_EQ(view.strips[1].points, (std::vector<gePoint3>{{5, 5, -1}, {6, 6, -1}}));
    // Playing a batch back does change the pen, which is left at the last strip's colour.
    EXPECT_EQ(view.GetPenColour(), 0x00FF00u);
    EXPECT_EQ(view.batchesDrawn, (std::vector<uint64_t>{batch.GetSerial()}));

    // A window that fails to draw a strip fails the batch.
    view.failDrawing = true;
    EXPECT_FALSE(view.DrawLineBatch(batch));
    // An empty batch draws nothing and is no failure.
    EXPECT_TRUE(view.DrawLineBatch(b3dLineBatch()));
}

TEST(b3dLineBatch, TheToleranceIsHalfAPixelAsAPowerOfTwoOnlyWhereTheViewKeepsBatches)
{
    b3dRecordingView view;
    view.OnSize(200, 100);
    ASSERT_TRUE(view.FitToBox(geBox3(gePoint3(0, 0, 0), gePoint3(100, 50, 0))));
    // The plain view keeps none.
    EXPECT_EQ(view.b3dGraphicsView::GetLineBatchTolerance(), 0.0);
    view.SetKeepsLineBatches(true);
    const double tolerance = view.b3dGraphicsView::GetLineBatchTolerance();
    const gePoint3 step = view.GetProjection().GetPixelStepX();
    const double pixel = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    ASSERT_GT(pixel, 0.0);
    // These two bounds single out the largest power of two not above half a pixel: half a pixel of
    // 0.3 gives 0.25.
    EXPECT_LE(tolerance, pixel / 2.0);
    EXPECT_GT(tolerance, pixel / 4.0);
    EXPECT_EQ(std::exp2(std::round(std::log2(tolerance))), tolerance);
    // Zoomed in by a tenth the level stays or halves, never more.
    view.GetProjection().Zoom(1, 0.1);
    view.GetProjection().CaptureMatrices();
    const double nearer = view.b3dGraphicsView::GetLineBatchTolerance();
    // A tenth less can cross one power of two at most: 0.3 to 0.27 stays at 0.25, while 0.26 to
    // 0.234 drops to 0.125.
    EXPECT_TRUE(nearer == tolerance || nearer == tolerance / 2.0) << nearer << " " << tolerance;
}

}  // namespace b3dLineBatch_test
