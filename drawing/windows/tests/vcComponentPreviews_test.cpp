/*
 * Ties a drawing picture to the component node it shows and tests that the tie holds: moving,
 * selecting or deleting the picture acts on the node, and a pasted picture gets a node of its own.
 * The document reaches the model tree through a manager link, and the tests read that tree and the
 * link's rebuild count to see what arrived there. Destroying a preview removes its node, so a
 * preview on the stack that still names one gives up its component id before the test ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmDrawingPreviews.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcActiveComponentPreview.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentObjects.h"
#include "components/vcModelManagerLink.h"
#include "drawing/vcRecordingCanvas.h"
#include "drawing/vcSelectionList.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

// A model manager that counts composite rebuilds.
struct CountingManager : vcModelManagerLink {
    cmModelTree tree;
    int rebuilds = 0;
    // Borrowed, not owned: a test that points this at a local picture resets it before that
    // picture goes out of scope.
    cmPreviewPicture* active = nullptr;
    cmModelTree* GetModelTree() override { return &tree; }
    // Both flags are ignored, so rebuilds counts calls whatever kind of update was asked for.
    bool UpdateCompositeModel(bool, bool) override
    {
        ++rebuilds;
        return true;
    }
    cmPreviewPicture* GetActiveComponentBitmap() override { return active; }
};

// The picture the document makes for the active component: a bitmap object of the drawing.
struct ActivePicture : vcCadBitmap, cmPreviewPicture {
    using vcCadBitmap::vcCadBitmap;
    // The base is named because an unqualified call would come back to this override and never
    // end.
    int GetPixelWidth() const override { return vcCadBitmap::GetPixelWidth(); }
    int GetPixelHeight() const override { return vcCadBitmap::GetPixelHeight(); }
    bool ReplacePixels(std::unique_ptr<utImage>) override { return false; }
};

// A component of 10 x 10 units at height 1..5 placed at (dx, 0).
cmInstanceNode* AddComponent(cmModelTree& tree, double dx)
{
    auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
    mesh->Fill(1.0f);
    mesh->m_heights[55] = 5.0f;
    // The master goes into the tree before the instance is built, since the instance is given only
    // the master's GUID and the tree to find it by.
    auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"m");
    master->UpdateBounds();
    tree.AddMasterModel(master);
    auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, &tree);
    instance->SetTransform(geMatrix3::Translation({dx, 0}), false);
    EXPECT_TRUE(tree.AddNode(instance, true));
    instance->UpdateBounds();
    return instance;
}

// The manager is declared after the document and so is destroyed before it. TearDown therefore
// unhooks the link first, or the document's destructor would be left with a pointer to a dead
// manager.
class ComponentPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { doc.SetModelManagerLink(&manager); }
    void TearDown() override { doc.SetModelManagerLink(nullptr); }

    BramlexCadDoc doc;
    CountingManager manager;
};

}  // namespace

TEST_F(ComponentPreviewTest, MovingThePreviewMovesItsComponentAndRendersAgain)
{
    cmInstanceNode* node = AddComponent(manager.tree, 0);
    vcCadModelPreview preview(node);
    ASSERT_TRUE(preview.GetImage());
    EXPECT_EQ(preview.GetComponentNode(), node);
    EXPECT_EQ(preview.GetFlags() & vcFlagDrawAlways, 0u);
    const geBox2 before = preview.GetBounds();
    // One mesh cell is 10 / 10 = 1 unit wide, so the picture's edge may lie about a cell away from
    // the component's own edge at 0.
    EXPECT_NEAR(before.minX, 0, 1.01);

    // A non-zero state serves as a marker: it is back at 0 after the move because the picture was
    // rendered afresh, not shifted.
    preview.SetPaletteState(1);
    preview.Transform(geMatrix3::Translation({10, 0}));
    EXPECT_NEAR(node->GetTransform()[0].z, 10, 1e-9);
    EXPECT_EQ(manager.rebuilds, 1);
    EXPECT_EQ(preview.GetPaletteState(), 0);  // the picture is new
    const geBox2 after = preview.GetBounds();
    // Both edges must travel the same 10 units, which tells a move from a stretch.
    EXPECT_NEAR(after.minX - before.minX, 10, 1e-6);
    EXPECT_NEAR(after.maxX - before.maxX, 10, 1e-6);

    // Selecting the preview selects the node.
    preview.SetSelected(true);
    EXPECT_TRUE(node->IsSelected());
    preview.SetSelected(false);
    EXPECT_FALSE(node->IsSelected());

    // Unlike a plain bitmap it may be turned and stretched.
    EXPECT_TRUE(preview.SupportsOperation(vcOpRotate));
    EXPECT_TRUE(preview.SupportsOperation(vcOpStretch));
    EXPECT_TRUE(IsComponentObject(&preview));
    preview.ClearComponentId();  // the tree goes with the test
}

TEST_F(ComponentPreviewTest, DeletingThePreviewDeletesItsComponent)
{
    cmInstanceNode* kept = AddComponent(manager.tree, 0);
    // The id is copied while the node still exists; after the delete, kept points to freed memory
    // and only the GUID can be looked up.
    const GUID keptId = kept->GetGuid();
    auto* preview = new vcCadModelPreview(kept);
    delete preview;
    EXPECT_FALSE(manager.tree.FindNode(keptId));
    EXPECT_EQ(manager.rebuilds, 1);

    // While the document itself is destroyed the node goes without a rebuild.
    CountingManager outliving;
    // The id and the link are declared outside the inner scope so that both outlive the document.
    // Its link stays set on purpose, because the destructor has to reach the tree through it to
    // remove the node.
    GUID id{};
    {
        BramlexCadDoc closing;
        closing.SetModelManagerLink(&outliving);
        cmInstanceNode* node = AddComponent(outliving.tree, 0);
        id = node->GetGuid();
        closing.GetLayers().GetActiveLayer()->AddObject(new vcCadModelPreview(node), false);
    }
    EXPECT_FALSE(outliving.tree.FindNode(id));
    EXPECT_EQ(outliving.rebuilds, 0);
}

TEST_F(ComponentPreviewTest, APastedCopyShowsAComponentOfItsOwn)
{
    cmInstanceNode* node = AddComponent(manager.tree, 0);
    auto* preview = new vcCadModelPreview(node);
    // The node is pointed at the original by hand, so the later check can show that pasting did
    // not redirect it to the copy.
    node->SetPreviewObjectId(preview->GetGuid());
    doc.GetLayers().GetActiveLayer()->AddObject(preview, false);
    doc.GetSelectionList().AddTail(preview);
    vcCadView view;
    view.SetDocument(&doc);
    doc.SetView(&view);
    std::vector<uint8_t> block;
    ASSERT_TRUE(doc.CopySelectionToBlock(block));
    ASSERT_TRUE(doc.PasteBlock(block, true, false));

    // Pasting leaves the copy as the sole selected object, which is how the test gets hold of it.
    ASSERT_EQ(doc.GetSelectionList().GetCount(), 1);
    auto* copy = dynamic_cast<vcCadModelPreview*>(doc.GetSelectionList().GetHead());
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, preview);
    EXPECT_NE(copy->GetGuid(), preview->GetGuid());
    // The original keeps its component, which still points at it; the copy has its own.
    EXPECT_EQ(preview->GetComponentNode(), node);
    EXPECT_EQ(node->GetPreviewObjectId(), preview->GetGuid());
    cmObjectNode* own = copy->GetComponentNode();
    ASSERT_TRUE(own);
    EXPECT_NE(own, node);
    EXPECT_EQ(own->GetPreviewObjectId(), copy->GetGuid());
    EXPECT_EQ(manager.tree.GetRoot().GetChildCount(), 2);
    // The order matters: the selection lets go of the previews before the layers delete them, and
    // the document drops the view before that local is destroyed.
    doc.GetSelectionList().Clear();
    doc.GetLayers().DeleteAllLayers();
    doc.SetView(nullptr);
}

TEST_F(ComponentPreviewTest, StoredPreviewsTakeGreenAsTransparentAndRefuseNewerVersions)
{
    cmInstanceNode* node = AddComponent(manager.tree, 0);
    vcCadModelPreview preview(node);
    // Index 3 and this colour differ from what reading yields, 0 and pure green, so the checks
    // prove that the stored values are not simply carried over.
    preview.GetImage()->SetTransparentIndex(3);
    preview.GetImage()->SetTransparentColour(0x123456);
    const Bytes stored = Store([&](CArchive& ar) { preview.Serialize(ar); });
    vcCadModelPreview back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_TRUE(back.GetImage());
    EXPECT_EQ(back.GetImage()->GetTransparentIndex(), 0);
    EXPECT_EQ(back.GetImage()->GetTransparentColour(), 0x00FF00u);
    EXPECT_EQ(back.GetComponentId(), node->GetGuid());
    // Two previews now name the same node, and both must forget it, or their destructors would go
    // after a node that the tree still holds.
    back.ClearComponentId();

    Bytes newer = stored;
    ASSERT_GT(newer.size(), 20u);
    // The version byte is found by counting back from the end, so storing more data after it means
    // changing this offset. The size check keeps the index inside the buffer.
    newer.end()[-20] = 2;
    vcCadModelPreview refused;
    EXPECT_THROW(Load(newer, [&](CArchive& ar) { refused.Serialize(ar); }), PersistError);
    preview.ClearComponentId();
}

TEST_F(ComponentPreviewTest, ActiveComponentMarkersCountThemselvesAndRefuseEveryOperation)
{
    // The count is shared by the whole process, so the checks are relative to its value on entry.
    const int before = vcActiveComponentPreview::GetLiveCount();
    auto* first = new vcActiveComponentPreview;
    {
        vcActiveComponentPreview second;
        EXPECT_EQ(vcActiveComponentPreview::GetLiveCount(), before + 2);
        EXPECT_FALSE(second.SupportsOperation(vcOpMove));
    }
    EXPECT_EQ(vcActiveComponentPreview::GetLiveCount(), before + 1);
    EXPECT_TRUE(IsActiveComponentPreview(first));

    // It draws the model manager's picture of the active component.
    utImage* image = new utImage;
    image->Create(2, 2, 8);
    ActivePicture active(image, {0, 0}, 2, 2, L"");
    manager.active = &active;
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetDocument(&doc);
    view.SetCanvas(&canvas);
    view.SetClientSize(100, 100);
    // The marker has no picture of its own: the draw goes through the view's document and the
    // manager link to the active picture, and the canvas records one picture operation.
    first->Draw(&view, nullptr, nullptr);
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::picture), 1u);
    manager.active = nullptr;
    delete first;
}
