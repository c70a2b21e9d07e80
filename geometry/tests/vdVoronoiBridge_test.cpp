/*
 * Checks the Voronoi bridge from building to release: how contours become sites, the largest
 * clearance, the walks along the inner edges, and how a build ends when it fails or is cancelled.
 * Each test puts contours into a group, builds a bridge from it and then queries the bridge or
 * sends a recording visitor through it. Most use the real toolkit; a scripted one and a replaced
 * clock stand in where restarts and time limits matter. The fixture swaps the program's texts,
 * progress bar and messages for fakes, which are global and so are put back after each test.
 */
#include "geometry/vdVoronoiBridge.h"

#include "util/tests/utTestAppServices.h"
#include "geometry/gePoint3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdFakeVoronoiKit.h"
#include "geometry/vdProgress.h"
#include "geometry/vdVisitor.h"
#include "geometry/tests/vdBridgeTestShapes.h"
#include "util/utMessagePresenter.h"
#include "util/tests/utTestStrings.h"
#include "util/utStringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace vdVoronoiBridge_test {

namespace {

using bridge_shapes::Polygon;
using bridge_shapes::Square;
using bridge_shapes::XY;

// The points go counter-clockwise and the first is not repeated at the end.
std::vector<XY> RegularPolygon(double cx, double cy, double r, int n)
{
    std::vector<XY> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// Each contour pointer belongs in one group only. The tests hand over freshly made contours and
// never delete them themselves.
std::unique_ptr<vdContourGroup> Group(const std::vector<vdContour*>& contours)
{
    auto g = std::make_unique<vdContourGroup>(true);
    for (vdContour* c : contours)
        g->AddContour(c);
    return g;
}

// The texts the bridge shows, with a format for the restart count.
class BridgeStrings : public utStringSource {
public:
    // Public so that a test can change the texts while the source is installed.
    std::map<unsigned, std::wstring> texts{{103, L"no nesting"},
                                           {116, L"Preparing"},
                                           {212, L"diagram failed"},
                                           {721, L"gave up after %d restarts"}};
    // An unknown id answers false and leaves the caller's text untouched.
    bool Find(unsigned id, std::wstring& text) const override
    {
        const auto it = texts.find(id);
        if (it == texts.end())
            return false;
        text = it->second;
        return true;
    }
};

// A bar without a window; the test decides whether the user has pressed cancel.
struct FakeBar : utProgressBar {
    // Static because the bars are made and held by the progress object, out of a test's reach. The
    // value would carry over into the next test, so SetUp resets it.
    static inline bool cancelPressed = false;
    static inline std::vector<std::wstring> made; // the texts of the bars made
    // A cancel is reported both by a false result here and through IsCancelled, so code that looks
    // at either one notices it.
    bool SetPercent(int) override { return !cancelPressed; }
    bool Update() override { return !cancelPressed; }
    bool IsCancelled() override { return cancelPressed; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring& text)
    {
        made.push_back(text);
        return std::make_unique<FakeBar>();
    }
};

// Installs the fakes before each test and takes them out afterwards. Both the string source and
// the bar maker are global, so without TearDown later tests would get these texts and bars.
class VoronoiBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strings = std::make_shared<BridgeStrings>();
        utSetStringSource(m_strings);
        vdProgress::SetBarMaker(&FakeBar::Make);
        FakeBar::cancelPressed = false;
        FakeBar::made.clear();
    }
    void TearDown() override
    {
        vdProgress::SetBarMaker(nullptr);
        utSetStringSource(nullptr);
    }
    // Returns the texts of the messages so far, in order. It also expects the same style of each,
    // so any test calling it fails if a message comes up with another style.
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : m_messages.Shown()) {
            EXPECT_EQ(r.style, 0x80u);
            texts.push_back(r.text);
        }
        return texts;
    }

    // The same object that is installed as the string source, so a change to its texts takes
    // effect at once.
    std::shared_ptr<BridgeStrings> m_strings;
    utScopedMessageResponder m_messages;
};

