// The measure tool on a job's view, driven through its events, with recording monitors in place
// of the measure form.
#include "drawing/vcMeasureTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/tests/EditFixture.h"
#include "drawing/vcMeasureToolMonitor.h"
#include "geometry/vdContour.h"
#include "text/tests/txtTestFont.h"
#include "text/windows/txtBlock.h"

namespace {

// Joins the tool's chain of monitors just by being constructed and leaves it on destruction, so
// scope and declaration order decide who hears the tool.
class RecordingMonitor : public vcMeasureToolMonitor {
public:
    // The list is borrowed and may be null, for tests that never ask to close; answer is what
    // CloseRequested returns.
    RecordingMonitor(std::string name, std::vector<std::string>* asked, bool answer = false)
        : name(std::move(name)), asked(asked), answer(answer)
    {
    }
    void MeasurementChanged(vcMeasureTool* tool) override
    {
        ++changes;
        lastState = tool->GetState();
        lastSecond = tool->GetSecondPoint();
    }
    // The name is noted before the answer goes back, so the list shows each monitor that was
    // reached, including the one whose true ends the asking.
    bool CloseRequested(vcMeasureTool*) override
    {
        if (asked)
            asked->push_back(name);
        return answer;
    }
    std::string name;
    std::vector<std::string>* asked;
    bool answer;
    int changes = 0;
    int lastState = -1;
    gePoint2 lastSecond;
};

class MeasureTool : public EditFixture {
protected:
    // Activation goes through the document, so the tool under test is the document's current one;
    // the cast would leave null if the name brought up another kind of tool.
    MeasureTool()
    {
        doc->ActivateTool(L"vcMeasureTool");
        tool = dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool());
    }
    vcPixel Px(const gePoint2& p) { return view.WorldToClient(p); }
    // The press carries the button flag and the release does not, because by then the button is
    // up; no move comes between them, so this is never a drag.
    void Click(const gePoint2& p)
    {
        tool->OnLButtonDown(&view, MK_LBUTTON, Px(p), p);
        tool->OnLButtonUp(&view, 0, Px(p), p);
    }
    void Move(const gePoint2& p) { tool->OnMouseMove(&view, 0, Px(p), p); }
    const vcFeedbackOverlay& Overlay() { return view.GetOverlay(); }
    // The measuring line shown: one dotted item from a to b.
    void ExpectLine(const gePoint2& a, const gePoint2& b)
    {
        // An ASSERT here leaves only this helper, not the calling test. The ends are compared as
        // pixels worked out at the view's present scale, so the overlay must have been drawn at
        // that scale.
        ASSERT_EQ(Overlay().GetCount(), 1u);
        const vcOverlayItem& item = Overlay().GetItem(0);
        EXPECT_TRUE(item.dotted);
        EXPECT_EQ(item.colour, vcMeasureTool::lineColour);
        ASSERT_EQ(item.points.size(), 2u);
        EXPECT_EQ(item.points[0], Px(a));
        EXPECT_EQ(item.points[1], Px(b));
    }
    // A circle of four arcs.
    vcCadContour* AddCircle(const gePoint2& c, double r)
    {
        auto* contour = new vdContour(0.001);
        // A bulge is the tangent of a quarter of the arc's angle: for 90 degrees tan(22.5) =
        // 0.4142. Its positive sign with the anticlockwise points below makes the arcs swell
        // outwards, which the area of 78.54 for radius 5 confirms; inwards it would be about 21.5.
        const double bulge = std::tan(std::numbers::pi / 8);
        // The fifth point repeats the first so that the fourth arc closes the contour.
        const gePoint2 at[5] = {c + gePoint2(r, 0), c + gePoint2(0, r), c + gePoint2(-r, 0), c + gePoint2(0, -r),
                                c + gePoint2(r, 0)};
        for (int i = 0; i < 4; ++i)
            contour->AddArc(at[i], at[i + 1], bulge);
        return Add(contour, false);
    }

    vcMeasureTool* tool = nullptr;
};

