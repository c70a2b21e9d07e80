// Component envelopes: the distorted component's picture inside an envelope that hands every new
// shape to the component node, its undo steps, its stored form with the back-reference to the
// envelope that owns the picture, and the grid shown while its nodes are dragged.
#include "drawing/vcComponentEnvelopeDistorter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "drawing/umModelEnvelopeEditState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/windows/tests/NodeEditFixture.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "tools/mcMaterialBlock.h"

namespace vcComponentEnvelopeDistorter_test {

using namespace archive_bytes;

namespace {

class ComponentEnvelopeTest : public NodeEditFixture {
protected:
    ComponentEnvelopeTest()
    {
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 40, 20, 18, 0, gePoint2(-10, -10), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
    }
    ~ComponentEnvelopeTest() override
    {
        doc->GetSelectionList().Clear();
        GetJobMaterialBlock() = saved;
    }

    // A 10 x 2 block of height 1 bent by a distorted node over the box (-1, -1) to (11, 3): the
    // block's box grown by two cells of 0.5.
    cmDistortedInstanceNode* AddDistorted()
    {
        auto mesh = std::make_unique<cmMeshModel>(20, 4, 10.0f, 2.0f);
        mesh->Fill(1.0f);
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        master->UpdateBounds();
        manager->AddMasterModel(master);
        auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        instance->UpdateBounds();
        EXPECT_TRUE(manager->AddNode(instance, true));
        auto* distorted = new cmDistortedInstanceNode(instance, 0.5);
        EXPECT_FALSE(distorted->IsInvalid());
        EXPECT_TRUE(manager->AddNode(distorted, true));
        manager->UpdateBounds();
        return distorted;
    }
    vcComponentEnvelopeDistorter* Place(cmDistortedInstanceNode* node)
    {
        auto* envelope = new vcComponentEnvelopeDistorter(node);
        Active()->AddObject(envelope, true);
        return envelope;
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }

    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
};

std::vector<int> Corners(const vcEnvelopeDistorter& e)
{
    return {e.GetCorners(), e.GetCorners() + 4};
}
}  // namespace

TEST_F(ComponentEnvelopeTest, TheEnvelopeIsTheNodesDrawingObjectAndShowsItsPicture)
{
    cmDistortedInstanceNode* node = AddDistorted();
    vcComponentEnvelopeDistorter* envelope = Place(node);
    ASSERT_TRUE(envelope->IsValid());
    EXPECT_TRUE(envelope->ShowsGrid());
    EXPECT_EQ(envelope->GetFlags() & vcFlagDrawAlways, 0u);
    EXPECT_EQ(Corners(*envelope), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({11, 3}, 1e-9));
    EXPECT_EQ(node->GetPreviewObjectId(), envelope->GetGuid());
    EXPECT_TRUE(IsComponentObject(envelope));

    vcComponentPreview* preview = GetComponentPreview(envelope);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetObject(), envelope);
    EXPECT_EQ(preview->GetComponentNode(), node);
    EXPECT_FALSE(envelope->GetComponentContents()->GetPreview()->GetOutlineWhenSelected());
    // New identities keep the node pointing at the envelope.
    envelope->NewGuid();
    EXPECT_EQ(node->GetPreviewObjectId(), envelope->GetGuid());
    UUID given{};
    utCreateUuid(given);
    envelope->SetGuid(given);
    EXPECT_EQ(node->GetPreviewObjectId(), given);

    // Selecting the envelope selects the component; a hit on the picture names the envelope.
    doc->GetSelectionList().AddTail(envelope);
    EXPECT_TRUE(node->IsSelected());
    vCursorHitQuery query(&view, {5, 1}, 0.1, vCursorHitQuery::anyPoint);
    ASSERT_TRUE(envelope->HitTest(query));
    ASSERT_NE(query.GetResult(), nullptr);
    EXPECT_EQ(query.GetResult()->object, envelope);
    doc->GetSelectionList().Clear();
    EXPECT_FALSE(node->IsSelected());

    // A component gives toolpaths nothing; node edits record the envelope alone.
    vdContourGroup group(true);
    EXPECT_FALSE(envelope->AppendContours(group, 0.01, nullptr));
    std::unique_ptr<umUndoRedoState> state(MakeNodeEditUndoState(299, envelope));
    EXPECT_NE(dynamic_cast<umModelEnvelopeEditState*>(state.get()), nullptr);

    // Moving the envelope moves the component's envelope with it.
    envelope->Transform(geMatrix3::Translation({5, 0}));
    EXPECT_TRUE(node->GetDistorter()->MapXY(1, 1).IsNear({16, 3}, 1e-9));
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({16, 3}, 1e-9));

    // A node without a mapping gives an empty envelope, and the picture it tried leaves the node be.
    cmDistortedInstanceNode bare;
    vcComponentEnvelopeDistorter none(&bare);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetContents(), nullptr);
}