// What a walk handed over, in order.
struct Recorder : vdVisitor {
    struct Step {
        int edge;
        bool reversed, second;
    };
    // One list per BeginCurve. VisitElement appends to the last, so an element arriving before any
    // curve has begun would be an error.
    std::vector<std::vector<Step>> curves;
    int begins = 0, ends = 0;
    bool cornersMarked = false;
    // Counts down with each accepted element and refuses at 0. With 2, two elements are recorded
    // and the third is refused. The default of -1 moves away from 0 and so never refuses.
    int refuseAt = -1; // answer false at this element

    bool BeginVisit(bool marked, vdVoronoiBridge&) override
    {
        cornersMarked = marked;
        ++begins;
        return true;
    }
    bool BeginCurve(vdVoronoiBridge&) override
    {
        curves.emplace_back();
        return true;
    }
    bool VisitElement(int edge, bool reversed, bool second, vdVoronoiBridge&) override
    {
        if (refuseAt == 0)
            return false;
        --refuseAt;
        curves.back().push_back({edge, reversed, second});
        return true;
    }
    // Counted separately from the begins, because a walk that was refused halfway must not get
    // here.
    bool EndVisit(vdVoronoiBridge&) override
    {
        ++ends;
        return true;
    }
};

// A node with practically no clearance lies on the input itself, so such an edge starts or ends at
// a contour. The small bound allows for rounding.
bool TouchesInput(const vdVoronoiBridge& b, int e)
{
    const vdKitEdge& edge = b.Kit().Edge(e);
    return b.Kit().Node(edge.n1).clearance < 1e-10 || b.Kit().Node(edge.n2).clearance < 1e-10;
}

