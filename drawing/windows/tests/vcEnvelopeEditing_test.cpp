// Node editing of an envelope through the job's node tool: a corner dragged, nodes inserted and
// deleted, each one undo step.
#include "drawing/vcEnvelopeDistorter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/tests/EnvelopeArtwork.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/windows/tests/NodeEditFixture.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace vcEnvelopeEditing_test {

using namespace envelope_artwork;

namespace {
class EnvelopeEditing : public NodeEditFixture {
protected:
    vcContourEnvelopeDistorter* AddEnvelope()
    {
        std::vector<vcCadObject*> list;
        for (auto& o : art.objects)
            list.push_back(o.get());
        auto* envelope = new vcContourEnvelopeDistorter(list, 0.01, 0);
        Active()->AddObject(envelope, true);
        doc->GetSelectionList().Add(envelope, true, false);
        return envelope;
    }
    vcContourEnvelopeDistorter* Current()
    {
        const auto objects = Active()->GetObjects().ToVector();
        return objects.size() == 1 ? dynamic_cast<vcContourEnvelopeDistorter*>(objects[0]) : nullptr;
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Drag(const gePoint2& from, const gePoint2& to)
    {
        tool->OnLButtonDown(&view, MK_LBUTTON, Px(from), from);
        tool->OnMouseMove(&view, MK_LBUTTON, Px(to), to);
    }
    void Drop(const gePoint2& at) { tool->OnLButtonUp(&view, 0, Px(at), at); }
    void Key(int key, const gePoint2& at) { tool->OnKeyDown(&view, key, 1, 0, Px(at), at); }

    Artwork art;
    vcHandleEditTool* tool = nullptr;
};
}  // namespace

TEST_F(EnvelopeEditing, DraggingACornerBendsTheArtworkInOneStepAndUndoPutsItBack)
{
    vcContourEnvelopeDistorter* envelope = AddEnvelope();
    view.ZoomToBox(geBox2({-2, -2}, {12, 6}), 0.0, false);
    tool = ActivateNodeTool();
    ASSERT_NE(tool->GetHandles(), nullptr);
    EXPECT_TRUE(envelope->IsNodeEditing());
    const int undos = Undos();

    Drag({10, 2}, {10, 4});
    const size_t plain = view.GetOverlay().GetCount();
    EXPECT_GT(plain, 0u);
    Drop({10, 4});
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({10, 4}, 1e-6));
    // The frame's top-right corner went up with the node; its bottom stayed.
    const vcDistortableContours* contents = Contents(*envelope);
    const auto& frame = contents->GetContour(0)->GetPoints();
    bool raised = false;
    for (const auto& p : frame)
        raised = raised || (p.u == 1.0f && p.v == 1.0f && gePoint2(p.x, p.y).IsNear({10, 4}, 1e-5));
    EXPECT_TRUE(raised);
    EXPECT_GT(LargestMove(*envelope, geBox2({0, 0}, {10, 2})), 1.9);

    doc->EditUndo();
    vcContourEnvelopeDistorter* restored = Current();
    ASSERT_NE(restored, nullptr);
    EXPECT_LT(LargestMove(*restored, geBox2({0, 0}, {10, 2})), 1e-5);
    EXPECT_TRUE(restored->GetMapping()->MapXY(1, 1).IsNear({10, 2}, 1e-9));

    // With the grid on, the drag's feedback also holds the eighteen lines of the mapping grid.
    ASSERT_NE(tool->GetHandles(), nullptr);
    restored->SetShowGrid(true);
    Drag({10, 2}, {10, 4});
    EXPECT_EQ(view.GetOverlay().GetCount(), plain + 18);
    Drop({10, 4});
}

TEST_F(EnvelopeEditing, InsertedAndDeletedNodesKeepTheCornersAndCornerDeletesAreRefused)
{
    vcContourEnvelopeDistorter* envelope = AddEnvelope();
    view.ZoomToBox(geBox2({-2, -2}, {12, 6}), 0.0, false);
    tool = ActivateNodeTool();
    const int undos = Undos();

    // Nothing of a four-span envelope may go: not a corner, not the first node.
    Key('D', {10, 0});
    Key('D', {0, 0});
    EXPECT_EQ(envelope->GetSpanCount(), 4);
    EXPECT_EQ(Corners(*envelope), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(envelope->CanInsertNode(envelope->GetContour()->GetSpan(0), 1.0));  // an end: no split
    EXPECT_EQ(Corners(*envelope), (std::vector<int>{0, 1, 2, 3}));

    Key('I', {4, 0});  // a node into the bottom side
    envelope = Current();
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->GetSpanCount(), 5);
    EXPECT_EQ(Corners(*envelope), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_TRUE(envelope->GetMapping()->MapXY(1, 1).IsNear({10, 2}, 1e-9));
    // Corners stay refused with five spans; the new node may go again.
    Key('D', {10, 2});
    EXPECT_EQ(envelope->GetSpanCount(), 5);
    Key('D', {4, 0});
    ASSERT_EQ(envelope->GetSpanCount(), 4);
    EXPECT_EQ(Corners(*envelope), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_LT(LargestMove(*envelope, geBox2({0, 0}, {10, 2})), 1e-5);

    // Several selected nodes: L and D delete nothing.
    tool->OnLButtonDown(&view, MK_LBUTTON, Px({-1, -1}), {-1, -1});
    tool->OnMouseMove(&view, MK_LBUTTON, Px({11, 3}), {11, 3});
    tool->OnLButtonUp(&view, 0, Px({11, 3}), {11, 3});
    ASSERT_GT(tool->GetHandles()->GetSelectedCount(), 1);
    const int before = Undos();
    Key('L', {5, 5});
    Key('D', {5, 5});
    EXPECT_EQ(envelope->GetSpanCount(), 4);
    EXPECT_EQ(Undos(), before);

    // The node and span menus of an envelope.
    auto* list = dynamic_cast<vcContourHandleList*>(tool->GetHandles());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->BuildNodeMenu(H(list, 1), &doc->GetSelectionList()).menuId, 636);
    vCursorHitQuery query(&view, {5, 0}, 0.1, vCursorHitQuery::anyPoint);
    ASSERT_TRUE(envelope->HitTest(query));
    EXPECT_EQ(list->BuildSpanMenu(query, &doc->GetSelectionList()).menuId, 635);

    tool->Deactivate(&view);
    EXPECT_FALSE(envelope->IsNodeEditing());
}

}  // namespace vcEnvelopeEditing_test
