/*
 * Drives the rectangle drawing tool with mouse messages, once while a rectangle form exists and
 * once after it is gone. While the form lives, the tool takes its corner settings from it and the
 * dragged size is written back; afterwards the same kind of drag gives a plain rectangle.
 */
#include <gtest/gtest.h>

#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcDrawingForm.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSnapGrid.h"
#include "forms/RectangleEllipseForm.h"
#include "forms/tests/FormFixtures.h"

namespace {
class FormAndTool : public FormDocTest {};

TEST_F(FormAndTool, TheRectangleToolWorksThroughTheShownForm)
{
    vcSnapGrid::SetSnapEnabled(false);
    view.SetClientSize(400, 300);
    auto drag = [&](const gePoint2& from, const gePoint2& to) {
        doc->ActivateTool(L"vcDrawRectangleTool");
        auto* tool = dynamic_cast<vcDrawRectangleTool*>(doc->GetCurrentTool());
        ASSERT_TRUE(tool);
        tool->EnableSnapping(false);
        tool->OnLButtonDown(&view, MK_LBUTTON, view.WorldToClient(from), from);
        tool->OnMouseMove(&view, MK_LBUTTON, view.WorldToClient(to), to);
        tool->OnLButtonUp(&view, 0, view.WorldToClient(to), to);
    };
    {
        RectangleEllipseForm form(*doc, true);
        form.cornerType = RectangleEllipseForm::CornerRounded;
        form.cornerRadius = 1.0;
        ASSERT_NE(vcGetDrawingFormAs<vcRectangleEllipseFormOps>(), nullptr);
        drag({0, 0}, {10, 5});
        EXPECT_DOUBLE_EQ(form.width, 10.0);
        EXPECT_DOUBLE_EQ(form.height, 5.0);
        ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
        // Four sides and four corner arcs make 8 spans, where square corners give 4 as below.
        EXPECT_EQ(doc->GetSelectionList().GetHead()->GetContour()->GetSpanCount(), 8);
    }
    EXPECT_EQ(vcGetDrawingForm(), nullptr);
    drag({20, 0}, {30, 5});
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead()->GetContour()->GetSpanCount(), 4);
    // Each drag is one undo step, and opening and destroying the form adds none.
    EXPECT_EQ(Undos(), 2);
}
}  // namespace
