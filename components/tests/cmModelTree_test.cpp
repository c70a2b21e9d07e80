/*
 * Exercises the component tree from building it to drawing and saving it: nodes combine heights,
 * instances refer to shared master models by GUID, the tree counts those uses, and monitors hear
 * of changes. Most tests start from a kit holding one flat master and place translated instances
 * of it, so expected heights are simple sums. Nodes are made with plain new and belong to the tree
 * or group that takes them. Bounds are refreshed after building and before a point search or a
 * render. The storage tests write a tree to memory, read it into a fresh one and compare the
 * bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/b3dColourSetterMap.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// A flat model of 10 x 10 unit cells at the origin, every cell at height h.
cmModelNode* Flat(float h, int mode = cmCombineAdd)
{
    // The caller receives an owning raw pointer and has to hand it to a tree or a group.
    auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
    mesh->Fill(h);
    auto* node = new cmModelNode(std::move(mesh), mode, L"");
    node->UpdateBounds();
    return node;
}

// A tree with one master of height h; instances of it placed by translation.
struct TreeKit {
    cmModelTree tree;
    GUID master{};

    explicit TreeKit(float h = 2.0f)
    {
        cmModelNode* m = Flat(h);
        // The GUID is read before the node is handed over; from then on instances name the master
        // by this value and not by pointer.
        master = m->GetGuid();
        tree.AddMasterModel(m);
    }
    // Puts an instance of the 10 x 10 master at x = dx. Its own height is the master's height plus
    // base, so with the default master a base of 3 gives a surface at 5.
    cmInstanceNode* Place(double dx, int mode, float base = 0.0f)
    {
        auto* i = new cmInstanceNode(master, nullptr, &tree);
        i->SetTransform(geMatrix3::Translation({dx, 0}), false);
        i->SetCombineMode(mode);
        // The qualified name selects the version in the properties base class, bypassing an
        // override or a hiding overload in the derived classes.
        i->cmObjectNodeProperties::SetBaseHeight(base);
        i->UpdateBounds();
        EXPECT_TRUE(tree.AddNode(i, true));
        return i;
    }
    int Uses() const
    {
        // A missing entry gives -1, so that a master that is gone can be told from one that is
        // kept with a count of 0.
        bmmObjectNode* e = tree.FindMasterEntry(master);
        return e ? e->m_useCount : -1;
    }
};

struct CountingMonitor : cmModelTreeMonitor {
    int added = 0, removed = 0, selected = 0, deselected = 0, resets = 0, changed = 0;
    void OnNodeAdded(cmObjectNode*) override { ++added; }
    void OnNodeRemoved(cmObjectNode*) override { ++removed; }
    void OnNodeSelected(cmObjectNode*) override { ++selected; }
    void OnNodeDeselected(cmObjectNode*) override { ++deselected; }
    void OnTreeReset() override { ++resets; }
    void OnNodeChanged(cmObjectNode*) override { ++changed; }
};

TEST(cmGroupNode, CombinesItsChildrenFirstThenPlacesTheResult)
{
    cmGroupNode group;
    group.AddChild(Flat(1), true);
    group.AddChild(Flat(2), true);
    group.UpdateBounds();
    // An incoming height of N means there is nothing below the group, so the result is the
    // children's own sum, 1 + 2.
    EXPECT_FLOAT_EQ(group.GetCombinedHeightAt({5, 5}, N, nullptr, false, false, 0, 0), 3.0f);
    group.SetHeightScale(2.0f);
    group.cmObjectNodeProperties::SetBaseHeight(0.5f);
    // The children make 3 first, then scale and base give 3 * 2 + 0.5 = 6.5, and adding the
    // incoming 1 gives 7.5. Feeding the incoming height through the children would give (1 + 3) *
    // 2 + 0.5 = 8.5 instead.
    EXPECT_FLOAT_EQ(group.GetCombinedHeightAt({5, 5}, 1.0f, nullptr, false, false, 0, 0), 7.5f);

    cmGroupNode empty;
    uint32_t colour = 0x123456;
    EXPECT_EQ(empty.GetHeightAt({5, 5}, 4.0f, &colour, false, false, 0, 0), 4.0f);
    EXPECT_EQ(colour, 0x123456u);
}

TEST(cmGroupNode, ColourModeTextureNeedsEveryChildTextured)
{
    cmGroupNode group;
    group.AddChild(Flat(1), true);
    // A refused mode leaves the previous one in place.
    EXPECT_FALSE(group.SetColourMode(cmColourTexture));
    EXPECT_EQ(group.GetColourMode(), cmColourIncoming);
    EXPECT_TRUE(group.SetColourMode(cmColourChildren));
}

TEST(cmModelTree, InsertAfterAnUnknownSiblingAppendsQuietly)
{
    TreeKit kit;
    CountingMonitor monitor;
    kit.tree.AttachMonitor(&monitor);
    cmInstanceNode* first = kit.Place(0, cmCombineAdd);
    EXPECT_EQ(monitor.added, 1);
    GUID unknown;
    utCreateUuid(unknown);
    auto* late = new cmInstanceNode(kit.master, nullptr, &kit.tree);
    // False does not mean that the node was turned away. It has been appended and now belongs to
    // the tree, so the caller must not delete it; what is left out is the monitors' notice.
    EXPECT_FALSE(kit.tree.InsertNodeAfter(late, unknown));
    EXPECT_EQ(monitor.added, 1);
    ASSERT_EQ(kit.tree.GetRoot().GetChildCount(), 2);
    EXPECT_EQ(kit.tree.GetRoot().GetChildren().back(), late);  // owned by the tree now
    auto* head = new cmInstanceNode(kit.master, nullptr, &kit.tree);
    GUID nil;
    utCreateNilUuid(nil);
    // A nil GUID asks for the front of the list.
    EXPECT_TRUE(kit.tree.InsertNodeAfter(head, nil));
    EXPECT_EQ(kit.tree.GetRoot().GetChildren().front(), head);
    EXPECT_TRUE(kit.tree.InsertNodeAfter(new cmInstanceNode(kit.master, nullptr, &kit.tree), first->GetGuid()));
    // Counts the first instance, the head and the last insertion; the node appended after the
    // unknown sibling is not among them.
    EXPECT_EQ(monitor.added, 3);
    EXPECT_FALSE(kit.tree.InsertNodeAfter(first, nil));  // already placed
}

TEST(cmModelTree, SelectionStaysWithinOneGroup)
{
    TreeKit kit;
    cmInstanceNode* outside = kit.Place(0, cmCombineAdd);
    auto* group = new cmGroupNode(L"g");
    ASSERT_TRUE(kit.tree.AddNode(group, true));
    auto* inside = new cmInstanceNode(kit.master, nullptr, &kit.tree);
    const GUID groupId = group->GetGuid();
    // The third argument names the group that receives the node; without it the node goes to the
    // root.
    ASSERT_TRUE(kit.tree.AddNode(inside, true, &groupId));
    CountingMonitor monitor;
    kit.tree.AttachMonitor(&monitor);

    outside->SetSelected(true);
    // The two nodes have different parents, so selecting the second one drops the first from the
    // selection: two selections and one deselection reach the monitor.
    inside->SetSelected(true);
    EXPECT_FALSE(outside->IsSelected());
    EXPECT_TRUE(inside->IsSelected());
    EXPECT_EQ(monitor.selected, 2);
    EXPECT_EQ(monitor.deselected, 1);
    std::vector<cmObjectNode*> chosen;
    kit.tree.GetSelectedNodes(chosen, true);
    EXPECT_EQ(chosen, std::vector<cmObjectNode*>{inside});
    inside->SetCombineMode(cmCombineSubtract);
    EXPECT_EQ(monitor.changed, 1);
}

TEST(cmModelTree, FindNodeAtPointGivesTheComponentOnTop)
{
    {
        TreeKit kit;
        cmInstanceNode* high = kit.Place(0, cmCombineMergeHigh, 3.0f);
        kit.Place(5, cmCombineMergeHigh, 0.0f);
        kit.tree.UpdateBounds();
        // Both instances cover (7, 5). In merge-high mode the surface at 2 + 3 = 5 beats the one
        // at 2, so the earlier node is on top in spite of its place in the order.
        EXPECT_EQ(kit.tree.FindNodeAtPoint({7, 5}), high);
        EXPECT_EQ(kit.tree.FindNodeAtPoint({50, 5}), nullptr);
        // A default-constructed point finds nothing.
        EXPECT_EQ(kit.tree.FindNodeAtPoint(gePoint2()), nullptr);
    }
    {
        TreeKit kit;
        kit.Place(0, cmCombineAdd, 3.0f);
        cmInstanceNode* later = kit.Place(5, cmCombineAdd, 0.0f);
        kit.tree.UpdateBounds();
        // Add mode changes the height with both nodes, 5 and then 5 + 2 = 7, so the last one to
        // contribute is the answer although its own surface is lower.
        EXPECT_EQ(kit.tree.FindNodeAtPoint({7, 5}), later);
    }
}

TEST(cmModelTree, RenderWritesHeightsAndTheComponentMap)
{
    TreeKit kit;
    cmInstanceNode* hidden = kit.Place(0, cmCombineAdd);
    hidden->SetVisible(false);
    kit.Place(5, cmCombineAdd);
    kit.tree.UpdateBounds();
    cmMeshModel grid(20, 1, 20.0f, 1.0f);
    // The grid's own height of 1 is what the components are added to. At column 7 the visible
    // instance gives 1 + 2 = 3; had the hidden one taken part, it would be 5.
    grid.Fill(1.0f);
    b3dColourSetterMap map(20, 1);
    // The map is cleared first so that cells no component touches read as None.
    map.Clear();
    ASSERT_TRUE(kit.tree.RenderInto(&grid, nullptr, &map, false, nullptr));
    EXPECT_FLOAT_EQ(grid.Height(2, 0), 1.0f);   // only the hidden one lies here
    EXPECT_NEAR(grid.Height(7, 0), 3.0f, 1e-4);  // the placement scale is measured along 0.7071
    EXPECT_EQ(map.Get(2, 0), b3dColourSetterMap::None);
    EXPECT_EQ(map.Get(7, 0), 1);  // the hidden first child still counts as position 0

    cmMeshModel far(4, 4, 4.0f, 4.0f);
    far.SetOrigin(100, 100, 0);
    far.Fill(0.0f);
    // The grid spans 100 to 104 on both axes, far from the components, and the render reports
    // false. With the root hidden the same call reports true, so the result cannot be read as
    // "something was drawn".
    EXPECT_FALSE(kit.tree.RenderInto(&far, nullptr, nullptr, false, nullptr));
    kit.tree.GetRoot().cmObjectNodeProperties::SetVisible(false);
    EXPECT_TRUE(kit.tree.RenderInto(&far, nullptr, nullptr, false, nullptr));
}

TEST(cmModelTree, MastersLiveWhileInstancesUseThem)
{
    TreeKit kit;
    cmInstanceNode* a = kit.Place(0, cmCombineAdd);
    cmInstanceNode* b = kit.Place(5, cmCombineAdd);
    EXPECT_EQ(kit.Uses(), 2);
    EXPECT_TRUE(kit.tree.CheckMasterUseCounts());
    // RemoveNode passes the node back to the caller, who then owns it. When the last instance has
    // gone, the master goes too.
    delete kit.tree.RemoveNode(a->GetGuid());
    EXPECT_EQ(kit.Uses(), 1);
    delete kit.tree.RemoveNode(b->GetGuid());
    EXPECT_EQ(kit.tree.FindMaster(kit.master), nullptr);

    TreeKit keep;
    cmInstanceNode* c = keep.Place(0, cmCombineAdd);
    // The false argument keeps the entry in the tree even though its count drops to 0. The
    // instance is still linked, so the count is now wrong on purpose for the check below.
    EXPECT_TRUE(keep.tree.ReleaseMasterUse(keep.master, false));
    EXPECT_EQ(keep.Uses(), 0);
    EXPECT_NE(keep.tree.FindMaster(keep.master), nullptr);
    // False reports that a mismatch was found; the same call recounts the uses and sets the entry
    // back to 1.
    EXPECT_FALSE(keep.tree.CheckMasterUseCounts());  // the count is put right
    EXPECT_EQ(keep.Uses(), 1);
    // The instance stays in the tree but gives up its master, so the purge can remove a master
    // that nothing refers to.
    c->Unlink();
    EXPECT_TRUE(keep.tree.ReleaseMasterUse(keep.master, false));
    EXPECT_TRUE(keep.tree.PurgeUnusedMasters());
    EXPECT_EQ(keep.tree.FindMaster(keep.master), nullptr);
}

TEST(cmModelTree, MonitorsJoinTheProcessListAndFollowTheDocument)
{
    cmModelTree tree;
    CountingMonitor monitor;
    // The monitor was not passed to this call. It is found through the process-wide list and gets
    // one reset notice on being attached.
    AttachMonitorsToTree(&tree);
    EXPECT_EQ(monitor.GetTree(), &tree);
    EXPECT_EQ(monitor.resets, 1);
    DetachAllMonitors();
    EXPECT_EQ(monitor.GetTree(), nullptr);
    {
        cmModelTree other;
        // The inner tree dies before the monitor, which would otherwise keep a pointer to a
        // destroyed tree.
        monitor.AttachToTree(&other);
    }
    EXPECT_EQ(monitor.GetTree(), nullptr);  // the tree detached it when it went
}

std::vector<uint8_t> Store(cmModelTree& tree)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    tree.Serialize(ar);
    // Closing the archive pushes its buffered bytes into the file, so this has to come before the
    // data is read.
    ar.Close();
    return file.Data();
}

void Load(cmModelTree& tree, std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    tree.Serialize(ar);
}

TEST(cmModelTree, ArchiveRoundTripIsByteIdentical)
{
    TreeKit kit;
    kit.Place(0, cmCombineAdd);
    auto* group = new cmGroupNode(L"g");
    ASSERT_TRUE(kit.tree.AddNode(group, true));
    const GUID groupId = group->GetGuid();
    ASSERT_TRUE(kit.tree.AddNode(new cmInstanceNode(kit.master, nullptr, &kit.tree), true, &groupId));
    kit.Place(3, cmCombineMergeHigh);
    kit.tree.UpdateBounds();
    const std::vector<uint8_t> bytes = Store(kit.tree);

    cmModelTree back;
    Load(back, bytes);
    // The root holds the first instance, the group and the last instance; the fourth node lives
    // inside the group.
    ASSERT_EQ(back.GetRoot().GetChildCount(), 3);
    for (cmObjectNode* child : back.GetRoot().GetChildren())
        EXPECT_EQ(child->GetParent(), &back.GetRoot());
    cmGroupNode* readGroup = back.FindNode(groupId)->AsGroup();
    ASSERT_NE(readGroup, nullptr);
    EXPECT_EQ(readGroup->GetChildren().front()->GetParent(), readGroup);
    // The use counts agree with the instances after loading, with no correction needed.
    EXPECT_TRUE(back.CheckMasterUseCounts());
    EXPECT_EQ(Store(back), bytes);

    // A version-1 tree ends after its root.
    std::vector<uint8_t> v1 = bytes;
    // The stream begins with the tree's version. With it set to 1 the reader stops after the root
    // and leaves the rest of the bytes unread, so the nodes are there but the master list is
    // empty.
    v1[0] = 1;
    cmModelTree old;
    Load(old, v1);
    EXPECT_EQ(old.GetRoot().GetChildCount(), 3);
    EXPECT_TRUE(old.GetMasters().empty());
}

TEST(cmModelTree, ANodeHeldByTwoGroupsIsRefused)
{
    TreeKit kit;
    auto* g1 = new cmGroupNode(L"g1");
    auto* g2 = new cmGroupNode(L"g2");
    kit.tree.AddNode(g1, true);
    kit.tree.AddNode(g2, true);
    cmModelNode* shared = Flat(1);
    g1->AddChild(shared, true);
    // Clearing the parent makes the node look unplaced, so the second group takes it while the
    // first still lists it.
    shared->SetParent(nullptr);
    g2->AddChild(shared, true);
    const std::vector<uint8_t> bytes = Store(kit.tree);
    // The bytes are already stored by now. Detaching lets go of the child without deleting it,
    // which leaves the second group as its one owner.
    g1->DetachAllChildren();  // the tree must delete it once

    cmModelTree back;
    // Loading such a tree would give one node two owners, each of which would delete it, so the
    // read throws.
    EXPECT_THROW(Load(back, bytes), CArchiveException);
}

}  // namespace

// A master whose model has not come yet (a placeholder) is saved with an empty height field and
// comes back as a placeholder, so a job holding one can be saved and opened again.
TEST(cmModelTree, APlaceholderMasterSavesAndReadsBack)
{
    cmModelTree tree;
    auto* placeholder = new cmModelNode();
    const GUID master = placeholder->GetGuid();
    tree.AddMasterModel(placeholder);
    ASSERT_TRUE(tree.AddNode(new cmInstanceNode(master, nullptr, &tree), true));
    const std::vector<uint8_t> bytes = Store(tree);

    cmModelTree back;
    Load(back, bytes);
    ASSERT_EQ(back.GetMasters().size(), 1u);
    auto* read = dynamic_cast<cmModelNode*>(back.GetMasters().front()->m_master);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGuid(), master);
    // The empty height field that was stored has to come back as no mesh at all; that is how the
    // node is still known as a placeholder.
    EXPECT_EQ(read->GetMesh(), nullptr);
    EXPECT_TRUE(read->IsPlaceholder());
    EXPECT_TRUE(back.CheckMasterUseCounts());
    EXPECT_EQ(Store(back), bytes);
}

// The 2D preview's picture: the component's extent in the box, the heights as grey levels rising
// with the height, cells without height transparent.
TEST(cmObjectNode, PreviewPictureShadesTheHeightsOverTheExtent)
{
    auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
    mesh->Fill(0.0f);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            mesh->m_heights[i * 10 + j] = static_cast<float>(j);
    // Column 0 of the last row loses its height, so one corner of the ramp is transparent in the
    // picture.
    mesh->m_heights[9 * 10 + 0] = N;
    cmModelTree tree;
    auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"ramp");
    master->UpdateBounds();
    tree.AddMasterModel(master);
    auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, &tree);
    instance->SetTransform(geMatrix3::Translation({100, 50}), false);
    ASSERT_TRUE(tree.AddNode(instance, true));
    instance->UpdateBounds();

    geBox2 box;
    // The first argument is the approximate number of pixels for the whole picture, not its width:
    // 400 over a 10 x 10 extent is about 20 x 20, or half a unit per pixel.
    std::unique_ptr<utImage> picture = instance->MakePreviewImage(400, box, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetBpp(), 8);
    EXPECT_NEAR(picture->GetWidth() * picture->GetHeight(), 400, 60);
    EXPECT_NEAR(box.minX, 100, 1.01);
    EXPECT_NEAR(box.maxX, 110, 1.01);
    EXPECT_NEAR(box.minY, 50, 1.01);
    // Palette entry 0 is kept for cells without height, so a grey level must not use it.
    EXPECT_EQ(picture->GetTransparentIndex(), 0);
    EXPECT_EQ(picture->GetPaletteColour(0), 0x00FF00u);
    const int mid = picture->GetHeight() / 2;
    // Compares pixels near the left and right edges in the middle row, where the ramp runs from
    // low to high columns.
    EXPECT_LT(picture->GetPixelIndex(1, mid), picture->GetPixelIndex(picture->GetWidth() - 2, mid));
    EXPECT_FALSE(picture->IsTransparent(picture->GetWidth() / 2, mid));
    // Grid row 9 shows up in the last pixel row, so picture rows run in the same direction as y.
    EXPECT_TRUE(picture->IsTransparent(0, picture->GetHeight() - 1));  // the cell without height

    // A component without extent gives no picture.
    instance->SetTransform(geMatrix3::Scaling({0.00001, 1.0}), false);
    instance->UpdateBounds();
    EXPECT_FALSE(instance->MakePreviewImage(400, box, 0));
}
