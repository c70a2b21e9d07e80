// A component put under an envelope, undone and redone: the step stays undoable and the steps
// before it are kept; the envelope comes back with the same identities and the same shape.
#include "document/umEnvelopeDistortComponent.h"

#include <gtest/gtest.h>

#include <memory>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "document/tests/EditFixture.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace {

// Sets up a job with one component for the tests to distort: an instance, moved by (30, 10), of a
// flat 20 by 10 master that is 3 high.
class DistortUndoTest : public EditFixture {
protected:
    DistortUndoTest()
    {
        // The material block is shared by the whole program, so the old one is kept here and put
        // back in the destructor for the tests that follow.
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 100, 50, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
        auto mesh = std::make_unique<cmMeshModel>(20, 10, 20.0f, 10.0f);
        mesh->Fill(3.0f);
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        master->UpdateBounds();
        manager->AddMasterModel(master);
        source = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        source->SetTransform(geMatrix3::Translation({30, 10}), false);
        source->UpdateBounds();
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failure here
        // is only recorded.
        EXPECT_TRUE(manager->AddNode(source, true));
    }
    ~DistortUndoTest() override
    {
        doc->GetSelectionList().Clear();
        GetJobMaterialBlock() = saved;
    }
    // Finds the first envelope on the active layer, or null. Tests call it again after a redo,
    // since the undo takes the old envelope off the layer.
    vcComponentEnvelopeDistorter* Envelope()
    {
        for (vcCadObject* object : Active()->GetObjects())
            if (auto* envelope = dynamic_cast<vcComponentEnvelopeDistorter*>(object))
                return envelope;
        return nullptr;
    }
    int Undos() { return doc->GetUndoManager().GetUndoCount(); }

    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
    cmInstanceNode* source = nullptr;
};

}  // namespace

TEST_F(DistortUndoTest, ADistortionUndoneAndRedoneStaysUndoableAndKeepsEarlierSteps)
{
    // An earlier step that must survive.
    auto* earlier = new vcCadContour(EditSquare(0, 0, 5));
    Active()->AddObject(earlier, true);
    doc->AddUndoState(new umVectorCreateState(293, earlier));
    // Counts the earlier step too, so the distortion makes undos + 1 and undoing both leaves undos
    // - 1.
    const int undos = Undos();

    // A curve under the component shapes its envelope.
    auto curve = std::make_unique<vdContour>(0.001);
    // Two lines of equal length, meeting at (40, 4). They become the first two spans of the
    // envelope, so its second corner has index 2, and halfway along the bottom side, at (0.5, 0),
    // the mapping gives the point where they meet.
    curve->AddLine({28, 8}, {40, 4});
    curve->LineTo({52, 8});
    const GUID sourceId = source->GetGuid();
    ASSERT_TRUE(manager->DistortComponent(sourceId, GUID{}, GUID{}, GUID{}, true, true, curve.get(), nullptr, false));
    ASSERT_EQ(Undos(), undos + 1);
    auto* state = dynamic_cast<umEnvelopeDistortComponent*>(doc->GetUndoManager().PeekUndo());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetKind(), 770);
    vcComponentEnvelopeDistorter* envelope = Envelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->IsSelected());
    auto* node = dynamic_cast<cmDistortedInstanceNode*>(manager->FindNode(state->GetNodeId()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPreviewObjectId(), envelope->GetGuid());
    EXPECT_EQ(state->GetEnvelopeId(), envelope->GetGuid());
    EXPECT_EQ(state->GetSourceId(), sourceId);
    EXPECT_TRUE(node->IsSelected());
    // The bottom side follows the curve: corners 0, 2, 3 and 3 + m.
    EXPECT_EQ(envelope->GetCorners()[1], 2);
    EXPECT_TRUE(node->GetDistorter()->MapXY(0.5, 0).IsNear({40, 4}, 1e-6));
    const GUID nodeId = node->GetGuid();
    const GUID envelopeId = envelope->GetGuid();
    int corners[4];
    // A copy, because the undo below takes away the envelope that owns the contour.
    std::unique_ptr<vdContour> shape(envelope->GetEnvelope(corners)->Clone());

    doc->EditUndo();
    EXPECT_EQ(manager->FindNode(nodeId), nullptr);
    EXPECT_EQ(Envelope(), nullptr);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_NE(manager->FindNode(sourceId), nullptr);
    EXPECT_TRUE(doc->IsSelectToolActive());

    doc->EditRedo();
    // Made again, with the same identities and shape; still undoable, the earlier step kept.
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(doc->GetUndoManager().GetRedoCount(), 0);
    // The old pointer must not be used after the undo; the redo's envelope is found on the layer,
    // and its GUID ties it to the first.
    envelope = Envelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetGuid(), envelopeId);
    node = dynamic_cast<cmDistortedInstanceNode*>(manager->FindNode(nodeId));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPreviewObjectId(), envelopeId);
    int again[4];
    const vdContour* redone = envelope->GetEnvelope(again);
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(std::vector<int>(again, again + 4), std::vector<int>(corners, corners + 4));
    EXPECT_EQ(redone->GetSpanCount(), shape->GetSpanCount());
    EXPECT_TRUE(node->GetDistorter()->MapXY(0.5, 0).IsNear({40, 4}, 1e-6));
    EXPECT_TRUE(doc->IsHandleEditToolActive());

    doc->EditUndo();
    EXPECT_EQ(manager->FindNode(nodeId), nullptr);
    // This takes back the earlier contour, which leaves the layer empty: the source was given to
    // the manager without a picture.
    doc->EditUndo();
    EXPECT_EQ(Active()->GetObjects().ToVector().size(), 0u);
    EXPECT_EQ(Undos(), undos - 1);
}

