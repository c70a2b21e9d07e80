/*
 * Sends a view mouse, wheel and command events and checks what its navigation makes of them:
 * posted commands, zoom width, rotation, pan, handler calls and the position readout. The fixture
 * wires a recording view to its own scene and renderer, so a test sends an event and then reads
 * the projection, the trackball or the recorder's fields. What a press did decides what later
 * moves do: once the button strip has taken it, moving with the button held turns nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/b3dDrawable.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dPositionReadout.h"
#include "geometry/b3dRecordingRenderer.h"
#include "geometry/b3dRecordingView.h"

namespace b3dGraphicsViewNavigation_test {

namespace {

// A view of its own scene, sized, with the 125 x 20 button strip 7 px from the top and 5 px from
// the right.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetRenderer(&renderer);
        view.OnSize(400, 400);
        ASSERT_TRUE(view.SetOverlayBitmap(std::vector<uint8_t>(125 * 20 * 4, 200), 125, 20, true, 7, 5));
    }
    double ViewWidth() const { return view.GetProjection().GetViewWidth(); }

    // The view is given the addresses of the scene and the renderer, so both are declared before
    // it: members are destroyed in reverse order and the view goes first.
    b3dDrawableList scene;
    b3dRecordingRenderer renderer;
    b3dRecordingView view{&scene};
};

TEST_F(NavigationTest, TheStripPostsItsButtonsCommandAndStartsNoDrag)
{
    struct Case {
        int x, y, command;
    };
    const int W = 400;
    // In a window 400 wide the strip covers x 270 to 394 and y 7 to 26, in buttons 25 pixels wide.
    // So x 294 is the first button's last column and x 295 the second's first, while x 269, x 395,
    // y 6 and y 27 just miss.
    for (const Case& c : {Case{W - 70, 15, 32978}, Case{W - 130, 7, 32800}, Case{W - 105, 26, 32977}, Case{W - 106, 26, 32800},
                          Case{W - 31, 10, 33045}, Case{W - 6, 10, 33046}, Case{W - 5, 10, 0},
                          Case{W - 131, 10, 0}, Case{W - 70, 6, 0}, Case{W - 70, 27, 0}})
        EXPECT_EQ(view.HitTestViewButtons(c.x, c.y), c.command) << c.x << "," << c.y;

    const double before = ViewWidth();
    view.OnLButtonDown(W - 70, 15);
    EXPECT_EQ(view.posted, std::vector<int>{32978});
    EXPECT_FALSE(view.capture);
    EXPECT_FALSE(view.GetTrackball().IsDragging());
    view.OnMouseMove({.left = true}, W - 20, 200);
    EXPECT_EQ(ViewWidth(), before);
    EXPECT_FLOAT_EQ(view.GetTrackball().GetRotation().W(), 1);

    // Without a strip, or with too few pixels for one, nothing is hit.
    EXPECT_FALSE(view.SetOverlayBitmap(std::vector<uint8_t>(100), 125, 20, true, 7, 5));
    // The refused call also drops the strip set in SetUp, so the same spot now starts a drag and
    // posts nothing.
    EXPECT_EQ(view.HitTestViewButtons(W - 70, 15), 0);
    view.OnLButtonDown(W - 70, 15);
    EXPECT_TRUE(view.capture);
    EXPECT_EQ(view.posted.size(), 1u);
}

TEST_F(NavigationTest, RightDragZoomsOnceSmallMovesAddUp)
{
    const double w = ViewWidth();
    EXPECT_FALSE(view.IsFastDrawing());
    view.OnRButtonDown(200, 200);
    EXPECT_TRUE(view.capture);
    EXPECT_TRUE(view.IsFastDrawing());  // drawables may draw coarsely until the release
    view.OnMouseMove({.right = true}, 200, 197);
    EXPECT_DOUBLE_EQ(ViewWidth(), w);
    // The three pixels that did nothing still count: the pointer is now 6 from the press at 200,
    // and one step of 0.9 follows.
    view.OnMouseMove({.right = true}, 200, 194);
    EXPECT_NEAR(ViewWidth(), w * 0.9, 1e-9 * w);
    // Down zooms out; a release repaints and frees the mouse.
    view.OnMouseMove({.right = true}, 200, 250);
    // The 56 pixels back down also give a single step, so the width ends at 0.99 of the start.
    EXPECT_NEAR(ViewWidth(), w * 0.9 * 1.1, 1e-9 * w);
    const int redraws = view.redraws;
    view.OnRButtonUp(200, 250);
    EXPECT_FALSE(view.capture);
    EXPECT_FALSE(view.IsFastDrawing());
    EXPECT_GT(view.redraws, redraws);  // the full picture follows
}

TEST_F(NavigationTest, TheWheelZoomsByItsSignNotItsSize)
{
    struct Case {
        int delta;
        bool control;
        double factor;
    };
    for (const Case& c : {Case{120, false, 0.8}, Case{1, false, 0.8}, Case{-360, false, 1.2}, Case{120, true, 0.6},
                          Case{-120, true, 1.4}}) {
        // The width is read anew on each pass because the zooms compound. Ctrl doubles the step
        // from 0.2 to 0.4.
        const double w = ViewWidth();
        EXPECT_TRUE(view.OnMouseWheel(c.delta, c.control));
        EXPECT_NEAR(ViewWidth(), w * c.factor, 1e-9 * w) << c.delta << " " << c.control;
    }
}

TEST_F(NavigationTest, ALeftDragTurnsTheModelAndTheReleaseRepaints)
{
    view.OnLButtonDown(200, 200);
    EXPECT_TRUE(view.capture);
    view.OnMouseMove({.left = true}, 240, 200);
    const bcUnitQuaternion& q = view.GetTrackball().GetRotation();
    // W is the cosine of half the angle, so twice its arccosine is the turn, 14.48 degrees for 40
    // pixels in a window of 400.
    EXPECT_NEAR(2 * std::acos(q.W()) * 180 / 3.14159265, 14.48, 0.01);
    EXPECT_LT(q.Y(), 0);
    // The projection's model rotation follows the trackball.
    EXPECT_NE(view.GetProjection().GetModelRotation(), geMatrix4::Identity());
    const int redraws = view.redraws;
    view.OnLButtonUp(240, 200);
    EXPECT_FALSE(view.capture);
    EXPECT_GT(view.redraws, redraws);

    // Ctrl with the left button pans instead.
    view.OnLButtonDown(200, 200);
    view.OnMouseMove({.left = true, .control = true}, 240, 180);
    // Pan is a fraction of the window: 40 / 400 = 0.1 to the right and 20 / 400 = 0.05 upwards,
    // which counts as positive.
    EXPECT_NEAR(view.GetProjection().GetPanX(), 0.1, 1e-12);
    EXPECT_NEAR(view.GetProjection().GetPanY(), 0.05, 1e-12);
}

TEST_F(NavigationTest, StandardViewsSetTheRotation)
{
    // The front view is a quarter turn about x: in the y-z block the cosine places are 0 and the
    // sine places 1 and -1.
    view.ShowStandardView(33046);
    const geMatrix4& m = view.GetProjection().GetTrackballRotation();
    // Column-major m5, m6, m9, m10 of the front view.
    EXPECT_NEAR(m[1][1], 0, 1e-6);
    EXPECT_NEAR(m[2][1], -1, 1e-6);
    EXPECT_NEAR(m[1][2], 1, 1e-6);
    EXPECT_NEAR(m[2][2], 0, 1e-6);
    view.OnCommand(32978);
    EXPECT_EQ(view.GetProjection().GetTrackballRotation(), geMatrix4::Identity());
    view.OnCommand(32977);
    EXPECT_NE(view.GetProjection().GetTrackballRotation(), geMatrix4::Identity());
}

bool g_calls[3];
bool First(b3dGraphicsView*, unsigned, int, int, const b3dViewEventRecord& r, b3dViewDocument*)
{
    g_calls[0] = true;
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    return false;
}
bool Second(b3dGraphicsView*, unsigned, int, int, const b3dViewEventRecord&, b3dViewDocument*)
{
    g_calls[1] = true;
    return true;
}
int g_count = 0;
bool Counting(b3dGraphicsView*, unsigned, int, int, const b3dViewEventRecord&, b3dViewDocument*)
{
    ++g_count;
    return false;
}

TEST_F(NavigationTest, DoubleClickHandlersAreCalledOnceInOrderUntilOneTakesIt)
{
    EXPECT_TRUE(view.AddLButtonDblClkCallback(Counting, nullptr));
    // The repeat is refused, yet the right button keeps a list of its own and accepts Counting
    // below.
    EXPECT_FALSE(view.AddLButtonDblClkCallback(Counting, nullptr));
    view.OnLButtonDblClk(0, 10, 10);
    EXPECT_EQ(g_count, 1);

    EXPECT_TRUE(view.AddRButtonDblClkCallback(First, nullptr));
    EXPECT_TRUE(view.AddRButtonDblClkCallback(Second, nullptr));
    EXPECT_TRUE(view.AddRButtonDblClkCallback(Counting, nullptr));
    view.appWorking = true;
    view.OnRButtonDblClk(0, 1, 1);
    EXPECT_FALSE(g_calls[0]);
    view.appWorking = false;
    view.OnRButtonDblClk(0, 1, 1);
    EXPECT_TRUE(g_calls[0] && g_calls[1]);
    // Still 1 from the left button: First passed the event on by returning false, and Second took
    // it before Counting's turn.
    EXPECT_EQ(g_count, 1);
}

class Surface : public b3dDrawable {
public:
    bool hit = true;
    bool IsSurface() const override { return true; }
    bool Draw(b3dGraphicsView*) override { return true; }
    void ComputeBoundingBox() override { m_boundingBox = geBox3({1.5, 2, -3}, {1.5, 2, -3}); }
    // The point is filled in even on a miss, so a caller has to go by the return value.
    bool Pick(b3dGraphicsView*, int, int, gePoint3& p, int& c, int& r, bool*) override
    {
        p = {1.5, 2, -3};
        c = r = 0;
        return hit;
    }
};

struct Readout : b3dPositionReadout {
    std::vector<std::vector<double>> texts;
    void Set3dPositionText(bool show, double x, double y, double z, bool) override
    {
        texts.push_back(show ? std::vector<double>{x, y, z} : std::vector<double>{});
    }
};

TEST_F(NavigationTest, APlainMoveShowsThePointUnderThePointer)
{
    Surface surface;
    Readout readout;
    scene.SetPositionReadout(&readout);
    scene.Add(&surface, false);
    view.OnMouseMove({}, 100, 100);
    surface.hit = false;
    view.OnMouseMove({}, 101, 100);
    ASSERT_EQ(readout.texts.size(), 2u);
    EXPECT_EQ(readout.texts[0], (std::vector<double>{1.5, 2, -3}));
    EXPECT_TRUE(readout.texts[1].empty());
    // A held button without the capture is hovering too.
    view.OnMouseMove({.left = true}, 102, 100);
    EXPECT_EQ(readout.texts.size(), 3u);
    // The surface is a local and dies before the fixture's scene, so it is taken out first.
    scene.Remove(&surface, false);
}

}  // namespace

}  // namespace b3dGraphicsViewNavigation_test