TEST_F(VoronoiBridgeTest, NoInputFailsWithoutAMessage)
{
    vdVoronoiBridge bridge;
    EXPECT_FALSE(bridge.Build(nullptr, true, true, true, true, true, false, nullptr));
    EXPECT_TRUE(bridge.IsFailed());
    vdContourGroup empty(true);
    EXPECT_FALSE(bridge.Build(&empty, true, true, true, true, true, false, nullptr));
    EXPECT_TRUE(bridge.IsFailed());
    EXPECT_EQ(bridge.GetMaxClearance(), 0.0);
    Recorder r;
    // After a failed build the walk is refused before the visitor hears of it, and the largest
    // clearance is 0 rather than a leftover value.
    EXPECT_FALSE(bridge.VisitOffsets(&r, true));
    EXPECT_EQ(r.begins, 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VoronoiBridgeTest, LargestClearanceIsTheLargestInscribedCircle)
{
    struct Case {
        const char* name;
        std::vector<vdContour*> contours;
        bool keepArcs;
        bool metric;
        double expected, tol;
    };
    // Square annulus: the largest circle sits in a corner, touching two outer sides and the
    // hole's corner: r = 3 sqrt(2) / (1 + sqrt(2)).
    const double annulus = 3 * std::sqrt(2.0) / (1 + std::sqrt(2.0));
    // In the last case the centre (r, r) must lie r away from the hole's corner (3, 3). So (3 - r)
    // * sqrt(2) = r, which gives r of about 1.757, more than the 1.5 that fits in the straight
    // channel of width 3.
    Case cases[] = {
        {"square", {Polygon(Square(0, 0, 10))}, true, true, 5.0, 1e-9},
        {"square given clockwise", {Polygon(Square(0, 0, 10, false))}, true, true, 5.0, 1e-9},
        {"circle of four arcs", {vdContour::CreateCircle(0, 0, 5, 0.001, 0)}, true, true, 5.0, 0.01},
        // Flattened, the chords of each quarter are longest mid-arc, where they stray a little
        // further than the flattening tolerance (0.01 mm, 0.0003937 inch) from the circle.
        {"circle of four arcs, flattened", {vdContour::CreateCircle(0, 0, 5, 0.001, 0)}, false, true, 5.0, 0.012},
        {"circle in an inch job", {vdContour::CreateCircle(0, 0, 5, 0.001, 0)}, false, false, 5.0, 0.0005},
        // Both given counter-clockwise: the nesting turns the hole round.
        {"square with a square hole", {Polygon(Square(0, 0, 10)), Polygon(Square(3, 3, 4))}, true, true, annulus, 1e-9},
    };
    for (Case& c : cases) {
        auto group = Group(c.contours);
        vdVoronoiBridge bridge;
        // The metric flag matters only where arcs are flattened: it decides which of the two
        // tolerances applies, hence the tighter bound for the inch case.
        ASSERT_TRUE(bridge.Build(group.get(), true, c.metric, c.keepArcs, true, true, false, nullptr)) << c.name;
        EXPECT_NEAR(bridge.GetMaxClearance(), c.expected, c.tol) << c.name;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VoronoiBridgeTest, ContoursBecomeSites)
{
    struct Case {
        const char* name;
        vdContour* contour;
        bool keepArcs;
        bool metric;
        int points, segments, arcs;
    };
    Case cases[] = {
        // A closed contour closes onto its first point without a point of its own.
        {"closed square", Polygon(Square(0, 0, 10)), true, true, 4, 4, 0},
        {"open polyline", Polygon({{0, 0}, {10, 0}, {10, 10}}, false), true, true, 3, 2, 0},
        {"circle, arcs kept", vdContour::CreateCircle(0, 0, 5, 0.001, 0), true, true, 4, 0, 4},
        // Flattened at 0.01 mm: a quarter of radius 5 takes ceil((pi / 2) / (2 acos(1 - 0.01 / 5)))
        // = 13 chords.
        {"circle, arcs flattened", vdContour::CreateCircle(0, 0, 5, 0.001, 0), false, true, 52, 52, 0},
        // At 0.0003937007874 inch: 63 chords a quarter.
        {"circle, arcs flattened in inches", vdContour::CreateCircle(0, 0, 5, 0.001, 0), false, false, 252, 252, 0},
    };
    // A closed contour has as many points as segments, so a flattened circle gives 4 * 13 = 52 of
    // each, or 4 * 63 = 252 in inches. Arcs that are kept are counted apart and add no segments.
    for (Case& c : cases) {
        auto group = Group({c.contour});
        vdVoronoiBridge bridge;
        ASSERT_TRUE(bridge.Build(group.get(), false, c.metric, c.keepArcs, false, true, false, nullptr)) << c.name;
        EXPECT_EQ(bridge.Kit().InputPointCount(), c.points) << c.name;
        EXPECT_EQ(bridge.Kit().InputSegmentCount(), c.segments) << c.name;
        EXPECT_EQ(bridge.Kit().ArcCount(), c.arcs) << c.name;
    }
}

// Differs from an empty group, where Build fails: a contour of a single point adds no site, yet
// the build and the walk succeed and just have nothing to deliver.
TEST_F(VoronoiBridgeTest, SinglePointsGiveAnEmptyDiagram)
{
    auto* dot = new vdContour(0, 0.001);
    dot->MoveTo(3, 4);
    auto group = Group({dot});
    vdVoronoiBridge bridge;
    EXPECT_TRUE(bridge.Build(group.get(), false, true, true, true, true, false, nullptr));
    EXPECT_EQ(bridge.Kit().InputPointCount(), 0);
    EXPECT_EQ(bridge.Kit().EdgeCount(), 0);
    Recorder r;
    EXPECT_TRUE(bridge.VisitOffsets(&r, true));
    EXPECT_TRUE(r.curves.empty());
    EXPECT_EQ(bridge.GetMaxClearance(), 0.0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VoronoiBridgeTest, WalksAreClosedToursThatPassEachEdgeOncePerSide)
{
    // The hole's corners bend away from the area, so their edges are corner edges.
    auto group = Group({Polygon(Square(0, 0, 10)), Polygon(Square(3, 3, 4, false)), Polygon(Square(20, 0, 6))});
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(group.get(), true, true, true, true, true, false, nullptr));
    const vdVoronoiKit& kit = bridge.Kit();

    int corners = 0;
    for (int e : kit.InnerEdges())
        corners += bridge.IsCorner(e);
    // Without a corner edge the walk that skips them would equal the full one, and the comparison
    // below would prove nothing.
    ASSERT_GT(corners, 0);

    for (bool visitAll : {false, true}) {
        Recorder r;
        ASSERT_TRUE(bridge.VisitOffsets(&r, visitAll));
        EXPECT_TRUE(r.cornersMarked);
        EXPECT_EQ(r.begins, 1);
        EXPECT_EQ(r.ends, 1);
        EXPECT_GE(r.curves.size(), 3u) << "outside the hole, around the hole, the second square";

        // Holds, for each edge, the second flags in the order in which they came, across all
        // curves.
        std::map<int, std::vector<bool>> passes;
        size_t passed = 0;
        for (const auto& curve : r.curves) {
            ASSERT_FALSE(curve.empty());
            for (size_t i = 0; i < curve.size(); ++i) {
                passes[curve[i].edge].push_back(curve[i].second);
                // Checked only for the full walk, since leaving out corner edges opens gaps
                // between neighbouring elements.
                if (visitAll) {
                    // Without gaps: each element starts where the one before ended, and the
                    // last ends where the first began.
                    const auto& a = curve[i];
                    // The modulo compares the last element with the first, which is what makes the
                    // curve closed.
                    const auto& b = curve[(i + 1) % curve.size()];
                    const vdKitEdge& ea = kit.Edge(a.edge);
                    const vdKitEdge& eb = kit.Edge(b.edge);
                    // An edge runs from n1 to n2. Passed in reverse it ends at n1 and begins at
                    // n2, so the end of one element and the start of the next are chosen by their
                    // own flags.
                    EXPECT_EQ(a.reversed ? ea.n1 : ea.n2, b.reversed ? eb.n2 : eb.n1) << "curve step " << i;
                }
            }
        }
        // Must be read before the loop below: looking up a skipped edge with passes[e] inserts an
        // empty entry and would raise the count.
        passed = passes.size();
        for (int e : kit.InnerEdges()) {
            const bool skipped = !visitAll && bridge.IsCorner(e);
            // Exactly two passes, the first flagged false and the second true. A third pass or a
            // swapped order fails as well.
            const std::vector<bool> expected = skipped ? std::vector<bool>{} : std::vector<bool>{false, true};
            EXPECT_EQ(passes[e], expected) << "edge " << e << (bridge.IsCorner(e) ? " (corner)" : "");
        }
        // The loop above looks at inner edges only. Equal counts rule out that the walk also
        // passed an edge outside that set.
        EXPECT_EQ(passed, visitAll ? kit.InnerEdges().size() : kit.InnerEdges().size() - corners);
    }
}

// A joint between 200 chords turns by only 360 / 200 = 1.8 degrees and counts as smooth, while a
// square's 90 degree corner is real. The edges marked as corners are those at the smooth joints.
TEST_F(VoronoiBridgeTest, FlatteningJointsAreCornersAndRealCornersAreNot)
{
    struct Case {
        const char* name;
        vdContour* contour;
        bool keepArcs;
        bool touchingAreCorners;
    };
    Case cases[] = {
        {"square", Polygon(Square(0, 0, 10)), true, false},
        {"200 chords", Polygon(RegularPolygon(0, 0, 5, 200)), true, true},
        {"circle of arcs", vdContour::CreateCircle(0, 0, 5, 0.001, 0), true, true},
    };
    for (Case& c : cases) {
        auto group = Group({c.contour});
        vdVoronoiBridge bridge;
        ASSERT_TRUE(bridge.Build(group.get(), true, true, c.keepArcs, true, true, false, nullptr)) << c.name;
        ASSERT_TRUE(bridge.CornersMarked());
        int touching = 0, marked = 0;
        for (int e : bridge.Kit().InnerEdges()) {
            if (TouchesInput(bridge, e)) {
                ++touching;
                EXPECT_EQ(bridge.IsCorner(e), c.touchingAreCorners) << c.name << " edge " << e;
            } else if (!c.touchingAreCorners) {
                EXPECT_FALSE(bridge.IsCorner(e)) << c.name << " edge " << e;
            }
            marked += bridge.IsCorner(e);
        }
        // Keeps the loop from passing without having met a single edge at the outline.
        EXPECT_GE(touching, 4) << c.name;
        if (c.touchingAreCorners) {
            EXPECT_GE(marked, touching) << c.name;
        }
    }

    // Without marking nothing is a corner.
    auto group = Group({Polygon(RegularPolygon(0, 0, 5, 200))});
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(group.get(), true, true, true, false, true, false, nullptr));
    EXPECT_FALSE(bridge.CornersMarked());
    // Goes over all edges, including those outside the area, to show that no mark is left
    // anywhere.
    for (int e = 0; e < bridge.Kit().EdgeCount(); ++e)
        EXPECT_FALSE(bridge.IsCorner(e));
}

TEST_F(VoronoiBridgeTest, RefusedWalkLeavesTheBridgeUsable)
{
    auto group = Group({Polygon(Square(0, 0, 10))});
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(group.get(), true, true, true, true, true, false, nullptr));
    Recorder refusing;
    // Lets two elements through and refuses the third, so the walk breaks off in the middle of a
    // curve.
    refusing.refuseAt = 2;
    EXPECT_FALSE(bridge.VisitOffsets(&refusing, true));
    // A refusal ends the walk at once, without the closing EndVisit call.
    EXPECT_EQ(refusing.ends, 0);
    EXPECT_FALSE(bridge.VisitOffsets(nullptr, true));
    Recorder r;
    EXPECT_TRUE(bridge.VisitOffsets(&r, true));
    EXPECT_EQ(r.curves.size(), 1u);
    // The walk after the refused one is complete again: a single tour that passes each inner edge
    // once per side.
    EXPECT_EQ(r.curves[0].size(), 2 * bridge.Kit().InnerEdges().size());
}

