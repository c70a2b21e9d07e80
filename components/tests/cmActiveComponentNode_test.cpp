/*
 * Tests the node that takes a component's place in the tree while it is edited, and the function
 * that renders one node alone into a grid. A kit builds a tree with a master, a placed instance
 * and a working model. Tests render the composite, swap the instance for the active node and
 * render again to compare heights. The tree holds the active node, which holds the source and
 * takes its heights from the tree's working model.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/cmActiveComponentNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "components/tests/cmClipartTestFile.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "util/utProgressBar.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// A tree with a working model of 14 x 10 unit cells over the job, as the model manager has.
struct WorkingTree : cmModelTree {
    cmMeshModel working{14, 10, 14, 10};
    cmMeshModel* GetWorkingModel() override { return &working; }
};

// One master (a 6 x 4 ramp) and one instance of it moved by (3, 2), with a base, scaled in height
// or tilted. (A component tilted and scaled at once is baked before it is opened.)
struct Kit {
    WorkingTree tree;
    GUID master{};
    cmInstanceNode* instance = nullptr;

    explicit Kit(int mode = cmCombineAdd, float scale = 2.0f, bool tilt = false)
    {
        // The checks below show the ramp's heights as row + column / 10: cell (4, 1) holds 1.4 and
        // cell (5, 3) holds 3.5.
        auto* m = new cmModelNode(cmClipartTest::Ramp(6, 4), cmCombineAdd, L"Ramp");
        m->UpdateBounds();
        master = m->GetGuid();
        tree.AddMasterModel(m);
        instance = new cmInstanceNode(master, nullptr, &tree);
        instance->SetName(L"Source");
        instance->SetTransform(geMatrix3::Translation({3, 2}), false);
        instance->SetCombineMode(mode);
        instance->SetHeightScale(scale);
        instance->cmObjectNodeProperties::SetBaseHeight(0.5f);
        EXPECT_TRUE(tree.AddNode(instance, true));
        instance->UpdateBounds();
        if (tilt) {
            EXPECT_TRUE(instance->SetTilt({3, 2}, {9, 2}, 10.0));
            instance->SetTiltOn(true);
        }
    }

    cmMeshModel Composite()
    {
        cmMeshModel grid(14, 10, 14, 10);
        grid.Fill(0.0f);
        tree.UpdateBounds();
        EXPECT_TRUE(tree.RenderInto(&grid, nullptr, nullptr, false, nullptr));
        return grid;
    }

    // What activation does with the tree: the active node in the source's place, the source held.
    cmActiveComponentNode* Activate()
    {
        auto* active = new cmActiveComponentNode(instance, &tree);
        // The source must still be in the tree here, since its GUID gives the place. It is removed
        // afterwards, and RemoveNode returns it undeleted for the active node to hold.
        EXPECT_TRUE(tree.InsertNodeAfter(active, instance->GetGuid()));
        EXPECT_EQ(tree.RemoveNode(instance->GetGuid()), instance);
        // Has to follow the insertion, because a node outside the tree computes an empty box.
        active->UpdateBounds();
        return active;
    }
};

struct CancelAfter : utProgressBar {
    int rowsLeft;
    explicit CancelAfter(int rows) : rowsLeft(rows) {}
    // Each report uses up one row: starting from 3, the first two return true (2, then 1 left) and
    // the third returns false.
    bool SetPercent(int) override { return --rowsLeft > 0; }
    bool Update() override { return true; }
    bool IsCancelled() override { return rowsLeft <= 0; }
    bool SetText(const std::wstring&, bool) override { return true; }
};
}  // namespace

TEST(cmActiveComponentNode, CarriesTheFixedGuidIsCountedAndIsNeverStored)
{
    // Compared with the count at the start, so nodes alive elsewhere don't matter. The inner block
    // closes before the last check so that both destructors have run.
    const int before = cmActiveComponentNode::GetLiveCount();
    {
        cmActiveComponentNode a, b;
        EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), before + 2);
        EXPECT_EQ(a.GetGuid(), cmActiveComponentNode::kActiveGuid);
        EXPECT_EQ(utUuidToString(a.GetGuid()), L"57eb7366-6b91-4351-acac-acacacacacac");
        EXPECT_TRUE(a.IsInvalid()) << "nothing to put back";
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        try {
            a.Serialize(ar);
            FAIL() << "stored";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), L"cmActiveComponentNode::Serialize - should not be serialized!");
        }
    }
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), before);
}

TEST(cmActiveComponentNode, StandsInForItsSourceWithoutChangingTheComposite)
{
    for (const bool tilted : {false, true}) {
        SCOPED_TRACE(tilted ? "tilted" : "scaled");
        Kit kit(cmCombineAdd, tilted ? 1.0f : 2.0f, tilted);
        const cmMeshModel before = kit.Composite();
        cmActiveComponentNode* active = kit.Activate();

        EXPECT_EQ(active->GetSource(), kit.instance);
        EXPECT_EQ(active->GetName(), L"Source");
        // The source's scale is already in the working heights. A 2 here would count it twice,
        // turning 1.4 into 5.6 instead of 2.8.
        EXPECT_FLOAT_EQ(active->GetHeightScale(), 1.0f);
        EXPECT_TRUE(active->GetTransform().IsIdentity(1e-12)) << "it works in world coordinates";
        EXPECT_EQ(active->IsTiltActive(), tilted);
        // The working model holds the source's scaled heights alone, where it lies.
        EXPECT_NEAR(kit.tree.working.Height(3 + 4, 2 + 1), (tilted ? 1 : 2) * 1.4f, 1e-4);
        EXPECT_EQ(kit.tree.working.Height(1, 1), N);
        geBox2 box;
        kit.tree.working.GetBounds(box);
        EXPECT_EQ(active->GetBounds().Min().x, box.Min().x);
        EXPECT_EQ(active->GetBounds().Max().y, box.Max().y);

        const cmMeshModel after = kit.Composite();
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 14; ++j)
                EXPECT_NEAR(after.Height(j, i), before.Height(j, i), 1e-4) << j << "," << i;

        EXPECT_FALSE(active->IsModified());
        // Row 3, column 6 of a grid 14 wide is index 48. The height is written straight into the
        // array without telling the node, so IsModified has to find the change in the model
        // itself.
        kit.tree.working.m_heights[3 * 14 + 6] += 1.0f;
        EXPECT_TRUE(active->IsModified());
        // An edit of one unit raises the composite by one unit, tilted or not; the source's scale
        // of 2 is not applied to it.
        EXPECT_NEAR(kit.Composite().Height(6, 3), before.Height(6, 3) + 1.0f, 1e-4);
    }
}

TEST(cmActiveComponentNode, ASubtractingSourceIsEditedAsAddingAndKeepsItsMode)
{
    Kit kit(cmCombineSubtract);
    std::unique_ptr<cmActiveComponentNode> active(new cmActiveComponentNode(kit.instance, &kit.tree));
    EXPECT_EQ(active->GetCombineMode(), cmCombineAdd);
    EXPECT_EQ(active->GetSourceCombineMode(), cmCombineSubtract);
    // Not under the root: no working mesh, no bounds, never modified, the incoming height.
    active->BeginRender();
    EXPECT_EQ(active->GetHeightAt({7, 3}, 1.5f, nullptr, false, false, 0, 0), 1.5f);
    active->EndRender();
    geBox2 box;
    active->ComputeBounds(box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FALSE(active->IsModified());
    // The source stays in the tree: it is handed back, not deleted.
    EXPECT_EQ(active->TakeSource(), kit.instance);
    // With the source taken back, destroying the node leaves the instance alive for the lookup
    // that follows.
    active.reset();
    EXPECT_EQ(kit.tree.FindNode(kit.instance->GetGuid()), kit.instance);
}

TEST(RenderNodeIntoModel, RendersTheNodeAloneAndPutsItsPlanesAndBaseBack)
{
    Kit kit(cmCombineAdd, 2.0f, true);
    cmMeshModel grid(14, 10, 14, 10);
    grid.Fill(N);
    ASSERT_TRUE(RenderNodeIntoModel(kit.instance, &grid, nullptr));
    // The ramp's corner is 0, so a base of 0.5 left on would show here. Cell (8, 5) is ramp cell
    // (5, 3): 3.5 times the height scale of 2 gives 7, so the scale does stay in the pass.
    EXPECT_FLOAT_EQ(grid.Height(3, 2), 0.0f);
    EXPECT_NEAR(grid.Height(8, 5), 2 * 3.5f, 1e-4);  // no tilt and no base in the pass
    EXPECT_TRUE(kit.instance->GetTiltOn());
    EXPECT_FLOAT_EQ(kit.instance->GetScaledBaseHeight(), 0.5f);

    cmMeshModel cancelled(14, 10, 14, 10);
    CancelAfter cancel(3);
    // The third progress report cancels the pass. The tilt has to be put back on this way out as
    // well.
    EXPECT_FALSE(RenderNodeIntoModel(kit.instance, &cancelled, &cancel));
    EXPECT_TRUE(kit.instance->GetTiltOn());

    cmInstanceNode unlinked;
    EXPECT_FALSE(RenderNodeIntoModel(&unlinked, &grid, nullptr));
    cmMeshModel empty;
    EXPECT_FALSE(RenderNodeIntoModel(kit.instance, &empty, nullptr));
    EXPECT_FALSE(RenderNodeIntoModel(kit.instance, nullptr, nullptr));
}