TEST_F(ComponentEnvelopeTest, StoredEnvelopesReadBackLinkedAndRefuseAPictureOwnedByAnother)
{
    cmDistortedInstanceNode* first = AddDistorted();
    cmDistortedInstanceNode* second = AddDistorted();
    vcComponentEnvelopeDistorter* a = Place(first);
    vcComponentEnvelopeDistorter* b = Place(second);

    const Bytes stored = Store([&](CArchive& ar) { ar.WriteObject(a); });
    std::unique_ptr<vcComponentEnvelopeDistorter> back;
    Load(stored, [&](CArchive& ar) {
        back.reset(static_cast<vcComponentEnvelopeDistorter*>(
            ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter))));
    });
    ASSERT_TRUE(back);
    ASSERT_NE(back->GetComponentContents(), nullptr);
    EXPECT_EQ(back->GetComponentContents()->GetEnvelope(), back.get());
    EXPECT_EQ(back->GetComponentContents()->GetComponentId(), first->GetGuid());
    EXPECT_TRUE(back->ShowsGrid());
    EXPECT_EQ(Corners(*back), Corners(*a));
    back->ReleaseComponent();  // the copy must not take the node with it
    back.reset();
    EXPECT_NE(manager->FindNode(first->GetGuid()), nullptr);

    // The second envelope's picture claims the first as its owner: refused, and neither node is
    // touched by what the failed read leaves behind.
    b->GetComponentContents()->SetEnvelope(a);
    const Bytes claimed = Store([&](CArchive& ar) {
        ar.WriteObject(a);
        ar.WriteObject(b);
    });
    b->GetComponentContents()->SetEnvelope(b);
    std::unique_ptr<CObject> firstRead;
    EXPECT_THROW(Load(claimed,
                      [&](CArchive& ar) {
                          firstRead.reset(ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter)));
                          static_cast<vcComponentEnvelopeDistorter*>(firstRead.get())->ReleaseComponent();
                          ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter));
                      }),
                 CArchiveException);
    firstRead.reset();
    EXPECT_NE(manager->FindNode(first->GetGuid()), nullptr);
    EXPECT_NE(manager->FindNode(second->GetGuid()), nullptr);

    // A picture stored alone brings a whole new envelope with it: refused.
    const Bytes alone = Store([&](CArchive& ar) { ar.WriteObject(a->GetComponentContents()); });
    EXPECT_THROW(Load(alone, [&](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(vcDistortableObject)); }),
                 CArchiveException);
    EXPECT_NE(manager->FindNode(first->GetGuid()), nullptr);

    // Versions of the envelope's own part and of the picture.
    Bytes newer = stored;
    newer.end()[-4] = 2;
    EXPECT_THROW(Load(newer, [&](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter)); }),
                 PersistError);
    try {
        Load(newer, [&](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(vcComponentEnvelopeDistorter)); });
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcComponentEnvelopeDistorter::Serialize - wrong version");
    }
    EXPECT_NE(manager->FindNode(first->GetGuid()), nullptr);
}

TEST_F(ComponentEnvelopeTest, DraggingANodeBendsTheComponentInOneStepWithTheGridShown)
{
    cmDistortedInstanceNode* node = AddDistorted();
    vcComponentEnvelopeDistorter* envelope = Place(node);
    doc->GetSelectionList().Add(envelope, true, false);
    view.ZoomToBox(geBox2({-3, -3}, {13, 7}), 0.0, false);
    vcHandleEditTool* tool = ActivateNodeTool();
    ASSERT_NE(tool->GetHandles(), nullptr);
    const int undos = Undos();
    const int renders = manager->GetRenderCount();

    tool->OnLButtonDown(&view, MK_LBUTTON, Px({11, 3}), {11, 3});
    tool->OnMouseMove(&view, MK_LBUTTON, Px({11, 5}), {11, 5});
    // The feedback holds the envelope's drag preview and the mapping grid's eighteen lines.
    EXPECT_GE(view.GetOverlay().GetCount(), 18u);
    tool->OnLButtonUp(&view, 0, Px({11, 5}), {11, 5});

    ASSERT_EQ(Undos(), undos + 1);
    EXPECT_NE(dynamic_cast<umModelEnvelopeEditState*>(doc->GetUndoManager().PeekUndo()), nullptr);
    EXPECT_TRUE(node->GetDistorter()->MapXY(1, 1).IsNear({11, 5}, 1e-6));
    EXPECT_TRUE(node->GetDistorter()->MapXY(0, 1).IsNear({-1, 3}, 1e-6));
    EXPECT_GT(manager->GetRenderCount(), renders);
    // The bent heights reach up to the raised corner.
    geBox2 bent;
    node->GetDistortedMesh()->GetBounds(bent);
    EXPECT_GT(bent.maxY, 4.0);

    doc->EditUndo();
    EXPECT_TRUE(node->GetDistorter()->MapXY(1, 1).IsNear({11, 3}, 1e-9));
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({11, 3}, 1e-9));
    doc->EditRedo();
    EXPECT_TRUE(node->GetDistorter()->MapXY(1, 1).IsNear({11, 5}, 1e-6));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos + 1);
    tool->Deactivate(&view);
}

}  // namespace vcComponentEnvelopeDistorter_test
