/*
 * Drives the polyline drawing tool with made-up mouse and key events and checks what it leaves
 * behind. Each test starts with the tool activated by name, then feeds it world points, which the
 * view converts to pixels. The unfinished polyline is read from the tool and is null again once it
 * has been closed, finished or discarded. Finished polylines are looked for among the document's
 * objects, and feedback in the view's overlay.
 */
#include "drawing/vcDrawPolylineTool.h"

#include <gtest/gtest.h>

#include "document/tests/EditFixture.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdSpan.h"

namespace {
class PolylineTool : public EditFixture {
protected:
    PolylineTool()
    {
        doc->ActivateTool(L"vcDrawPolylineTool");
        tool = dynamic_cast<vcDrawPolylineTool*>(doc->GetCurrentTool());
        // Points must land exactly where the tests put them, since spans and pick distances are
        // checked by number.
        tool->EnableSnapping(false);
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    void Click(const gePoint2& p)
    {
        tool->OnLButtonDown(&view, MK_LBUTTON, Px(p), p);
        tool->OnLButtonUp(&view, 0, Px(p), p);
    }
    void Move(const gePoint2& p) { tool->OnMouseMove(&view, 0, Px(p), p); }
    void Key(int key) { tool->OnKeyDown(&view, key, 1, 0, {}, {}); }
    // Returns the first label in the overlay, or null. The pointer refers to an overlay item, so
    // ask again after each move.
    const vcOverlayItem* Tip()
    {
        for (size_t i = 0; i < view.GetOverlay().GetCount(); ++i)
            if (view.GetOverlay().GetItem(i).kind == vcOverlayItem::label)
                return &view.GetOverlay().GetItem(i);
        return nullptr;
    }
    vcDrawPolylineTool* tool = nullptr;
};

TEST_F(PolylineTool, AClickNearTheStartClosesThePolylineAndStartsOver)
{
    Click({0, 0});
    Click({0, 0});  // the same spot again adds nothing
    Click({10, 0});
    ASSERT_TRUE(tool->GetPolyline());
    EXPECT_EQ(tool->GetPolyline()->GetSpanCount(), 1);
    Click({10, 10});
    // The click is about 0.28 from the start (0.2 in both x and y), so it closes the polyline
    // instead of adding a point.
    Click({0.2, 0.2});  // within the pick distance (0.4) of the start
    EXPECT_EQ(tool->GetPolyline(), nullptr);
    ASSERT_EQ(Active()->GetObjectCount(), 1);
    auto* polyline = dynamic_cast<vcCadPolyline*>(Active()->GetObjects().GetHead());
    ASSERT_TRUE(polyline);
    // Two drawn spans plus the closing one back to (0, 0).
    EXPECT_EQ(polyline->GetSpanCount(), 3);
    EXPECT_TRUE(polyline->IsClosed());
    EXPECT_FALSE(polyline->IsSelected());
    EXPECT_EQ(UndoText(), L"Draw Polyline");
    EXPECT_TRUE(doc->IsToolActive(L"vcDrawPolylineTool"));
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(PolylineTool, TheTipFoldsTheAngleAndSitsLeftOfTheCursorForLeftwardSegments)
{
    Click({10, 10});
    Move({7, 7});  // towards -135 degrees
    const vcOverlayItem* tip = Tip();
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->text.size(), 2u);
    // rfind from position 0 matches only at the start of the text. The direction of -135 degrees
    // is turned by 180 and reads 45.
    EXPECT_EQ(tip->text[1].rfind(L"A:45", 0), 0u) << tip->text[1];
    EXPECT_LT(tip->rect.right, Px({7, 7}).x);

    Move({13, 11});  // to the right: the tip lies right of the cursor
    tip = Tip();
    ASSERT_TRUE(tip);
    EXPECT_GT(tip->rect.left, Px({13, 11}).x);
    EXPECT_EQ(tool->GetRubberEnd(), gePoint2(13, 11));
}

TEST_F(PolylineTool, SpaceNeedsASpanAndEscapeDiscardsALonePoint)
{
    Click({0, 0});
    Key(VK_SPACE);
    ASSERT_TRUE(tool->GetPolyline());
    Key(VK_ESCAPE);
    EXPECT_EQ(tool->GetPolyline(), nullptr);
    EXPECT_EQ(UserObjectCount(), 0);
    EXPECT_TRUE(doc->IsSelectToolActive());

    doc->ActivateTool(L"vcDrawPolylineTool");
    Click({0, 0});
    Click({5, 0});
    // With a span present, Space finishes the polyline and keeps the tool active; the right button
    // further down finishes it too, but leaves for the select tool.
    Key(VK_SPACE);
    EXPECT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(tool->GetPolyline(), nullptr);
    EXPECT_TRUE(doc->IsToolActive(L"vcDrawPolylineTool"));
    // A drag adds its release point as a second point.
    tool->OnLButtonDown(&view, MK_LBUTTON, Px({0, 5}), {0, 5});
    tool->OnMouseMove(&view, MK_LBUTTON, Px({4, 5}), {4, 5});
    tool->OnLButtonUp(&view, 0, Px({4, 5}), {4, 5});
    ASSERT_TRUE(tool->GetPolyline());
    EXPECT_EQ(tool->GetPolyline()->GetSpanCount(), 1);
    tool->OnRButtonUp(&view, 0, {}, {});
    EXPECT_EQ(UserObjectCount(), 2);
    EXPECT_TRUE(doc->IsSelectToolActive());
}

TEST_F(PolylineTool, TakingBackPointsAndSmoothJoins)
{
    Click({0, 0});
    Click({5, 0});
    Click({5, 5});
    // Three points make two spans; taking points back leaves one span, then a lone point, then no
    // polyline.
    tool->RemoveLastPoint(&view);
    EXPECT_EQ(tool->GetPolyline()->GetSpanCount(), 1);
    tool->RemoveLastPoint(&view);
    EXPECT_TRUE(tool->GetPolyline()->IsSinglePoint());
    tool->RemoveLastPoint(&view);
    EXPECT_EQ(tool->GetPolyline(), nullptr);

    doc->ActivateTool(L"vcDrawSmoothPolylineTool");
    // The smooth variant is activated under its own name, so the pointer is fetched again and
    // snapping switched off for it too.
    tool = dynamic_cast<vcDrawPolylineTool*>(doc->GetCurrentTool());
    tool->EnableSnapping(false);
    Click({0, 0});
    Click({10, 0});
    Click({10, 10});
    const auto& spans = tool->GetPolyline()->GetContour()->GetSpans();
    ASSERT_EQ(spans.size(), 2u);
    const vdSpan* a = spans.front();
    const vdSpan* b = spans.back();
    ASSERT_TRUE(a->IsBezier() && b->IsBezier());
    const gePoint2 joint(10, 0);
    const gePoint2 in = joint - a->GetControlPoint(1);
    const gePoint2 out = b->GetControlPoint(0) - joint;
    // A zero cross product means the two handles at the joint are parallel. Handles along the
    // straight sides, such as (1, 0) and (0, 1), would give 1. The positive dot product below
    // rules out a curve that doubles back.
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0.0, 1e-9);  // one tangent through the join
    EXPECT_GT(in.x * out.x + in.y * out.y, 0.0);
}
}  // namespace