TEST_F(VoronoiBridgeTest, ToolkitPointsConvertToWorldPoints)
{
    auto group = Group({Polygon(Square(100, 200, 10))});
    vdVoronoiBridge bridge;
    ASSERT_TRUE(bridge.Build(group.get(), true, true, true, true, true, false, nullptr));
    ASSERT_NEAR(bridge.GetMaxClearance(), 5.0, 1e-9);
    const vdVoronoiKit& kit = bridge.Kit();
    // Searches both ends of each inner edge for the node with the largest clearance. The test for
    // a negative index accepts the first node unconditionally.
    int best = -1;
    for (int e : kit.InnerEdges())
        for (int n : {kit.Edge(e).n1, kit.Edge(e).n2})
            if (best < 0 || kit.Node(n).clearance > kit.Node(best).clearance)
                best = n;
    gePoint3 p(kit.Node(best).x, kit.Node(best).y, kit.Node(best).clearance);
    // Converts in place. X and y are positions, so the shift away from the origin matters for
    // them, while z holds a clearance, a distance that is only scaled: the centre (105, 205) with
    // radius 5.
    bridge.ToWorld(p);
    EXPECT_NEAR(p.x, 105.0, 1e-9);
    EXPECT_NEAR(p.y, 205.0, 1e-9);
    EXPECT_NEAR(p.z, 5.0, 1e-9);
    EXPECT_NEAR(bridge.ToKitDistance(5.0), kit.Node(best).clearance, 1e-6);
}

