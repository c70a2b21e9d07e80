#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"

TEST(mcMaterialBlock, SizesAreZeroWhileEmpty)
{
    mcMaterialBlock block;
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.GetWidth(), 0.0);
    EXPECT_EQ(block.GetHeight(), 0.0);
    EXPECT_EQ(block.GetThickness(), 0.0);

    block.SetBox(-10, 5, -19, 590, 305, 0);
    EXPECT_FALSE(block.IsEmpty());
    EXPECT_EQ(block.GetWidth(), 600.0);
    EXPECT_EQ(block.GetHeight(), 300.0);
    EXPECT_EQ(block.GetThickness(), 19.0);

    block.ClearBox();
    EXPECT_EQ(block.GetWidth(), 0.0);
}
