/*
 * Bends one instance of a flat 10 x 10 master through an envelope and samples the height that
 * comes out at chosen points. DistortKit builds the tree and Distort adds the bent node to it; At
 * then asks that node for its combined height over an incoming one. The cases cover an unchanged,
 * a stretched and a moved envelope, a hole in the master, and a tree stored and loaded again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// A tree with a flat master of 10 x 10 unit cells at height 2 and one instance of it at the origin;
// hole marks one master cell without height.
struct DistortKit {
    cmModelTree tree;
    cmInstanceNode* instance = nullptr;

    explicit DistortKit(bool hole = false)
    {
        auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
        mesh->Fill(2.0f);
        // The hole goes in before the mesh is moved into the master, since the pointer is null
        // afterwards. Index 4 * 10 + 4 is row 4, column 4, whose centre is (4.5, 4.5).
        if (hole)
            mesh->m_heights[4 * 10 + 4] = N;
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"m");
        master->UpdateBounds();
        // The master joins the tree before the instance is made, because the instance names it by
        // GUID and not by pointer.
        tree.AddMasterModel(master);
        instance = new cmInstanceNode(master->GetGuid(), nullptr, &tree);
        instance->SetTransform(geMatrix3::Identity(), false);
        instance->UpdateBounds();
        tree.AddNode(instance, true);
    }
    cmDistortedInstanceNode* Distort()
    {
        auto* node = new cmDistortedInstanceNode(instance, 1.0);
        EXPECT_FALSE(node->IsInvalid());
        EXPECT_TRUE(tree.AddNode(node, true));
        node->UpdateBounds();
        return node;
    }
};

// Where the node has no height of its own, the incoming height comes back unchanged, so passing 1
// and getting 1 shows a gap.
float At(cmDistortedInstanceNode* node, double x, double y, float incoming = N)
{
    return node->GetCombinedHeightAt({x, y}, incoming, nullptr, false, false, 0, 0);
}

TEST(cmDistortedInstanceNode, UnchangedEnvelopeReproducesTheMaster)
{
    DistortKit kit;
    cmDistortedInstanceNode* node = kit.Distort();
    const geBox2 box = node->GetBounds();
    // The master spans 0 to 10, and the envelope adds 2 on each side.
    EXPECT_DOUBLE_EQ(box.minX, -2.0);
    EXPECT_DOUBLE_EQ(box.maxX, 12.0);
    EXPECT_NEAR(At(node, 4.5, 4.5), 2.0f, 1e-4);
    // The heights add up: 1 coming in plus the master's 2 gives 3.
    EXPECT_NEAR(At(node, 8.0, 1.0, 1.0f), 3.0f, 1e-4);
    EXPECT_EQ(At(node, -1.5, -1.5, 1.0f), 1.0f);  // the margin has no heights
    node->SetVisible(false);
    EXPECT_EQ(node->GetCombinedHeightAt({4.5, 4.5}, 1.0f, nullptr, true, false, 0, 0), 1.0f);
}

TEST(cmDistortedInstanceNode, StretchedEnvelopeScalesTheHeights)
{
    DistortKit kit;
    cmDistortedInstanceNode* node = kit.Distort();
    // The side grows from 14 to 28, a factor of 2, so 4.5 maps to -2 + (4.5 + 2) * 2 = 11.
    vdEnvelopeDistorter twice(geBox2({-2, -2}, {26, 26}), 100);
    ASSERT_TRUE(node->SetEnvelope(&twice));
    // Master point (4.5, 4.5) lands at (11, 11) with twice the height.
    EXPECT_NEAR(At(node, 11.0, 11.0), 4.0f, 1e-3);
    EXPECT_DOUBLE_EQ(node->GetBounds().maxX, 26.0);
    EXPECT_FALSE(node->SetEnvelope(nullptr));
}

TEST(cmDistortedInstanceNode, AMasterCellWithoutHeightLeavesAHole)
{
    DistortKit kit(true);
    cmDistortedInstanceNode* node = kit.Distort();
    EXPECT_EQ(At(node, 4.5, 4.5, 1.0f), 1.0f);
    EXPECT_NEAR(At(node, 7.5, 7.5), 2.0f, 1e-4);
}

TEST(cmDistortedInstanceNode, TransformMovesTheEnvelopeAndRebuilds)
{
    DistortKit kit;
    cmDistortedInstanceNode* node = kit.Distort();
    node->Transform(geMatrix3::Translation({100, 0}), true);
    EXPECT_DOUBLE_EQ(node->GetBounds().minX, 98.0);
    EXPECT_NEAR(At(node, 104.5, 4.5), 2.0f, 1e-4);
    // The old place now lies outside the moved envelope.
    EXPECT_EQ(At(node, 4.5, 4.5, 1.0f), 1.0f);
}

TEST(cmDistortedInstanceNode, TreeWithGroupsAndADistortedInstanceRoundTrips)
{
    DistortKit kit;
    kit.Distort();
    auto* group = new cmGroupNode(L"g");
    kit.tree.AddNode(group, true);
    const GUID groupId = group->GetGuid();
    kit.tree.AddNode(new cmInstanceNode(kit.instance->GetMasterId(), nullptr, &kit.tree), true, &groupId);
    kit.tree.UpdateBounds();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        kit.tree.Serialize(ar);
        ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Data();
    cmModelTree back;
    {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        back.Serialize(ar);
    }
    // Three children: the instance, the distorted node and the group. The second instance sits
    // inside the group, so it is not counted here.
    ASSERT_EQ(back.GetRoot().GetChildCount(), 3);
    auto* distorted = dynamic_cast<cmDistortedInstanceNode*>(*std::next(back.GetRoot().GetChildren().begin()));
    ASSERT_NE(distorted, nullptr);
    EXPECT_EQ(distorted->GetParent(), &back.GetRoot());
    EXPECT_NEAR(At(distorted, 4.5, 4.5), 2.0f, 1e-4);
    EXPECT_TRUE(back.CheckMasterUseCounts());
    CMemFile again;
    {
        CArchive ar(&again, CArchive::store);
        back.Serialize(ar);
        ar.Close();
    }
    EXPECT_EQ(again.Data(), bytes);
}

}  // namespace