TEST_F(MeasureTool, TwoClicksMeasureAndTheLineStaysUntilTheNextClick)
{
    RecordingMonitor monitor("form", nullptr);
    EXPECT_EQ(tool->GetShownCursor(), vcMeasureTool::cursorFree);
    Click({2, 2});
    EXPECT_EQ(tool->GetState(), vcMeasureTool::stateFirstPlaced);
    EXPECT_EQ(tool->GetFirstPoint(), gePoint2(2, 2));
    EXPECT_TRUE(tool->GetSecondPoint().IsUnset());
    EXPECT_EQ(Overlay().GetCount(), 0u);
    EXPECT_EQ(monitor.changes, 1);

    Move({10, 5});
    ExpectLine({2, 2}, {10, 5});
    Move({12, 8});
    ExpectLine({2, 2}, {12, 8});
    // One change for the first click and one for each of the two moves.
    EXPECT_EQ(monitor.changes, 3);
    EXPECT_EQ(monitor.lastSecond, gePoint2(12, 8));

    Click({14, 9});
    EXPECT_EQ(tool->GetState(), vcMeasureTool::stateWaiting);
    EXPECT_EQ(tool->GetSecondPoint(), gePoint2(14, 9));
    ExpectLine({2, 2}, {14, 9});
    EXPECT_EQ(monitor.changes, 4);
    EXPECT_FALSE(view.captured);
    // Moving on leaves the finished measurement as it is.
    Move({20, 20});
    ExpectLine({2, 2}, {14, 9});

    // A zoom keeps the line on its points.
    view.SetScale(20);
    // Overlay items hold pixels, so the zoom leaves them stale until Draw rebuilds them: at scale
    // 20 the line's 12 units across need 240 pixels where scale 10 gave 120.
    tool->Draw(&view, false);
    ExpectLine({2, 2}, {14, 9});

    // The next click starts again and takes the old line away.
    Click({5, 5});
    EXPECT_EQ(Overlay().GetCount(), 0u);
    EXPECT_EQ(tool->GetState(), vcMeasureTool::stateFirstPlaced);
    EXPECT_EQ(monitor.changes, 6);

    // Leaving the tool takes everything away.
    Move({6, 6});
    doc->ActivateSelectTool(false, false);
    EXPECT_EQ(Overlay().GetCount(), 0u);
    EXPECT_TRUE(tool->GetFirstPoint().IsUnset());
}

TEST_F(MeasureTool, ClickedPointsSnapToTheNodesOfTheDrawing)
{
    Add(EditSquare(10, 10, 5), false);
    // 0.2 and 0.1 units off the corner (10, 10) is 2 and 1 pixels at 10 pixels a unit, near enough
    // to snap; (12, 5) is over 50 pixels from it.
    Move({10.2, 9.9});
    EXPECT_EQ(tool->GetShownCursor(), vcMeasureTool::cursorSnap);
    Move({12, 5});
    EXPECT_EQ(tool->GetShownCursor(), vcMeasureTool::cursorFree);
    Click({10.2, 9.9});
    EXPECT_EQ(tool->GetFirstPoint(), gePoint2(10, 10));
    Click({15.1, 15.2});
    EXPECT_EQ(tool->GetSecondPoint(), gePoint2(15, 15));
}

TEST_F(MeasureTool, ARightReleaseAsksTheMonitorsInChainOrderUntilOneAnswers)
{
    std::vector<std::string> asked;
    {
        // Nobody listening: nothing happens.
        tool->OnRButtonUp(&view, 0, Px({1, 1}), {1, 1});
        EXPECT_EQ(doc->GetCurrentTool(), tool);
    }
    RecordingMonitor oldest("oldest", &asked);
    RecordingMonitor middle("middle", &asked, true);
    {
        RecordingMonitor newest("newest", &asked);
        EXPECT_EQ(vcMeasureToolMonitor::GetHead(), &newest);
        tool->OnRButtonUp(&view, 0, Px({1, 1}), {1, 1});
        // Newest first, and middle's true ends the round before oldest is reached.
        EXPECT_EQ(asked, (std::vector<std::string>{"newest", "middle"}));
    }
    // The newest left the chain; nobody answering asks everyone.
    asked.clear();
    middle.answer = false;
    tool->OnRButtonUp(&view, 0, Px({1, 1}), {1, 1});
    EXPECT_EQ(asked, (std::vector<std::string>{"middle", "oldest"}));
    // Every monitor hears every change.
    Click({1, 1});
    EXPECT_EQ(oldest.changes, 1);
    EXPECT_EQ(middle.changes, 1);
}

