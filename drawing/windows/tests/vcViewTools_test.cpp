// The pan, zoom and bitmap-select tools on a job's view, driven through their events with the
// world points the view would compute.
#include <gtest/gtest.h>

#include "document/tests/EditFixture.h"
#include "drawing/vcBitmapSelectTool.h"
#include "drawing/vcPanTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcZoomTool.h"

namespace {

// Fixture that sends mouse events straight to a tool, each with a pixel and the world point under
// it at the view's mapping of that moment.
class ViewTools : public EditFixture {
protected:
    // Returns whatever tool the document holds after the activation, so a test must call this
    // again once an event has switched tools.
    vcCadTool* Use(const wchar_t* name)
    {
        doc->ActivateTool(name);
        return doc->GetCurrentTool();
    }
    gePoint2 At(vcPixel p) { return view.ClientToWorld(p); }
    // The world point is worked out before the tool runs, so it reflects the mapping left by the
    // previous event, not the one this event produces.
    void Press(vcCadTool* tool, vcPixel p, unsigned flags = 0) { tool->OnLButtonDown(&view, flags | MK_LBUTTON, p, At(p)); }
    void Move(vcCadTool* tool, vcPixel p, unsigned flags = 0) { tool->OnMouseMove(&view, flags | MK_LBUTTON, p, At(p)); }
    // The left button is not added here, since a button-up event reports the state after the
    // release.
    void Release(vcCadTool* tool, vcPixel p, unsigned flags = 0) { tool->OnLButtonUp(&view, flags, p, At(p)); }
};

TEST_F(ViewTools, APanKeepsTheGrabbedPointUnderTheCursorAndABackDragRestoresTheView)
{
    vcCadTool* pan = Use(L"vcPanTool");
    EXPECT_EQ(pan->GetShownCursor(), 326);
    const gePoint2 origin = view.GetOrigin();
    const gePoint2 grabbed = At({100, 100});
    Press(pan, {100, 100});
    // The moves change direction and are not undone in between, so an error that builds up from
    // step to step would show.
    for (vcPixel p : {vcPixel{150, 130}, vcPixel{173, 41}, vcPixel{20, 260}}) {
        Move(pan, p);
        EXPECT_EQ(view.WorldToClient(grabbed), p);
    }
    Move(pan, {100, 100});
    Release(pan, {100, 100});
    EXPECT_NEAR(view.GetOrigin().x, origin.x, 1e-9);
    EXPECT_NEAR(view.GetOrigin().y, origin.y, 1e-9);
    EXPECT_FALSE(view.captured);
    // Without the button nothing moves.
    pan->OnMouseMove(&view, 0, {300, 200}, At({300, 200}));
    EXPECT_NEAR(view.GetOrigin().x, origin.x, 1e-9);

    // The right button and Escape leave for the select tool.
    pan->OnRButtonUp(&view, 0, {1, 1}, At({1, 1}));
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcSelectTool"));
    // The right button has already left the pan tool, so it must be activated again before Escape
    // can be tried.
    pan = Use(L"vcPanTool");
    pan->OnKeyDown(&view, VK_ESCAPE, 1, 0, {}, {});
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcSelectTool"));
}

TEST_F(ViewTools, AZoomClickScalesAboutTheClickedPointAndABoxFillsTheView)
{
    struct Case {
        unsigned flags;
        double scale;
    };
    // From a scale of 10, a plain click multiplies by 2.5 to 25, and Shift divides by 2.5 to 4.
    for (const Case& c : {Case{0, 25}, Case{MK_SHIFT, 4}}) {
        SCOPED_TRACE(c.flags);
        // The first case leaves the view at 25, so each case starts again from the same mapping.
        view.SetOrigin({0, 0});
        view.SetScale(10);
        vcCadTool* zoom = Use(L"vcZoomTool");
        const vcPixel release{121, 71};
        // Taken before the click, while the scale is still 10; after the zoom this same world
        // point must map back to the release pixel.
        const gePoint2 w = At(release);
        Press(zoom, {120, 70}, c.flags);
        Move(zoom, release, c.flags);  // within the pick distance: still a click
        Release(zoom, release, c.flags);
        EXPECT_DOUBLE_EQ(view.GetScale(), c.scale);
        EXPECT_EQ(view.WorldToClient(w), release);
        // Clicks never select.
        EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    }

    // The square lies inside the box dragged below, so a box that selected objects as well would
    // be caught.
    Add(EditSquare(10, 10, 1), false);
    view.SetClientSize(400, 400);
    view.SetOrigin({-5, -5});
    view.SetScale(2);
    vcCadTool* zoom = Use(L"vcZoomTool");
    const vcPixel from = view.WorldToClient({0, 0});
    const vcPixel to = view.WorldToClient({100, 50});
    Press(zoom, from);
    Move(zoom, to);
    Release(zoom, to);
    const geBox2& shown = view.GetVisibleBox();
    // The box is 100 by 50 and the view is square, so the width decides: 100 plus 5 percent gives
    // 105 both ways, centred on the box at (50, 25).
    EXPECT_NEAR(shown.GetWidth(), 105, 0.05);
    EXPECT_NEAR(shown.GetHeight(), 105, 0.05);
    EXPECT_NEAR(shown.GetCentre().x, 50, 0.05);
    EXPECT_NEAR(shown.GetCentre().y, 25, 0.05);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);

    zoom->OnRButtonUp(&view, 0, {1, 1}, At({1, 1}));
    EXPECT_TRUE(doc->GetCurrentTool()->IsNamed(L"vcSelectTool"));
}

TEST_F(ViewTools, TheBitmapSelectToolKeepsTheSelectionToOneObject)
{
    auto* a = Add(EditSquare(0, 0, 2), true);
    auto* b = Add(EditSquare(10, 0, 2), true);
    vcCadTool* tool = Use(L"vcBitmapSelectTool");
    // Two objects were added as selected, and activating the tool drops both; a single one is
    // kept, as the end of this test checks.
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());

    // A click selects one object; Shift does not add a second.
    for (auto [object, p] : {std::pair{a, gePoint2(1, 0)}, std::pair{b, gePoint2(11, 0)}}) {
        tool->OnLButtonDown(&view, MK_LBUTTON | MK_SHIFT, view.WorldToClient(p), p);
        tool->OnLButtonUp(&view, MK_SHIFT, view.WorldToClient(p), p);
        // Stops the test here on a wrong count, so the head is not read from an empty list.
        ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
        EXPECT_EQ(doc->GetSelectionList().GetHead(), object);
    }
    // One object selected stays selected when the tool comes again.
    Use(L"vcSelectTool");
    // The object from the last click has to survive both tool changes.
    Use(L"vcBitmapSelectTool");
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);
}

}  // namespace
