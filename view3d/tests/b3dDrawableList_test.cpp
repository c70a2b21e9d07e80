/*
 * Exercises the scene list that orders, draws and measures drawables, without real rendering.
 * LogDrawable writes its name to a shared log when drawn, so the log's content is the drawing
 * order, while the recording view counts repaints in redraws. SceneTest joins an empty scene to
 * that view before a test starts. Drawables are locals of the test and so die before the fixture's
 * scene, which relies on them leaving the list by themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "view3d/b3dDrawable.h"
#include "view3d/b3dDrawableList.h"
#include "view3d/b3dRecordingView.h"

namespace {

// A drawable that notes its draws in a shared log and has a fixed box.
class LogDrawable : public b3dDrawable {
public:
    LogDrawable(std::string name, std::vector<std::string>* log, geBox3 box = {}, bool surface = false)
        : m_name(std::move(name)), m_log(log), m_box(box), m_surface(surface) {}

    // Returned by Draw after the name is logged, so a drawable that fails still appears in the
    // log.
    bool drawResult = true;
    int computes = 0;

    bool IsSurface() const override { return m_surface; }
    bool Draw(b3dGraphicsView*) override
    {
        m_log->push_back(m_name);
        return drawResult;
    }
    void ComputeBoundingBox() override
    {
        ++computes;
        // The result goes into the inherited m_boundingBox, which GetBoundingBox then reuses;
        // computes shows how often that reuse did not happen.
        m_boundingBox = m_box;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    geBox3 m_box;
    bool m_surface;
};

geBox3 Box(double lo, double hi) { return geBox3({lo, lo, lo}, {hi, hi, hi}); }

class SceneTest : public ::testing::Test {
protected:
    SceneTest() { scene.SetView(&view); }
    // Declared before the scene so that it is destroyed after it, as the scene was given its
    // address.
    b3dRecordingView view;
    b3dDrawableList scene;
    std::vector<std::string> log;
};

TEST_F(SceneTest, AnEmptySceneDrawsNothingAndHasNoExtents)
{
    scene.Draw(&view, true);
    EXPECT_TRUE(scene.GetBoundingBox(true).IsEmpty());
    b3dDrawableList noView;
    noView.Redraw();  // no view: nothing to repaint, and no crash
}

TEST_F(SceneTest, AddKeepsOneEntryInOrderAndRepaintsOnlyWhenAsked)
{
    LogDrawable a("a", &log), b("b", &log), c("c", &log);
    EXPECT_FALSE(a.IsShown());
    EXPECT_TRUE(scene.Add(&a, false));
    EXPECT_EQ(view.redraws, 0);
    EXPECT_TRUE(scene.Add(&b, true));
    EXPECT_EQ(view.redraws, 1);
    // The third argument puts c at the front, hence the order c, a, b below.
    EXPECT_TRUE(scene.Add(&c, false, true));
    // Adding a listed drawable again is refused, and no repaint follows even though one is asked
    // for: redraws stays at 1.
    EXPECT_FALSE(scene.Add(&a, true));
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(scene.GetCount(), 3);
    EXPECT_TRUE(a.IsShown());

    scene.Draw(&view, false);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(SceneTest, RemoveLeavesTheDrawableInNoScene)
{
    LogDrawable a("a", &log);
    scene.Add(&a, false);
    EXPECT_TRUE(scene.Remove(&a, true));
    EXPECT_EQ(view.redraws, 1);
    EXPECT_FALSE(a.IsShown());
    EXPECT_EQ(a.GetDrawableList(), nullptr);
    // Nothing is left to remove, so the result is false and the requested repaint is not made.
    EXPECT_FALSE(scene.Remove(&a, true));
    EXPECT_EQ(view.redraws, 1);
}

TEST_F(SceneTest, MovingToAnotherSceneLeavesTheFirst)
{
    LogDrawable a("a", &log);
    b3dDrawableList other;
    scene.Add(&a, false);
    // A drawable belongs to one scene at a time, so adding it here also takes it out of the first.
    other.Add(&a, false);
    EXPECT_FALSE(scene.Contains(&a));
    EXPECT_EQ(a.GetDrawableList(), &other);
}

TEST_F(SceneTest, HiddenDrawablesStayListedButAreNotDrawnOrCounted)
{
    LogDrawable a("a", &log, Box(0, 1)), b("b", &log, Box(5, 9));
    scene.Add(&a, false);
    scene.Add(&b, false);
    // The second argument asks for a repaint, as with Add; false leaves the counter at 0.
    b.SetVisible(false, false);
    EXPECT_EQ(view.redraws, 0);
    EXPECT_TRUE(scene.Contains(&b));

    scene.Draw(&view, true);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(scene.GetBoundingBox(true), Box(0, 1));

    b.SetVisible(true, true);
    EXPECT_EQ(view.redraws, 1);
    // With b visible again the box spans both: 0 to 1 joined with 5 to 9 gives 0 to 9.
    EXPECT_EQ(scene.GetBoundingBox(true), Box(0, 9));
    b.Redraw();
    EXPECT_EQ(view.redraws, 2);
}

TEST_F(SceneTest, SurfacesComeFirstAndOnlyWhenAsked)
{
    // The surface is added last yet drawn first, and its larger box counts only when surfaces are
    // asked for.
    LogDrawable plain("plain", &log, Box(0, 1)), surface("surface", &log, Box(-4, 4), true);
    scene.Add(&plain, false);
    scene.Add(&surface, false);

    scene.Draw(&view, true);
    EXPECT_EQ(log, (std::vector<std::string>{"surface", "plain"}));
    log.clear();
    scene.Draw(&view, false);
    EXPECT_EQ(log, std::vector<std::string>{"plain"});

    EXPECT_EQ(scene.GetBoundingBox(false), Box(0, 1));
    EXPECT_EQ(scene.GetBoundingBox(true), Box(-4, 4));
}

TEST_F(SceneTest, AFailingDrawEndsItsPassAndAFailingSurfaceEndsTheWholeDrawing)
{
    LogDrawable s1("s1", &log, {}, true), s2("s2", &log, {}, true), p1("p1", &log), p2("p2", &log);
    for (b3dDrawable* d : std::vector<b3dDrawable*>{&s1, &s2, &p1, &p2})
        scene.Add(d, false);

    // Surfaces and plain drawables are separate passes: p1 stops the second one, so only p2 is
    // missing.
    p1.drawResult = false;
    scene.Draw(&view, true);
    EXPECT_EQ(log, (std::vector<std::string>{"s1", "s2", "p1"}));

    log.clear();
    // A failure in the surface pass skips s2 and the plain pass as well, leaving s1 alone in the
    // log.
    s1.drawResult = false;
    scene.Draw(&view, true);
    EXPECT_EQ(log, std::vector<std::string>{"s1"});
}

TEST_F(SceneTest, TheBoxIsCachedUntilInvalidated)
{
    LogDrawable a("a", &log, Box(1, 2));
    // The first call computes and the second reuses the box, so computes is 1 until the
    // invalidation forces another.
    EXPECT_EQ(a.GetBoundingBox(), Box(1, 2));
    a.GetBoundingBox();
    EXPECT_EQ(a.computes, 1);
    a.InvalidateBoundingBox();
    a.GetBoundingBox();
    EXPECT_EQ(a.computes, 2);

    LogDrawable none("none", &log);
    none.GetBoundingBox();
    none.GetBoundingBox();
    EXPECT_EQ(none.computes, 2);  // an empty box stays unset and is asked again
}

TEST_F(SceneTest, DestroyingAListedDrawableRemovesItAndRepaints)
{
    auto a = std::make_unique<LogDrawable>("a", &log);
    scene.Add(a.get(), false);
    // The drawable was added without a repaint, so the single redraw counted below comes from its
    // destruction.
    a.reset();
    EXPECT_EQ(scene.GetCount(), 0);
    EXPECT_EQ(view.redraws, 1);

    // A scene that goes first leaves its drawables in none.
    LogDrawable b("b", &log);
    {
        b3dDrawableList shortLived;
        // The list dies before b here; b must forget it, or its own destructor would later reach a
        // dead scene.
        shortLived.Add(&b, false);
    }
    EXPECT_EQ(b.GetDrawableList(), nullptr);
}

}  // namespace