TEST_F(DistortUndoTest, AnEnvelopeEditUndoneAndRedoneRestoresEnvelopeAndCornersExactly)
{
    ASSERT_TRUE(manager->DistortComponent(source->GetGuid(), GUID{}, GUID{}, GUID{}, false, false, nullptr, nullptr,
                                          false));
    vcComponentEnvelopeDistorter* envelope = Envelope();
    ASSERT_NE(envelope, nullptr);
    int corners[4];
    std::unique_ptr<vdContour> before(envelope->GetEnvelope(corners)->Clone());
    // The state has to be made before the contour changes, as it is what brings the old shape
    // back.
    doc->AddUndoState(MakeNodeEditUndoState(294, envelope));
    // A node into the bottom side, moved down: five spans, corners 0, 2, 3, 4.
    std::unique_ptr<vdContour> edited(before->Clone());
    // Splitting span 0 halfway turns four spans into five and shifts the later ones up by one, so
    // corners 1, 2 and 3 become 2, 3 and 4.
    ASSERT_TRUE(edited->SplitSpanAtIndex(0, 0.5));
    // The end of span 0 and the start of span 1 are the same node, so both are moved or the
    // contour would come apart.
    edited->GetSpan(0)->SetEndXY(edited->GetSpan(0)->GetEndXY() + gePoint2(0, -3));
    edited->GetSpan(1)->SetStartXY(edited->GetSpan(0)->GetEndXY());
    const int moved[4] = {0, 2, 3, 4};
    ASSERT_TRUE(envelope->InitialiseEnvelope(edited.get(), moved));
    ASSERT_EQ(envelope->GetSpanCount(), 5);

    doc->EditUndo();
    int back[4];
    const vdContour* undone = envelope->GetEnvelope(back);
    ASSERT_EQ(undone->GetSpanCount(), 4);
    EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        // Compared without tolerance: the undo must restore the stored coordinates, not work them
        // out again.
        EXPECT_EQ(undone->GetSpan(i)->GetStartXY().x, before->GetSpan(i)->GetStartXY().x);
        EXPECT_EQ(undone->GetSpan(i)->GetStartXY().y, before->GetSpan(i)->GetStartXY().y);
    }
    doc->EditRedo();
    const vdContour* redone = envelope->GetEnvelope(back);
    EXPECT_EQ(redone->GetSpanCount(), 5);
    EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{0, 2, 3, 4}));
}