TEST_F(MeasureTool, ASpanOfAFourArcCircleGivesItsCentreRadiusAndContour)
{
    AddCircle({20, 10}, 5);
    RecordingMonitor monitor("form", nullptr);
    tool->SetMode(vcMeasureTool::modeSpan, &view);
    EXPECT_EQ(tool->GetState(), vcMeasureTool::statePickingSpans);
    // The middle of the first arc, at 45 degrees: 5 / 1.4142 = 3.5355 each way, well off the
    // joints where two spans meet.
    const double d = 5 / std::sqrt(2.0);
    Click({20 + d, 10 + d});
    ASSERT_TRUE(tool->GetPickedSpan());
    EXPECT_TRUE(tool->GetPickedSpan()->IsArc());
    EXPECT_NEAR(tool->GetArcCentre().x, 20, 1e-9);
    EXPECT_NEAR(tool->GetArcCentre().y, 10, 1e-9);
    EXPECT_NEAR(tool->GetArcRadius(), 5, 1e-9);
    const vcMeasureTool::ContourInfo& info = tool->GetContourInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.open);
    EXPECT_EQ(info.spanCount, 4);
    // Pi times 25, and below two pi times 5: the whole circle, not the one arc that was clicked.
    EXPECT_NEAR(info.area, 78.54, 0.01);
    EXPECT_NEAR(info.length, 31.416, 0.01);
    EXPECT_EQ(monitor.changes, 1);
    // The highlight in red and the centre's cross.
    ASSERT_EQ(Overlay().GetCount(), 3u);
    EXPECT_EQ(Overlay().GetItem(0).colour, vcMeasureTool::highlightColour);
    EXPECT_GT(Overlay().GetItem(0).points.size(), 4u);
    const vcPixel c = Px({20, 10});
    EXPECT_EQ(Overlay().GetItem(1).points, (std::vector<vcPixel>{{c.x - 3, c.y}, {c.x + 4, c.y}}));
    EXPECT_EQ(Overlay().GetItem(2).points, (std::vector<vcPixel>{{c.x, c.y - 3}, {c.x, c.y + 4}}));

    // Empty space picks nothing and takes the highlight away.
    Click({50, 50});
    EXPECT_FALSE(tool->GetPickedSpan());
    EXPECT_FALSE(tool->GetContourInfo().valid);
    EXPECT_TRUE(tool->GetArcCentre().IsUnset());
    EXPECT_EQ(Overlay().GetCount(), 0u);
    EXPECT_EQ(monitor.changes, 2);
}

TEST_F(MeasureTool, TheArcCentreCrossShowsOnlyWithinPixelsZeroTo3999)
{
    AddCircle({20, 10}, 5);
    tool->SetMode(vcMeasureTool::modeSpan, &view);
    struct Case {
        double centrePixelX;
        size_t items;
    };
    // Both ends of the range count as inside. Outside it the highlight still shows and only the
    // cross's two lines are missing, hence 1 item and not 0.
    for (const Case& c : {Case{0, 3u}, Case{3999, 3u}, Case{-1, 1u}, Case{4000, 1u}, Case{-2000, 1u}}) {
        SCOPED_TRACE(c.centrePixelX);
        // Puts the centre on that pixel column (the mapping rounds to the nearest pixel towards 0).
        const double offset = c.centrePixelX >= 0 ? c.centrePixelX + 0.25 : c.centrePixelX - 0.75;
        // The pixel column is (x - origin) * scale, solved here for the origin: for column 3999 at
        // scale 10 it is 20 - 399.925 = -379.925. For -1 the offset is -1.75, which the mapping
        // still takes to -1.
        view.SetOrigin({20 - offset / view.GetScale(), view.GetOrigin().y});
        ASSERT_EQ(Px({20, 10}).x, static_cast<int>(c.centrePixelX));
        // Just above the joint at (25, 10), so that the pick falls on one arc instead of a tie
        // between two.
        Click({25, 10.001});
        ASSERT_TRUE(tool->GetPickedSpan());
        EXPECT_EQ(Overlay().GetCount(), c.items);
    }
}

