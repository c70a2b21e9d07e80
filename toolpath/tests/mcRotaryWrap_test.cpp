/*
 * Checks the mapping of flat toolpath points onto a cylinder turned by the A axis. mcSetRotaryWrap
 * derives a circumference and a Z offset from the material block and an optional diameter, and
 * keeps them as state shared by the whole program. The coordinate functions then change a point in
 * place: one gives machine values with an angle in A, the other gives a position in space for
 * drawing.
 */
#include <gtest/gtest.h>

#include "toolpath/mcRotaryWrap.h"
#include "tools/mcMaterialBlock.h"

namespace {
// An inch block of that thickness with Z = 0 where zOrigin says.
mcMaterialBlock Block(double thickness, int zOrigin)
{
    mcMaterialBlock block;
    block.Define(false, 10.0, 6.0, thickness, mcMaterialBlock::XYBottomLeft, gePoint2{0.0, 0.0}, zOrigin);
    return block;
}

// The wrap settings outlive a test, so each one clears them at its end; otherwise the next would
// start with this one's cylinder.
struct RotaryWrap : ::testing::Test {
    void TearDown() override { mcResetRotaryWrap(); }
};
}  // namespace

TEST_F(RotaryWrap, TwoInchBlockWrappedAlongXFromItsThickness)
{
    // Z zero on the surface of a 2-inch block: the axis lies 2 below the surface.
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, Block(2.0, 0), 0.0));
    // With no diameter given, the thickness serves as the radius: 2 * pi * 2 = 12.566.
    EXPECT_NEAR(mcGetRotaryWrapCircumference(), 12.566371, 1e-5);
    EXPECT_FLOAT_EQ(mcGetRotaryWrapZOffset(), 2.0f);
    EXPECT_TRUE(mcIsRotaryWrapActive());

    float x = 3.1416f, y = 1.25f, z = -0.5f, a = 0.0f;
    ASSERT_TRUE(mcRotaryWrapCoords(x, y, z, a));
    // 3.1416 is a quarter of the circumference, hence 90 degrees. The wrapped X drops to 0 and Z
    // is measured from the axis: -0.5 + 2 = 1.5.
    EXPECT_NEAR(a, 90.0f, 1e-3);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.25f);
    EXPECT_FLOAT_EQ(z, 1.5f);
}

TEST_F(RotaryWrap, DiameterAndZOriginSetTheCylinder)
{
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, Block(2.0, 0), 3.0));
    // A given diameter sets the circumference, pi * 3 = 9.425, but the Z offset still comes from
    // the block.
    EXPECT_NEAR(mcGetRotaryWrapCircumference(), 9.424778, 1e-5);
    EXPECT_FLOAT_EQ(mcGetRotaryWrapZOffset(), 2.0f);

    ASSERT_TRUE(mcSetRotaryWrap(mcWrapY, Block(2.0, 1), 0.0));
    EXPECT_FLOAT_EQ(mcGetRotaryWrapZOffset(), 1.0f);
    // The update keeps the axis and takes new sizes from the block: 2 * pi * 4 = 25.13, and with
    // this Z origin the offset is 0.
    ASSERT_TRUE(mcUpdateRotaryWrap(Block(4.0, 2)));
    EXPECT_EQ(mcGetRotaryWrapAxis(), mcWrapY);
    EXPECT_FLOAT_EQ(mcGetRotaryWrapZOffset(), 0.0f);
    EXPECT_NEAR(mcGetRotaryWrapCircumference(), 25.132741, 1e-5);

    // Wrapping Y: Y = 0 lies at A = 90.
    float x = 5.0f, y = 0.0f, z = 0.0f, a = 0.0f;
    ASSERT_TRUE(mcRotaryWrapCoords(x, y, z, a));
    EXPECT_FLOAT_EQ(a, 90.0f);
    EXPECT_EQ(x, 5.0f);
}

TEST_F(RotaryWrap, UnknownAxisResetsAndAnswersFalse)
{
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, Block(2.0, 0), 0.0));
    // A refused axis also clears the earlier wrap instead of leaving it in force.
    EXPECT_FALSE(mcSetRotaryWrap(3, Block(2.0, 0), 5.0));
    EXPECT_EQ(mcGetRotaryWrapAxis(), mcWrapNone);
    EXPECT_EQ(mcGetRotaryWrapCircumference(), 0.0f);
    EXPECT_EQ(mcGetRotaryWrapZOffset(), 0.0f);
    EXPECT_TRUE(mcSetRotaryWrap(mcWrapNone, Block(2.0, 0), 0.0));

    // No wrap axis: points stay.
    float x = 1.0f, y = 2.0f, z = 3.0f, a = 4.0f;
    EXPECT_TRUE(mcRotaryWrapCoords(x, y, z, a));
    EXPECT_TRUE(mcRotaryWrapCoordsForDisplay(x, y, z, a));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(a, 4.0f);
}

TEST_F(RotaryWrap, WithoutCircumferenceAPointIsLeftAsItWas)
{
    // A block without extents and no diameter: nothing to divide by.
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, mcMaterialBlock(), 0.0));
    EXPECT_EQ(mcGetRotaryWrapCircumference(), 0.0f);
    EXPECT_EQ(mcGetRotaryWrapZOffset(), 0.0f);
    EXPECT_FALSE(mcIsRotaryWrapActive());
    float x = 3.0f, y = 2.0f, z = -1.0f, a = 0.0f;
    // An axis without a circumference is a failure, while no axis at all counts as success.
    EXPECT_FALSE(mcRotaryWrapCoords(x, y, z, a));
    EXPECT_FALSE(mcRotaryWrapCoordsForDisplay(x, y, z, a));
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(z, -1.0f);
    EXPECT_EQ(a, 0.0f);
}

TEST_F(RotaryWrap, DisplayPlacesPointsOnTheCylinder)
{
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, Block(2.0, 0), 0.0));
    // A quarter turn along X: radius 1.5, angle 90 + 90 from the +X side.
    float x = 3.14159265f, y = 7.0f, z = -0.5f, a = 0.0f;
    ASSERT_TRUE(mcRotaryWrapCoordsForDisplay(x, y, z, a));
    // The angle is folded into X and Z here, so the whole radius of 2 - 0.5 shows up in X and A
    // stays 0.
    EXPECT_NEAR(x, 1.5f, 1e-5);
    EXPECT_EQ(y, 7.0f);
    EXPECT_NEAR(z, 0.0f, 1e-5);
    EXPECT_EQ(a, 0.0f);

    ASSERT_TRUE(mcSetRotaryWrap(mcWrapY, Block(2.0, 0), 0.0));
    x = 4.0f, y = 0.0f, z = 0.0f, a = 0.0f;  // Y = 0 sits at A = 90: straight up
    ASSERT_TRUE(mcRotaryWrapCoordsForDisplay(x, y, z, a));
    EXPECT_EQ(x, 4.0f);
    EXPECT_NEAR(y, 0.0f, 1e-5);
    EXPECT_NEAR(z, 2.0f, 1e-5);
}
