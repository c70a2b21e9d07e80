#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/b3dDrawable.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dPositionReadout.h"
#include "geometry/b3dRecordingView.h"

namespace b3dDrawableList_test {

namespace {

// A drawable that notes its draws in a shared log and has a fixed box.
class LogDrawable : public b3dDrawable {
public:
    // The log is shared and not owned; several drawables write to the same one, so its order is
    // the draw order across the scene. Without a box argument the drawable has an empty box.
    LogDrawable(std::string name, std::vector<std::string>* log, geBox3 box = {}, bool surface = false)
        : m_name(std::move(name)), m_log(log), m_box(box), m_surface(surface) {}

    // What Draw returns after logging, so a failing drawable still shows up in the log.
    bool drawResult = true;
    int computes = 0;

    bool IsSurface() const override { return m_surface; }
    bool Draw(b3dGraphicsView*) override
    {
        m_log->push_back(m_name);
        return drawResult;
    }
    // Counts each call, which lets a test tell a cached box from one computed again.
    void ComputeBoundingBox() override
    {
        ++computes;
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
    // The view is declared before the scene, so it is built first and destroyed last, and the
    // scene's pointer to it stays good for the scene's whole life.
    SceneTest() { scene.SetView(&view); }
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
    // The third argument puts the drawable at the front, which is why c is drawn before a and b
    // below.
    EXPECT_TRUE(scene.Add(&c, false, true));
    // Adding a listed drawable again is refused, and the repaint asked for is not done either: the
    // count stays at 1.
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
    // The second removal finds nothing, so it returns false and causes no repaint although one is
    // asked for.
    EXPECT_FALSE(scene.Remove(&a, true));
    EXPECT_EQ(view.redraws, 1);
}

TEST_F(SceneTest, MovingToAnotherSceneLeavesTheFirst)
{
    LogDrawable a("a", &log);
    b3dDrawableList other;
    scene.Add(&a, false);
    // A drawable belongs to one scene at a time: adding it here takes it out of the first without
    // a call to Remove.
    other.Add(&a, false);
    EXPECT_FALSE(scene.Contains(&a));
    EXPECT_EQ(a.GetDrawableList(), &other);
}

TEST_F(SceneTest, HiddenDrawablesStayListedButAreNotDrawnOrCounted)
{
    LogDrawable a("a", &log, Box(0, 1)), b("b", &log, Box(5, 9));
    scene.Add(&a, false);
    scene.Add(&b, false);
    b.SetVisible(false, false);
    // The second argument of SetVisible asks for the repaint, and here it is false.
    EXPECT_EQ(view.redraws, 0);
    EXPECT_TRUE(scene.Contains(&b));

    scene.Draw(&view, true);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_EQ(scene.GetBoundingBox(true), Box(0, 1));

    b.SetVisible(true, true);
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(scene.GetBoundingBox(true), Box(0, 9));
    // The drawable has no view of its own at hand here; its repaint reaches the one its scene was
    // given.
    b.Redraw();
    EXPECT_EQ(view.redraws, 2);
}

TEST_F(SceneTest, SurfacesComeFirstAndOnlyWhenAsked)
{
    // The surface is added last and must still be drawn first. Its box encloses the plain one, so
    // the extents show whether it was counted.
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

// Surfaces and the other drawables are drawn in two passes. A failure in the second skips only
// what follows it there, while a failure among the surfaces also cancels the second pass.
TEST_F(SceneTest, AFailingDrawEndsItsPassAndAFailingSurfaceEndsTheWholeDrawing)
{
    LogDrawable s1("s1", &log, {}, true), s2("s2", &log, {}, true), p1("p1", &log), p2("p2", &log);
    for (b3dDrawable* d : std::vector<b3dDrawable*>{&s1, &s2, &p1, &p2})
        scene.Add(d, false);

    // p2 is missing from the log because p1 fails before it.
    p1.drawResult = false;
    scene.Draw(&view, true);
    EXPECT_EQ(log, (std::vector<std::string>{"s1", "s2", "p1"}));

    log.clear();
    // Neither s2 nor the plain drawables are reached, so s1 stands alone.
    s1.drawResult = false;
    scene.Draw(&view, true);
    EXPECT_EQ(log, std::vector<std::string>{"s1"});
}

TEST_F(SceneTest, TheBoxIsCachedUntilInvalidated)
{
    LogDrawable a("a", &log, Box(1, 2));
    EXPECT_EQ(a.GetBoundingBox(), Box(1, 2));
    a.GetBoundingBox();
    // The second call must be answered from the cache, leaving the count at 1 until the box is
    // invalidated.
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
    // The drawable was added without a repaint, so the single one counted below comes from its
    // destruction.
    a.reset();
    EXPECT_EQ(scene.GetCount(), 0);
    EXPECT_EQ(view.redraws, 1);

    // A scene that goes first leaves its drawables in none.
    LogDrawable b("b", &log);
    {
        // The inner block ends the scene while b lives on. Without the reset of its scene pointer,
        // b would later reach into a destroyed scene.
        b3dDrawableList shortLived;
        shortLived.Add(&b, false);
    }
    EXPECT_EQ(b.GetDrawableList(), nullptr);
}

// A surface that answers picks as told: a strict hit, a loose hit, or none.
class PickSurface : public b3dDrawable {
public:
    enum Answer { Miss, Strict, Loose };
    // The point serves as the hit position and also as a box of no size.
    PickSurface(Answer answer, gePoint3 point) : answer(answer), point(point) {}
    Answer answer;
    gePoint3 point;
    // The cell reported with each hit, with values unlike any coordinate used for the points, so a
    // cell read-out cannot be mistaken for a position.
    int column = 7, row = 9;
    // Counts every question, misses included, so a test can prove that a surface was not asked at
    // all.
    int picks = 0;

    bool IsSurface() const override { return true; }
    bool Draw(b3dGraphicsView*) override { return true; }
    void ComputeBoundingBox() override { m_boundingBox = geBox3(point, point); }
    bool Pick(b3dGraphicsView*, int, int, gePoint3& p, int& c, int& r, bool* loose) override
    {
        ++picks;
        // A loose hit is given only to a caller that passes `loose`; for a null pointer it counts
        // as a miss. On a miss the outputs stay untouched.
        if (answer == Miss || (answer == Loose && !loose))
            return false;
        if (loose)
            *loose = true;
        p = point;
        c = column;
        r = row;
        return true;
    }
};

// A height-grid surface: its read-out knows normals and the height of its grid's origin.
class GridSurface : public PickSurface, public b3dSurfaceReadout {
public:
    using PickSurface::PickSurface;
    bool hasNormal = true;
    bool GetReadoutNormal(int, int, gePoint3& n) const override
    {
        // A unit vector, as 0.36 + 0.64 = 1. It is filled in even when the result is false, so the
        // caller has to heed the result.
        n = {0, 0.6, 0.8};
        return hasNormal;
    }
    double GetReadoutOriginZ() const override { return -2.0; }
};

// Keeps each text it is sent, in order, so tests can check how often the read-out was written as
// well as what it shows last.
struct Readout : b3dPositionReadout {
    struct Text {
        bool show;
        double x, y, z;
        bool xyOnly;
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> texts;
    void Set3dPositionText(bool show, double x, double y, double z, bool xyOnly) override
    {
        texts.push_back({show, x, y, z, xyOnly});
    }
};

class PickTest : public SceneTest {
protected:
    PickTest()
    {
        scene.SetPositionReadout(&readout);
        // The keys are read through `this` at each call, so a test changes them between picks
        // simply by assigning `keys`.
        scene.SetKeyStateSource([this] { return keys; });
    }
    Readout readout;
    b3dModifierKeys keys;
    // The text that wipes the read-out: not shown, with all values zero.
    static constexpr Readout::Text Cleared{false, 0, 0, 0, false};
};

TEST_F(PickTest, TheReadOutFollowsTheModifierKeys)
{
    GridSurface grid(PickSurface::Strict, {1, 2, 3});
    PickSurface plain(PickSurface::Strict, {4, 5, 6});
    struct Case {
        const char* name;
        b3dModifierKeys keys;
        b3dDrawable* surface;
        Readout::Text expected;
    };
    // Keys are listed as shift, ctrl, alt. The height in the second case is 3 - (-2) = 5, measured
    // from the grid's origin, and the cell case keeps the point's own z of 3.
    const Case cases[] = {
        {"no keys", {}, &grid, {true, 1, 2, 3, false}},
        {"shift: height above the grid's origin", {true, false, false}, &grid, {true, 1, 2, 5, false}},
        {"shift on another surface", {true, false, false}, &plain, {true, 4, 5, 6, false}},
        {"shift+ctrl: the cell", {true, true, false}, &grid, {true, 7, 9, 3, false}},
        {"shift+alt: the normal", {true, false, true}, &grid, {true, 0, 0.6, 0.8, false}},
        {"shift+alt elsewhere falls through", {true, false, true}, &plain, {true, 4, 5, 6, false}},
    };
    for (const Case& c : cases) {
        // A scene of its own for each case means that only the surface under test answers and
        // exactly one text is written.
        b3dDrawableList one;
        one.SetPositionReadout(&readout);
        one.SetKeyStateSource([&c] { return c.keys; });
        one.Add(c.surface, false);
        readout.texts.clear();
        EXPECT_TRUE(one.Pick(&view, 10, 10)) << c.name;
        EXPECT_EQ(readout.texts, std::vector<Readout::Text>{c.expected}) << c.name;
        one.Remove(c.surface, false);
    }
    // A grid without a normal at the cell clears the read-out, unlike a surface with no grid
    // read-out, which falls back to the point.
    grid.hasNormal = false;
    keys = {true, false, true};
    scene.Add(&grid, false);
    scene.Pick(&view, 0, 0);
    EXPECT_EQ(readout.texts.back(), Cleared);
}

TEST_F(PickTest, AnOutPointTakesTheFirstStrictHitAndWritesNothing)
{
    PickSurface loose(PickSurface::Loose, {9, 9, 9}), first(PickSurface::Strict, {1, 1, 1}),
        second(PickSurface::Strict, {2, 2, 2});
    LogDrawable notASurface("plain", &log, Box(0, 1));
    // The plain drawable comes first in the list to show that a pick passes over it, and the loose
    // surface sits between the two strict ones.
    for (b3dDrawable* d : std::vector<b3dDrawable*>{&notASurface, &first, &loose, &second})
        scene.Add(d, false);
    gePoint3 hit;
    EXPECT_TRUE(scene.Pick(&view, 3, 4, &hit));
    EXPECT_EQ(hit, gePoint3(1, 1, 1));
    // The search ends at the first strict hit, so the surfaces after it are never asked.
    EXPECT_EQ(loose.picks + second.picks, 0);
    EXPECT_TRUE(readout.texts.empty());

    // Without an out point every surface answers and the last one's text stands.
    EXPECT_TRUE(scene.Pick(&view, 3, 4));
    // The texts follow the order of the list. The loose hit shows x and y only, with z as 0.
    EXPECT_EQ(readout.texts, (std::vector<Readout::Text>{{true, 1, 1, 1, false}, {true, 9, 9, 0, true},
                                                         {true, 2, 2, 2, false}}));
}

TEST_F(PickTest, HiddenSurfacesAndHiddenSurfaceModeClearTheReadOut)
{
    PickSurface surface(PickSurface::Strict, {1, 2, 3});
    // Starts with a real value, so that finding it unset shows that a failed pick resets the out
    // point.
    gePoint3 hit(5, 5, 5);
    EXPECT_FALSE(scene.Pick(&view, 0, 0, &hit));  // empty scene
    EXPECT_TRUE(hit.IsUnset());

    scene.Add(&surface, false);
    surface.SetVisible(false, false);
    EXPECT_FALSE(scene.Pick(&view, 0, 0, &hit));
    EXPECT_EQ(surface.picks, 0);

    surface.SetVisible(true, false);
    // The surface itself is visible again here; the view's setting alone keeps it from being
    // asked.
    view.SetSurfacesShown(false);
    EXPECT_FALSE(scene.Pick(&view, 0, 0));
    EXPECT_EQ(surface.picks, 0);
    // One clearing for each of the three failed picks, with or without an out point.
    EXPECT_EQ(readout.texts, (std::vector<Readout::Text>(3, Cleared)));
}

TEST_F(PickTest, ALooseHitShowsXYOnlyAndAMissClearsOnce)
{
    // The z of 99 must not show up in a text, as a loose hit gives no height.
    PickSurface loose(PickSurface::Loose, {1.5, 2.5, 99});
    scene.Add(&loose, false);
    keys = {true, true, false};
    EXPECT_TRUE(scene.Pick(&view, 0, 0));
    // Shift and ctrl give the cell for a loose hit too, again with z as 0.
    EXPECT_EQ(readout.texts.back(), (Readout::Text{true, 7, 9, 0, true}));
    keys = {};
    scene.Pick(&view, 0, 0);
    EXPECT_EQ(readout.texts.back(), (Readout::Text{true, 1.5, 2.5, 0, true}));

    // A later miss does not wipe what an earlier surface wrote.
    PickSurface miss(PickSurface::Miss, {});
    // Added after the loose surface, so its miss comes once the text has been written.
    scene.Add(&miss, false);
    readout.texts.clear();
    scene.Pick(&view, 0, 0);
    EXPECT_EQ(readout.texts.size(), 1u);
    loose.answer = PickSurface::Miss;
    readout.texts.clear();
    scene.Pick(&view, 0, 0);
    // Both surfaces miss now, yet the read-out is cleared once for the whole pick and not once per
    // surface.
    EXPECT_EQ(readout.texts, std::vector<Readout::Text>{Cleared});
}

TEST_F(PickTest, ShiftCtrlAltSendsTheExtentsToTheDebugLog)
{
    std::vector<std::wstring> logged;
    scene.SetDebugLog([&](const std::wstring& text) { logged.push_back(text); });
    LogDrawable a("a", &log, Box(-1, 2));
    scene.Add(&a, false);
    // Two of the three keys are not enough; asking for the extents logs only when all three are
    // down.
    keys = {true, true, false};
    scene.GetBoundingBox(true);
    EXPECT_TRUE(logged.empty());
    keys = {true, true, true};
    scene.GetBoundingBox(true);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], L"Bounding Box: blc = (-1.000, -1.000, -1.000) trc = (2.000, 2.000, 2.000)\r\nNum objects "
                         L"visible = 1");
}

}  // namespace

}  // namespace b3dDrawableList_test
