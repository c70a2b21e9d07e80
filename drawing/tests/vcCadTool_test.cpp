/*
 * Exercises tools alone, in a tool list and inside a host document with a view. Tools are chosen
 * by name, and the outgoing one gets Deactivate, which also takes its coordinate tip off the
 * view's overlay, so the tip shows whether a switch took place. The snapping tests depend on
 * shared state (the snap manager, the grid switch and the key source), which ToolTest and HeldKeys
 * reset so that one test does not affect the next.
 */
#include "drawing/vcCadTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/tests/TestDrawingHost.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcGuideLineManager.h"
#include "platform/vcKeyState.h"
#include "drawing/vcArcTool.h"
#include "drawing/vcBitmapSelectTool.h"
#include "drawing/vcDrawCircleTool.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcDrawPolylineTool.h"
#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcMeasureTool.h"
#include "drawing/vcPanTool.h"
#include "drawing/vcToolpathTabTool.h"
#include "drawing/vcTxtEntryTool.h"
#include "drawing/vcZoomTool.h"
#include "drawing/vcSnapGrid.h"
#include "drawing/vcSnapManager.h"

namespace vcCadTool_test {

namespace {
// Both overrides count and then hand on to vcCadTool, so the base behaviour stays in place.
class CountingTool : public vcCadTool {
public:
    using vcCadTool::vcCadTool;
    bool Activate(vcCadView* view) override
    {
        ++activations;
        return vcCadTool::Activate(view);
    }
    void Deactivate(vcCadView* view) override
    {
        ++deactivations;
        vcCadTool::Deactivate(view);
    }
    int activations = 0;
    int deactivations = 0;
};

// Holds the given keys down for the test's lifetime.
struct HeldKeys {
    // The keys are copied into a vector held by the function, since the list's own array does not
    // outlive the constructor call.
    explicit HeldKeys(std::initializer_list<int> keys)
    {
        vcSetKeyStateSource([held = std::vector<int>(keys)](int key) {
            return std::find(held.begin(), held.end(), key) != held.end();
        });
    }
    // Without this the keys would stay down for later tests.
    ~HeldKeys() { vcSetKeyStateSource({}); }
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests switch fields of this shared manager, so each one starts from a default copy. The
        // grid is off so that results come from rays, lengths and guides alone.
        GetSnapManager() = vcSnapManager();
        vcSnapGrid::SetSnapEnabled(false);
        view.SetClientSize(400, 300);
        doc.SetView(&view);
    }
    TestDrawingHost doc;
    vcCadView view;
};
}  // namespace

TEST(vcCadToolList, ActivationByNameDeactivatesTheOldTool)
{
    vcCadToolList list;
    auto* first = new CountingTool(L"First", nullptr);
    auto* second = new CountingTool(L"Second", nullptr);
    list.AddTool(first);
    list.AddTool(second);
    EXPECT_EQ(list.GetCurrentTool(), first);

    // An unknown name must be found out before anything is deactivated, so the current tool keeps
    // running.
    EXPECT_FALSE(list.ActivateTool(L"Third", nullptr));
    EXPECT_EQ(list.GetCurrentTool(), first);
    EXPECT_EQ(first->deactivations, 0);

    EXPECT_TRUE(list.ActivateTool(L"SECOND", nullptr));
    EXPECT_EQ(list.GetCurrentTool(), second);
    EXPECT_EQ(first->deactivations, 1);
    EXPECT_EQ(second->activations, 1);

    // The current tool's own name restarts it.
    EXPECT_TRUE(list.ActivateTool(L"second", nullptr));
    EXPECT_EQ(second->deactivations, 1);
    EXPECT_EQ(second->activations, 2);
}

TEST(vcCadTool, IsNamedIgnoresCaseAndRefusesEmptyNames)
{
    CountingTool tool(L"vcDrawCircleTool", nullptr);
    EXPECT_TRUE(tool.IsNamed(L"VCDRAWCIRCLETOOL"));
    EXPECT_FALSE(tool.IsNamed(L"vcDrawCircle"));
    EXPECT_FALSE(tool.IsNamed(static_cast<const wchar_t*>(nullptr)));
    EXPECT_FALSE(tool.IsNamed(L""));
}

