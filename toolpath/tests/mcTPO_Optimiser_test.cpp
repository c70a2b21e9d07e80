/*
 * Checks the basic contract of the optimiser and of the types it works on. Optimise takes pointers
 * to segments that the caller owns, and on success GetOrderedSegments gives those same pointers in
 * their new order. Before a run, after a failed one on a new optimiser and after Reset it gives
 * null.
 */
#include "toolpath/mcSequencingData.h"
#include "toolpath/mcTPO_Optimiser.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(mcTPO_Optimiser, KeepsTheGivenOrderAndLeavesTheSegmentsToTheCaller)
{
    std::array<mcTPO_Segment, 3> segs;
    segs[0].m_start = {5.0f, 0.0f, 0.0f, 0.0f};
    segs[1].m_start = {0.0f, 0.0f, 0.0f, 0.0f};
    segs[2].m_start = {9.0f, 9.0f, 0.0f, 0.0f};
    const std::vector<mcTPO_Segment*> given{&segs[0], &segs[1], &segs[2]};

    mcSequencingData data;
    data.SetOption(mcSeqKeepOrder, true);
    mcTPO_Optimiser opt;
    EXPECT_EQ(opt.GetOrderedSegments(), nullptr) << "no result before ordering";
    ASSERT_TRUE(opt.Optimise(given, data, {}));
    auto ordered = opt.GetOrderedSegments();
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(*ordered, given);

    opt.Reset();
    EXPECT_EQ(opt.GetOrderedSegments(), nullptr);
}

TEST(mcTPO_Optimiser, NothingToOrderFails)
{
    mcSequencingData data;
    mcTPO_Optimiser opt;
    mcTPO_Segment one;
    EXPECT_FALSE(opt.Optimise({}, data, {}));
    // One null entry is enough to refuse the whole list.
    EXPECT_FALSE(opt.Optimise({&one, nullptr}, data, {}));
    EXPECT_EQ(opt.GetOrderedSegments(), nullptr);
}

TEST(mcSequencingData, OptionsAreASetInTheOrderAdded)
{
    mcSequencingData data;
    EXPECT_FALSE(data.HasOption(mcSeqKeepOrder));
    data.SetOption(6, true);
    data.SetOption(0, true);
    data.SetOption(6, true);
    // Adding 6 again neither repeats it nor moves it behind 0.
    EXPECT_EQ(data.GetOptions(), (std::vector<int>{6, 0}));
    data.SetOption(6, false);
    EXPECT_FALSE(data.HasOption(6));
    EXPECT_TRUE(data.HasOption(0));
}

TEST(mcTPO_Segment, DistanceIsSquaredInSinglePrecision)
{
    // No root is taken: 3 * 3 + 4 * 4 = 25.
    EXPECT_FLOAT_EQ(mcTPO_DistanceSquared({1, 2, 3, 0}, {4, 6, 3, 0}), 25.0f);
}

} // namespace