TEST_F(MeasureTool, AGlyphsSpanComesInDrawingCoordinates)
{
    txtTestFont font(1.0);
    auto* text = new txtBlock(L"I", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(text, true);
    const geBox2 before = text->GetBounds();
    text->Transform(geMatrix3::Translation({40, 20}) * geMatrix3::Scaling({2, 2}));
    const geBox2 box = text->GetBounds();
    ASSERT_NEAR(box.GetWidth(), 2 * before.GetWidth(), 1e-9);
    tool->SetMode(vcMeasureTool::modeSpan, &view);
    // Halfway up the left side of the I, whose outline here is a plain rectangle of four spans;
    // both ends of the picked span must then lie at box.minX, after the doubling and the shift.
    Click({box.minX, (box.minY + box.maxY) / 2});
    ASSERT_TRUE(tool->GetPickedSpan());
    EXPECT_NEAR(tool->GetPickedSpan()->GetStartXY().x, box.minX, 1e-9);
    EXPECT_NEAR(tool->GetPickedSpan()->GetEndXY().x, box.minX, 1e-9);
    EXPECT_TRUE(tool->GetArcCentre().IsUnset());
    EXPECT_NEAR(tool->GetContourInfo().area, box.GetWidth() * box.GetHeight(), 1e-6);
    EXPECT_EQ(tool->GetContourInfo().spanCount, 4);
}

TEST_F(MeasureTool, SwitchingModesTakesTheLineOrTheHighlightAway)
{
    AddCircle({20, 10}, 5);
    struct Case {
        int from;
        int to;
    };
    for (const Case& c : {Case{0, 2}, Case{2, 0}, Case{0, 1}, Case{1, 0}, Case{1, 2}}) {
        SCOPED_TRACE(c.from * 10 + c.to);
        tool->SetMode(c.from, &view);
        if (c.from == vcMeasureTool::modeSpan) {
            Click({25, 10.001});
        } else {
            Click({1, 1});
            Click({3, 4});
        }
        // Without something on the overlay first, the check after the switch would pass on
        // nothing.
        ASSERT_GT(Overlay().GetCount(), 0u);
        tool->SetMode(c.to, &view);
        EXPECT_EQ(Overlay().GetCount(), 0u);
        EXPECT_FALSE(tool->IsDrawn());
        EXPECT_FALSE(tool->GetPickedSpan());
        EXPECT_EQ(tool->GetState(), c.to == vcMeasureTool::modeSpan ? vcMeasureTool::statePickingSpans
                                                                      : vcMeasureTool::stateWaiting);
    }
    // An unknown mode changes nothing.
    tool->SetMode(7, &view);
    // The last case left mode 2, so 7 must neither be stored nor fall back to a default.
    EXPECT_EQ(tool->GetMode(), vcMeasureTool::modeCrossSection);
}

}  // namespace

TEST_F(MeasureTool, TheCrossSectionModeCutsTheModelAlongTheFinishedLine)
{
    tool->SetMode(vcMeasureTool::modeCrossSection, &view);
    Click({2, 2});
    Move({10, 2});
    EXPECT_TRUE(boxes.Shown().empty());  // nothing is asked while the line is drawn
    Click({12, 2});
    // The job has no 3D model: the document says so, and the line stays as in two-point mode.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"There is no 3d model"), std::wstring::npos);
    EXPECT_EQ(tool->GetState(), vcMeasureTool::stateWaiting);
    ExpectLine({2, 2}, {12, 2});
    // A section that cannot be cut must add nothing to the drawing.
    EXPECT_EQ(UserObjectCount(), 0);

    // Two-point mode never cuts a section.
    tool->SetMode(vcMeasureTool::modeTwoPoints, &view);
    Click({2, 2});
    Click({12, 2});
    // Still the one box from the cross-section click above.
    EXPECT_EQ(boxes.Shown().size(), 1u);
}