TEST_F(VoronoiBridgeTest, TwoBridgesLiveAtOnceAndReleaseOnlyTheirOwn)
{
    auto small = Group({Polygon(Square(0, 0, 10))});
    auto large = Group({Polygon(Square(100, 100, 40))});
    vdVoronoiBridge a, b;
    ASSERT_TRUE(a.Build(small.get(), true, true, true, true, true, false, nullptr));
    ASSERT_TRUE(b.Build(large.get(), true, true, true, true, true, false, nullptr));
    EXPECT_NEAR(a.GetMaxClearance(), 5.0, 1e-9);
    EXPECT_NEAR(b.GetMaxClearance(), 20.0, 1e-9);
    // Only the first bridge is released. The second must keep its diagram, so the two may not
    // share any global toolkit state.
    a.Release();
    EXPECT_TRUE(a.IsReleased());
    Recorder r;
    EXPECT_FALSE(a.VisitOffsets(&r, true));
    EXPECT_EQ(a.GetMaxClearance(), 0.0);
    a.Release(); // a second release does nothing
    EXPECT_NEAR(b.GetMaxClearance(), 20.0, 1e-9);
    EXPECT_TRUE(b.VisitOffsets(&r, true));
}

// The scripted toolkit: restarts, the time limit, abort and cancel.
TEST_F(VoronoiBridgeTest, RestartsTimeLimitAbortAndCancel)
{
    using O = vdFakeVoronoiKit::Outcome;
    struct Case {
        const char* name;
        vdFakeVoronoiKit::Script script;
        double elapsed; // seconds the computation has taken at each restart
        bool cancel;
        bool built;
        std::vector<std::wstring> messages;
    };
    // The rule behind the rows: a restart gives up only if the time is over and more than five
    // restarts have happened. At 59 seconds forty restarts are fine, at 1000 seconds five still
    // are, and at 60.5 seconds the sixth stops.
    const Case cases[] = {
        {"restarts within the time limit", {40, O::succeed, 0}, 59.0, false, true, {}},
        {"time passed but only five restarts", {5, O::succeed, 0}, 1000.0, false, true, {}},
        {"time passed: the sixth restart stops", {40, O::succeed, 0}, 60.5, false, false,
         {L"gave up after 6 restarts", L"diagram failed"}},
        {"toolkit gives up", {2, O::abort, 0}, 0.0, false, false, {L"diagram failed"}},
        {"user cancels", {3, O::succeed, 400}, 0.0, true, false, {}},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        FakeBar::cancelPressed = c.cancel;
        auto fake = std::make_unique<vdFakeVoronoiKit>();
        // The bridge takes over the toolkit below, so this pointer is kept for asking it
        // afterwards. It is valid only as long as the bridge.
        vdFakeVoronoiKit* kit = fake.get();
        kit->SetScript(c.script);
        vdVoronoiBridge bridge(std::move(fake));
        int clockReads = 0;
        // Replaces the clock by a fixed answer, so the limit is tested without waiting, and counts
        // how often it is consulted.
        bridge.SetElapsedSource([&] {
            ++clockReads;
            return c.elapsed;
        });
        auto group = Group({Polygon(Square(0, 0, 10))});
        EXPECT_EQ(bridge.Build(group.get(), true, true, true, true, true, false, nullptr), c.built) << c.name;
        EXPECT_EQ(bridge.IsFailed(), !c.built) << c.name;
        EXPECT_EQ(Shown(), c.messages) << c.name;
        // The restarts happen within a single computation. The bridge doesn't start a second one
        // after a failure either.
        EXPECT_EQ(kit->ComputeCalls(), 1) << c.name;
        if (c.built) {
            EXPECT_NEAR(bridge.GetMaxClearance(), 5.0, 1e-9) << c.name;
            EXPECT_EQ(clockReads, c.script.restarts) << c.name << ": the limit is looked at every restart";
        } else {
            // A build that fails gives its toolkit back right away, without waiting for a Release
            // call, and the count of restarts is cleared with it.
            EXPECT_TRUE(bridge.IsReleased()) << c.name;
            EXPECT_EQ(kit->RestartCount(), 0) << c.name;
            EXPECT_EQ(bridge.GetMaxClearance(), 0.0) << c.name;
        }
        EXPECT_EQ(vdProgress::ActiveCount(), 0) << c.name << ": the bridge's own progress is gone";
    }
    // The list is not cleared between cases, so it must hold exactly one bar for each, including
    // those that failed or were cancelled.
    EXPECT_EQ(FakeBar::made, std::vector<std::wstring>(std::size(cases), L"Preparing"));
}

