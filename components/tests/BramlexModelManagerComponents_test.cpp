/*
 * Checks the operations that make, group, ungroup and insert components, and how they keep the top
 * level of the tree and the master models in order. The host plays three roles only, the job's
 * data, the previews and the selection with undo, and the fixture passes them to the manager as a
 * set of pointers from which a test can leave one out. Blocks come from small flat meshes and
 * clipart from a file image in memory, so a test can predict positions, names and use counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmClipartData.h"
#include "components/cmClipartFile.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "components/tests/cmClipartTestFile.h"
#include "geometry/geBox3.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"
#include "util/utProgressBar.h"

using namespace cmClipartTest;

namespace {
// A 40 x 20 job of unit cells without a drawing, views or simulation: nothing is recorded,
// pictures always "made". It plays only the roles the component operations need.
class JobHost : public cmJobData, public cmDrawingPreviews, public cmSelectionUndo {
public:
    void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel*) override
    {
        box.Reset();
        box.AddPoint(gePoint3(0, 0, 0));
        box.AddPoint(gePoint3(40, 20, 10));
        columns = 40;
        rows = 20;
    }
    double GetMaterialThickness() const override { return 10.0; }
    bool IsZZeroOnMaterialSurface() const override { return true; }
    bool IsWorkingPreviewOn() const override { return false; }
    cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage>, double, double, double, double,
                                           const std::wstring&) override
    {
        return nullptr;
    }
    bool CreateComponentPreview(cmObjectNode* node, const GUID&) override
    {
        ++previews;
        // Counts the request first and then refuses a null node, so the counter tells how often a
        // preview was asked for and not how often one was made.
        return node != nullptr;
    }
    int previews = 0;
};

class ManagerOperations : public ::testing::Test {
protected:
    // The body runs after all members are built, so the host already exists when its address goes
    // into the roles.
    ManagerOperations() { manager.SetRoles(Roles()); }
    cmModelManagerRoles Roles()
    {
        cmModelManagerRoles roles;
        roles.job = &host;
        roles.previews = &host;
        roles.selection = &host;
        return roles;
    }
    // Detaches the manager before any member is destroyed, so that its own clean-up runs without a
    // host.
    ~ManagerOperations() override { manager.SetHost(nullptr); }
    cmInstanceNode* Block(const std::wstring& name, float x, float h)
    {
        cmMeshModel mesh(4, 4, 4.0f, 4.0f);
        mesh.Fill(h);
        // The mesh is a local that ends with this call. The block starts at x, is 4 wide and
        // stands on y = 2, so blocks at 0, 5 and 10 do not touch.
        mesh.SetOrigin(x, 2.0f, 0.0f);
        return manager.CreateComponentFromModel(&mesh, cmCombineAdd, true, name, false, nullptr, false, false);
    }
    std::unique_ptr<cmClipartData> Clip(const TwoPartFile& file)
    {
        tfMemoryStream stream(file.File());
        cmClipartFile clip;
        EXPECT_TRUE(clip.Read(&stream));
        // Each call reads the file afresh, so two calls give separate clipart objects that carry
        // the same master GUID. The insertion test depends on that.
        return clip.BuildClipartData();
    }
    utScopedStrings strings{{{558, L"Group"}, {786, L" Group"}, {800, L" Merged"}, {793, L"Hidden"}}};
    utScopedMessageResponder boxes;
    JobHost host;
    BramlexModelManager manager;
};
}  // namespace

TEST_F(ManagerOperations, WithoutAHostNothingIsMade)
{
    cmMeshModel mesh(4, 4, 4.0f, 4.0f);
    mesh.Fill(1.0f);
    // No job side at all, then one without the selection and undo that making a component records.
    cmModelManagerRoles noSelection = Roles();
    noSelection.selection = nullptr;
    // Both sets have to be refused before anything is stored, which the empty master list shows: a
    // master without a component would be left over otherwise.
    for (const cmModelManagerRoles& roles : {cmModelManagerRoles{}, noSelection}) {
        manager.SetRoles(roles);
        EXPECT_EQ(manager.CreateComponentFromModel(&mesh, cmCombineAdd, true, L"X", false, nullptr, true, true),
                  nullptr);
        EXPECT_TRUE(manager.GetMasters().empty());
    }
    manager.SetHost(nullptr);
    EXPECT_EQ(manager.CreateGroup({}, nullptr, true, 786), nullptr);
}

TEST_F(ManagerOperations, SortingKeepsTreeOrderAndDropsWhatIsNotOnTheTopLevel)
{
    cmInstanceNode* a = Block(L"A", 0, 1);
    cmInstanceNode* b = Block(L"B", 5, 1);
    cmInstanceNode* c = Block(L"C", 10, 1);
    // Given as C, A and returned as A, C. The list is sorted in place, and the answer is true
    // because both ids were found on the top level.
    std::vector<GUID> ids{c->GetGuid(), a->GetGuid()};
    EXPECT_TRUE(manager.SortByTreeOrder(ids));
    EXPECT_EQ(ids, (std::vector<GUID>{a->GetGuid(), c->GetGuid()}));

    cmGroupNode* group = manager.CreateGroup({b->GetGuid(), c->GetGuid()}, nullptr, false, 786);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(manager.GetRoot().GetChildren().back(), group);  // no position asked: the tail
    // B now lies inside the group and the new GUID belongs to no node. Both are removed from the
    // list, A stays, and the answer is false because something was dropped.
    ids = {b->GetGuid(), a->GetGuid(), NewGuid()};
    EXPECT_FALSE(manager.SortByTreeOrder(ids));
    EXPECT_EQ(ids, std::vector<GUID>{a->GetGuid()});

    // A nil position puts the group at the head.
    const GUID none{};
    cmGroupNode* head = manager.CreateGroup({group->GetGuid()}, &none, false, 786);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(manager.GetRoot().GetChildren().front(), head);
    EXPECT_EQ(head->GetName(), L"B Group");
}

TEST_F(ManagerOperations, UngroupingAGroupPutsItsTransformOnTheChildrenAtTheTail)
{
    cmInstanceNode* a = Block(L"A", 0, 1);
    cmInstanceNode* b = Block(L"B", 5, 2);
    // C stays outside the group. After the ungrouping the order is C, A, B, so B at the back shows
    // that the children went to the tail in their own order.
    Block(L"C", 20, 3);
    cmGroupNode* group = manager.CreateGroup({a->GetGuid(), b->GetGuid()}, nullptr, true, 786);
    ASSERT_NE(group, nullptr);
    group->Transform(geMatrix3::Translation({10, 0}), true);
    const GUID groupId = group->GetGuid();
    EXPECT_FALSE(manager.UngroupGroup(a->GetGuid()));  // not a group
    ASSERT_TRUE(manager.UngroupGroup(groupId));
    EXPECT_EQ(manager.FindNode(groupId), nullptr);
    ASSERT_EQ(manager.GetRoot().GetChildCount(), 3);
    EXPECT_EQ(manager.GetRoot().GetChildren().back(), b);
    geBox2 box;
    geMatrix3 matrix;
    ASSERT_TRUE(a->GetRealWorldBounds(box, matrix));
    // A started at x = 0 and the group was moved by 10, so its left edge is at 0 + 10 = 10.
    // Without the group's transform it would have jumped back to 0.
    EXPECT_NEAR(box.minX, 10, 1e-9);
}

TEST_F(ManagerOperations, InsertingClipartReusesTheTreesMasterAndClearAllEmptiesEverything)
{
    const TwoPartFile file;
    auto first = Clip(file);
    auto second = Clip(file);
    ASSERT_TRUE(first && second);
    cmObjectNode* one = manager.InsertClipart(first.get(), L"One", cmCombineMergeHigh, true, L"", nullptr, true);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetName(), L"One");
    EXPECT_EQ(one->GetCombineMode(), cmCombineMergeHigh);
    EXPECT_EQ(host.previews, 1);
    cmObjectNode* two = manager.InsertClipart(second.get(), L"", cmCombineAdd, false, L"Second", nullptr, false);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetName(), L"Second");
    EXPECT_EQ(manager.GetRoot().GetChildren().front(), two);  // at the head
    // The second clip brings its own copy of a master that the tree already has by GUID. The
    // tree's one is used again, so there is one master, and two equal inserts give 2 + 2 = 4 uses.
    ASSERT_EQ(manager.GetMasters().size(), 1u);
    EXPECT_EQ(manager.FindMasterEntry(file.master)->m_useCount, 4);
    EXPECT_TRUE(manager.CheckMasterUseCounts());
    EXPECT_TRUE(manager.RebuildDistortions(one));

    // Nothing to insert: none, and no master is left behind.
    cmClipartData empty;
    EXPECT_EQ(manager.InsertClipart(&empty, L"", cmCombineAdd, true, L"", nullptr, false), nullptr);

    manager.ClearAll();
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_TRUE(manager.GetMasters().empty());
}
