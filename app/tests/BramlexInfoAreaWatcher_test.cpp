// The information areas repaint when what they show changes, and only then.
#include "app/BramlexInfoAreaWatcher.h"

#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

namespace {
// How often each area was asked to repaint; the callbacks given to the watcher count here.
struct Counts {
    int drawing = 0;
    int toolpath = 0;
};

TEST(BramlexInfoAreaWatcher, TheMaterialSizeRepaintsWhenTheJobsBlockChanges)
{
    Counts counts;
    // The callbacks only count, so no real window is needed. CheckMaterial returns whether it
    // found a change.
    BramlexInfoAreaWatcher watcher([&] { ++counts.drawing; }, [&] { ++counts.toolpath; });
    mcMaterialBlock block;
    EXPECT_TRUE(watcher.CheckMaterial(block));  // the first look paints what there is
    EXPECT_FALSE(watcher.CheckMaterial(block));
    ASSERT_TRUE(block.Define(true, 300, 200, 18, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface));
    EXPECT_TRUE(watcher.CheckMaterial(block));
    EXPECT_FALSE(watcher.CheckMaterial(block));
    EXPECT_EQ(counts.drawing, 2);
    // Each of size, units and Z origin counts; the toolpath information shows them too.
    ASSERT_TRUE(block.SetThickness(19));
    EXPECT_TRUE(watcher.CheckMaterial(block));
    block.SetUnits(false, true);
    EXPECT_TRUE(watcher.CheckMaterial(block));
    block.SetZOrigin(mcMaterialBlock::ZTable);
    EXPECT_TRUE(watcher.CheckMaterial(block));
    // Losing the block is a change like the others, and again it is reported once.
    block.ClearBox();
    EXPECT_TRUE(watcher.CheckMaterial(block));
    EXPECT_FALSE(watcher.CheckMaterial(block));
    // Six changes: the first look, the definition, thickness, units, Z origin and the clearing.
    // The repeated checks add nothing.
    EXPECT_EQ(counts.drawing, 6);
    EXPECT_EQ(counts.toolpath, 6);
}

TEST(BramlexInfoAreaWatcher, TheToolpathInformationFollowsTheCurrentToolpath)
{
    Counts counts;
    mcToolpathManager& manager = theToolpathManager;
    // The manager is shared by the whole program, so toolpaths left by other tests are removed
    // before the watcher is attached.
    manager.DeleteAll();
    BramlexInfoAreaWatcher watcher([&] { ++counts.drawing; }, [&] { ++counts.toolpath; });
    ASSERT_TRUE(watcher.Attach(&manager));
    auto* first = new mcToolpath();
    auto* second = new mcToolpath();
    ASSERT_TRUE(manager.AddToolpath(first));
    ASSERT_TRUE(manager.AddToolpath(second));
    EXPECT_GE(counts.toolpath, 2);

    manager.SetCurrentToolpath(0, false);
    ASSERT_EQ(manager.GetCurrentToolpath(), first);
    // Counts are compared with a value taken just before, because adding and selecting toolpaths
    // may repaint more than once.
    int before = counts.toolpath;
    manager.NotifyToolpathChanged(second);  // not the one shown
    EXPECT_EQ(counts.toolpath, before);
    manager.NotifyToolpathChanged(first);
    EXPECT_EQ(counts.toolpath, before + 1);
    manager.SetCurrentToolpath(1, false);
    EXPECT_GT(counts.toolpath, before + 1);

    before = counts.toolpath;
    manager.DeleteAll();
    EXPECT_GT(counts.toolpath, before);
    // Toolpath changes must not repaint the drawing information.
    EXPECT_EQ(counts.drawing, 0);
    // The manager outlives this local watcher, so the link is cut before the watcher and its
    // callbacks go.
    watcher.Detach();
}
}  // namespace
