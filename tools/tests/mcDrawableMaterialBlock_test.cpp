/*
 * Checks the flat and the wrapped drawing of a material block by drawing into a recording view and
 * inspecting the strips it collected. Both drawables are given a pointer to the block, so the
 * block must outlive them. Drawing nothing still counts as success, while a null view is a
 * failure.
 */
#include "tools/mcDrawableMaterialBlock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/mcDrawableWrappedMaterialBlock.h"
#include "tools/mcMaterialBlock.h"
#include "geometry/b3dRecordingView.h"

namespace {
mcMaterialBlock Block(double thickness)
{
    mcMaterialBlock block;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(block.Define(true, 100, 60, thickness, 0, {0, 0}, 0));
    return block;
}
}  // namespace

TEST(MaterialDrawables, TheBoxIsDrawnAsItsEdgesWithDepthTesting)
{
    mcMaterialBlock block = Block(18);
    mcDrawableMaterialBlock drawable(&block);
    EXPECT_EQ(drawable.GetLineColour(), 0x500000u);
    EXPECT_EQ(drawable.GetBoundingBox(), block.GetBox());
    b3dRecordingView view;
    ASSERT_TRUE(drawable.Draw(&view));
    ASSERT_EQ(view.strips.size(), 6u);  // two rings and four sides
    for (const auto& s : view.strips) {
        EXPECT_EQ(s.colour, 0x500000u);
        EXPECT_TRUE(s.depthTest);
    }
    // Depth testing was on for each strip and must be off again once Draw returns.
    EXPECT_FALSE(view.IsDepthTestOn());
    EXPECT_FALSE(drawable.Draw(nullptr));

    // A changed block shows at the next draw; an empty one draws nothing.
    block = mcMaterialBlock();
    // The drawable is not told of the change: it has to read the block through its pointer again.
    EXPECT_TRUE(drawable.GetBoundingBox().IsEmpty());
    b3dRecordingView empty;
    EXPECT_TRUE(drawable.Draw(&empty));
    EXPECT_TRUE(empty.strips.empty());
}

TEST(MaterialDrawables, TheWrappedBlockIsACylinderOfTheThicknessRound)
{
    mcMaterialBlock block = Block(18);
    mcDrawableWrappedMaterialBlock wrapped(&block, 2);
    EXPECT_TRUE(wrapped.IsActive());
    // The thickness serves as the radius, so 18 gives a diameter of 36 and a box from -18 to 18
    // across the axis. With wrap axis 2 the cylinder keeps the block's extent in X.
    EXPECT_EQ(wrapped.GetWrapDiameter(), 36.0);
    const geBox3& box = wrapped.GetBoundingBox();
    EXPECT_EQ(box.minX, block.GetBox().minX);
    EXPECT_EQ(box.maxX, block.GetBox().maxX);
    EXPECT_EQ(box.minY, -18.0);
    EXPECT_EQ(box.maxY, 18.0);
    EXPECT_EQ(box.minZ, -18.0);
    EXPECT_EQ(box.maxZ, 18.0);
    wrapped.SetLineColour(0xC8C8C8);
    b3dRecordingView view;
    ASSERT_TRUE(wrapped.Draw(&view));
    // Fatal, since the strips are indexed further down.
    ASSERT_EQ(view.strips.size(), 50u);
    for (const auto& s : view.strips) {
        ASSERT_EQ(s.points.size(), 6u);
        EXPECT_EQ(s.colour, 0xC8C8C8u);
        EXPECT_EQ(s.points[0], gePoint3(block.GetBox().minX, 0, 0));
        // Point 2 has been turned round the axis, so its radius is compared with a tolerance.
        EXPECT_NEAR(std::hypot(s.points[2].y, s.points[2].z), 18.0, 1e-9);
    }
    EXPECT_EQ(view.strips[0].points[1], gePoint3(block.GetBox().minX, 0, 18));
    EXPECT_EQ(view.strips[1].points[1], view.strips[0].points[2]);  // each strip starts where the last turned

    // Along Y.
    wrapped.SetWrapAxis(1);
    // With wrap axis 1 the roles swap: X now spans the radius and Y keeps the block's extent.
    EXPECT_EQ(wrapped.GetBoundingBox().minX, -18.0);
    EXPECT_EQ(wrapped.GetBoundingBox().maxY, block.GetBox().maxY);

    // Axis 0: nothing, and no diameter.
    wrapped.SetWrapAxis(0);
    EXPECT_FALSE(wrapped.IsActive());
    EXPECT_EQ(wrapped.GetWrapDiameter(), 0.0);
    EXPECT_TRUE(wrapped.GetBoundingBox().IsEmpty());
    b3dRecordingView none;
    EXPECT_TRUE(wrapped.Draw(&none));
    EXPECT_TRUE(none.strips.empty());

    // No block box: inactive, empty.
    mcMaterialBlock empty;
    // The wrap axis is valid here, so this shows that a block without a box is enough to make the
    // drawable inactive.
    mcDrawableWrappedMaterialBlock unset(&empty, 2);
    EXPECT_FALSE(unset.IsActive());
    EXPECT_TRUE(unset.GetBoundingBox().IsEmpty());
}