TEST_F(ToolTest, ActivatingTheCurrentToolRestartsNothing)
{
    vcCadTool* select = doc.GetCurrentTool();
    select->ShowCoordinateTip(&view, {10, 10}, {1.0, 2.0});
    ASSERT_TRUE(select->HasCoordinateTip());

    EXPECT_TRUE(doc.ActivateTool(L"vcselecttool"));
    EXPECT_TRUE(select->HasCoordinateTip());  // not deactivated

    // False although the switch succeeds: the host's result tells whether the tool was already
    // active, unlike the list's, which is true once the name is found.
    EXPECT_FALSE(doc.ActivateTool(L"VCDRAWCIRCLETOOL"));
    EXPECT_TRUE(doc.IsToolActive(L"vcDrawCircleTool"));
    EXPECT_FALSE(select->HasCoordinateTip());  // its Deactivate took the tip away
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(ToolTest, EscapeLeavesTheDrawingAndPanTools)
{
    for (const wchar_t* name : {L"vcDrawCircleTool", L"vcPanTool", L"vcDrawSmoothPolylineTool"}) {
        doc.ActivateTool(name);
        ASSERT_TRUE(doc.IsToolActive(name));
        // The current tool is fetched anew for each key because handling Escape replaces it.
        doc.GetCurrentTool()->OnKeyDown(&view, 'A', 1, 0, {}, {});
        EXPECT_TRUE(doc.IsToolActive(name));
        doc.GetCurrentTool()->OnKeyDown(&view, VK_ESCAPE, 1, 0, {}, {});
        EXPECT_TRUE(doc.IsToolActive(L"vcSelectTool"));
    }
}

TEST_F(ToolTest, CoordinateTipSitsBelowRightOfTheCursor)
{
    vcCadTool* tool = doc.GetCurrentTool();
    tool->ShowCoordinateTip(&view, {100, 50}, {1.5, 2.0});
    ASSERT_TRUE(tool->HasCoordinateTip());
    ASSERT_EQ(view.GetOverlay().GetCount(), 1u);
    EXPECT_EQ(tool->GetTipRect().left, 100 + 5 - 2);
    EXPECT_EQ(tool->GetTipRect().top, 50 + 5 - 2);
    EXPECT_EQ(view.GetOverlay().GetItem(0).text.size(), 2u);

    // An unset point shows nothing and keeps the tip.
    tool->ShowCoordinateTip(&view, {10, 10}, gePoint2());
    // Had the unset point moved the tip, left would be 10 + 5 - 2 = 13.
    EXPECT_EQ(tool->GetTipRect().left, 103);
    tool->HideCoordinateTip(&view);
    EXPECT_FALSE(tool->HasCoordinateTip());
    EXPECT_EQ(view.GetOverlay().GetCount(), 0u);
}

TEST_F(ToolTest, SnapRoundsTheLengthAlongTheAngularRay)
{
    vcCadTool* tool = doc.GetCurrentTool();
    gePoint2 out(-1, -1);
    int cursor = 0;
    // The direction, about 13.5 degrees, goes to the 15 degree ray. The distance from the
    // reference, sqrt(10 x 10 + 2.4 x 2.4) = 10.284, is rounded to 10, giving (10 cos 15, 10 sin
    // 15).
    ASSERT_TRUE(tool->Snap(&view, {10, 2.4}, out, cursor, {0, 0}));
    EXPECT_NEAR(out.x, 9.659, 0.001);
    EXPECT_NEAR(out.y, 2.588, 0.001);
    EXPECT_NEAR(std::hypot(out.x, out.y), 10.0, 1e-9);
    EXPECT_EQ(cursor, 474);

    GetSnapManager().snapLengths = false;
    // Unrounded, the whole distance is laid along the ray: 10.284 x cos 15 = 9.934. Projecting the
    // point onto the ray would give 9.930, which the tolerance tells apart.
    ASSERT_TRUE(tool->Snap(&view, {10, 2.4}, out, cursor, {0, 0}));
    EXPECT_NEAR(out.x, 9.934, 0.001);

    // Horizontal alignment: x measured from the reference is rounded to whole units.
    GetSnapManager().snapLengths = true;
    // 10.3 - 0.1 = 10.2 rounds to 10, and adding the reference back gives 10.1; rounding x itself
    // would give 10.0.
    ASSERT_TRUE(tool->Snap(&view, {10.3, 0.2}, out, cursor, {0.1, 0}));
    EXPECT_NEAR(out.x, 10.1, 1e-9);
    EXPECT_EQ(out.y, 0.0);
}

TEST_F(ToolTest, ShiftOrSnappingOffGivesNoSnapEvenOverAGuide)
{
    // A vertical guide through x = 0, which is 0.2 from the tested point.
    doc.GetGuideLineManager()->AddGuide(new vcGuideLine({0, 0}, 90.0));
    vcCadTool* tool = doc.GetCurrentTool();
    gePoint2 out(-1, -1);
    int cursor = 0;
    ASSERT_TRUE(tool->Snap(&view, {0.2, 5.0}, out, cursor, {}));
    EXPECT_EQ(out, gePoint2(0.0, 5.0));
    {
        // The block ends the key hold, so the refusal after it comes from EnableSnapping alone.
        // The out point is reset because a refused snap must leave it untouched.
        HeldKeys shift{VK_SHIFT};
        out = gePoint2(-1, -1);
        EXPECT_FALSE(tool->Snap(&view, {0.2, 5.0}, out, cursor, {}));
        EXPECT_EQ(out, gePoint2(-1, -1));
    }
    tool->EnableSnapping(false);
    EXPECT_FALSE(tool->Snap(&view, {0.2, 5.0}, out, cursor, {}));
}

TEST_F(ToolTest, NudgeStepIsOnePickDistance)
{
    // The plain step is 0.4 here. Shift makes it 5 times larger (2.0), Ctrl 5 times smaller
    // (0.08), and Shift wins when both are held. A key that is not an arrow gives a zero vector.
    struct Case {
        int key;
        bool shift;
        bool ctrl;
        gePoint2 expected;
    } cases[] = {
        {VK_RIGHT, false, false, {0.4, 0}}, {VK_LEFT, true, false, {-2.0, 0}}, {VK_UP, false, true, {0, 0.08}},
        {VK_DOWN, true, true, {0, -2.0}},   {'X', false, false, {0, 0}},
    };
    for (const auto& c : cases) {
        const gePoint2 v = vcCadTool::NudgeVector(c.key, &view, c.shift, c.ctrl);
        EXPECT_NEAR(v.x, c.expected.x, 1e-12) << c.key;
        EXPECT_NEAR(v.y, c.expected.y, 1e-12) << c.key;
    }
}

}  // namespace vcCadTool_test