TEST_F(VoronoiBridgeTest, InsideAnotherOperationItsProgressAndCancelAreUsed)
{
    vdProgress outer(L"Pocketing");
    auto group = Group({Polygon(Square(0, 0, 10)), Polygon(Square(3, 3, 4, false))});
    vdVoronoiBridge bridge;
    EXPECT_TRUE(bridge.Build(group.get(), true, true, true, true, true, false, &outer));
    // The one bar belongs to the outer operation. A bridge that is given a progress object must
    // not open its own.
    EXPECT_EQ(FakeBar::made, std::vector<std::wstring>{L"Pocketing"}) << "no second bar";

    // A cancel while nesting stops the build without a message.
    FakeBar::cancelPressed = true;
    vdVoronoiBridge cancelled;
    // The flag is shared by all bars, so the one already made for the outer operation now reports
    // the cancel, and the build has to notice it there.
    EXPECT_FALSE(cancelled.Build(group.get(), true, true, true, true, true, false, &outer));
    EXPECT_TRUE(cancelled.IsFailed());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VoronoiBridgeTest, TimeLimitFollowsTheProgramOption)
{
    utTestAppServices& app = TestAppServices();
    // This option belongs to the whole program and is set back at the end of the test, or later
    // tests would run with a limit of 100 seconds.
    app.SetToolpathGeometryFixingTimeout(100);
    for (double elapsed : {99.0, 101.0}) {
        m_messages.Clear();
        auto fake = std::make_unique<vdFakeVoronoiKit>();
        // Eight restarts, because up to five are allowed however much time has passed, and the
        // limit would then have no effect.
        fake->SetScript({8, vdFakeVoronoiKit::Outcome::succeed, 0});
        vdVoronoiBridge bridge(std::move(fake));
        bridge.SetElapsedSource([=] { return elapsed; });
        auto group = Group({Polygon(Square(0, 0, 10))});
        EXPECT_EQ(bridge.Build(group.get(), true, true, true, true, true, false, nullptr), elapsed < 100) << elapsed;
        // Giving up shows two messages: first the one with the restart count, then the one about
        // the failed diagram.
        EXPECT_EQ(Shown().size(), elapsed < 100 ? 0u : 2u) << elapsed;
    }
    app.SetToolpathGeometryFixingTimeout(utAppServices::DefaultGeometryFixingTimeout);
}

// The text comes from a table and is used as a format only if it has a single %d, next to which %%
// is allowed. Any other text is shown as it stands with the count in brackets, because a
// placeholder like %s would take the number for a pointer.
TEST_F(VoronoiBridgeTest, RestartCountGoesIntoTheTextOnlyThroughOneNumberPlaceholder)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"%d restarts", L"6 restarts"},
        {L"100%% sure after %d", L"100% sure after 6"},
        {L"bad %s format", L"bad %s format (6)"},
        {L"two %d and %d", L"two %d and %d (6)"},
        {L"no number", L"no number (6)"},
    };
    for (const Case& c : cases) {
        m_strings->texts[721] = c.text;
        m_messages.Clear();
        auto fake = std::make_unique<vdFakeVoronoiKit>();
        // The script offers seven restarts, but with the time long over the bridge stops at the
        // sixth, so each expected text says 6.
        fake->SetScript({7, vdFakeVoronoiKit::Outcome::succeed, 0});
        vdVoronoiBridge bridge(std::move(fake));
        bridge.SetElapsedSource([] { return 1e6; });
        auto group = Group({Polygon(Square(0, 0, 10))});
        EXPECT_FALSE(bridge.Build(group.get(), true, true, true, true, true, false, nullptr));
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().front(), c.shown);
    }
}

// Runs the same giving up with the real English texts, so an edit to the string table that loses
// the placeholder for the count is noticed here.
TEST_F(VoronoiBridgeTest, ShippedEnglishTextsFormatTheRestartCount)
{
    const auto table = utShippedEnglishStrings();
    // Checked first because a missing id would otherwise surface only as a puzzling message, and
    // at() further down would throw.
    for (unsigned id : {103u, 116u, 212u, 721u})
        EXPECT_TRUE(table.count(id)) << id;
    m_strings->texts = table;

    auto fake = std::make_unique<vdFakeVoronoiKit>();
    fake->SetScript({9, vdFakeVoronoiKit::Outcome::succeed, 0});
    vdVoronoiBridge bridge(std::move(fake));
    bridge.SetElapsedSource([] { return 1e6; });
    auto group = Group({Polygon(Square(0, 0, 10))});
    EXPECT_FALSE(bridge.Build(group.get(), true, true, true, true, true, false, nullptr));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    // The spaces around the number matter: a count appended in brackets would read (6) and not
    // match, so the shipped text must carry a proper %d.
    EXPECT_NE(shown[0].find(L" 6 "), std::wstring::npos) << "the count in the sentence";
    EXPECT_EQ(shown[0].find(L'%'), std::wstring::npos);
    EXPECT_EQ(shown[1], table.at(212));
}

} // namespace

}  // namespace vdVoronoiBridge_test
