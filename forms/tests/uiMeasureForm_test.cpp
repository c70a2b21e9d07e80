// The measure form's read-outs as the measure tool drives them, over a real document and its
// measure tool, without a window.
#include "forms/uiMeasureForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "drawing/vcMeasureTool.h"
#include "drawing/vcSelectTool.h"
#include "forms/tests/FormFixtures.h"
#include "platform/vcKeyState.h"

namespace {

using F = uiMeasureForm;

// Mouse events go straight to the document's current tool and the results are read from the form,
// so each test covers the path from tool to form rather than setting fields by hand.
class MeasureForm : public FormDocTest {
protected:
    MeasureForm()
    {
        // The form's units and names as the program ships them.
        strings.reset();
        // Assigning without the reset above would build the new scoped table while the old one
        // still lives and destroy the old one last. With the reset, the two lifetimes follow each
        // other.
        strings = std::make_unique<utScopedStrings>(utShippedEnglishStrings());
        view.SetClientSize(400, 400);
    }
    // Null when the current tool is of another kind. Click and Move use the result unchecked, so
    // they may be called only while a started form keeps the measure tool active.
    vcMeasureTool* Tool() { return dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool()); }
    // Press and release at one point, with no move between. The client position is derived from
    // the world point through the view, so the two positions handed to the tool agree.
    void Click(const gePoint2& p)
    {
        Tool()->OnLButtonDown(&view, MK_LBUTTON, view.WorldToClient(p), p);
        Tool()->OnLButtonUp(&view, 0, view.WorldToClient(p), p);
    }
    void Move(const gePoint2& p) { Tool()->OnMouseMove(&view, 0, view.WorldToClient(p), p); }
    vcCadContour* Contour(vdContour* contour) { return Add(new vcCadContour(contour), false); }
    static std::wstring Text(const F& form, int id) { return form.GetField(id).text; }
};

TEST_F(MeasureForm, OpeningClearsTheSelectionAndStartsTheToolInTwoPointMode)
{
    // The line is added selected, so the empty selection checked below must be the work of Start.
    auto* line = new vdContour(0.001);
    line->MoveTo(0, 0);
    line->LineTo(10, 0);
    Add(new vcCadContour(line), true);
    {
        // The form lives in an inner scope because its destructor has to run before the current
        // tool is checked at the end.
        F form(*doc);
        form.Start();
        EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
        ASSERT_NE(Tool(), nullptr);
        EXPECT_EQ(Tool()->GetMode(), vcMeasureTool::modeTwoPoints);
        EXPECT_EQ(form.GetMode(), 0);
        for (int id : {F::PictureLine, F::PictureBezier, F::PictureArc, F::PictureCommon})
            EXPECT_FALSE(form.IsPictureShown(id));
        for (int id : {F::SpanName, F::StartX, F::Radius, F::ContourArea}) {
            EXPECT_FALSE(form.GetField(id).shown) << id;
            EXPECT_FALSE(form.GetField(id).enabled) << id;
        }
        EXPECT_FALSE(form.GetField(F::HiddenA).shown);
        EXPECT_FALSE(form.GetField(F::HiddenB).enabled);
        EXPECT_TRUE(form.GetField(F::Distance).enabled);
    }
    // The form gone, the select tool is back.
    EXPECT_EQ(dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool()), nullptr);
    EXPECT_NE(dynamic_cast<vcSelectTool*>(doc->GetCurrentTool()), nullptr);
}

TEST_F(MeasureForm, TwoPointsGiveDistanceOffsetsAndAnAngleFoldedIntoPlusMinus180)
{
    F form(*doc);
    form.Start();
    // The cursor's position shows in the second point's fields before anything is clicked.
    Move({7, 8});
    EXPECT_EQ(Text(form, F::SecondX), L"7.000");
    EXPECT_EQ(Text(form, F::SecondY), L"8.000");
    EXPECT_EQ(Text(form, F::Distance), L"");

    // Angles run counter-clockwise from the first point, while offsets are shown without sign:
    // (-1, -1) gives -135.0 and 1.000 twice. Distances drop trailing zeros down to one decimal, so
    // 1.414 stays and 5 reads 5.0; offsets keep three.
    struct Case {
        gePoint2 to;
        const wchar_t* angle;
        const wchar_t* distance;
        const wchar_t* dx;
        const wchar_t* dy;
    };
    const Case cases[] = {
        {{-1, -1}, L"-135.0 °", L"1.414 mm", L"1.000", L"1.000"},
        {{-1, 0}, L"180.0 °", L"1.0 mm", L"1.000", L"0.000"},
        {{3, 4}, L"53.1 °", L"5.0 mm", L"3.000", L"4.000"},
        {{0, -2}, L"-90.0 °", L"2.0 mm", L"0.000", L"2.000"},
    };
    // The rounds share one form, so each first click also has to discard the measurement finished
    // in the round before.
    for (const Case& c : cases) {
        Click({0, 0});
        EXPECT_EQ(Text(form, F::Distance), L"") << "a first point alone shows nothing";
        // Before the second click the moving cursor serves as the second point, so the read-outs
        // are already complete here.
        Move(c.to);
        EXPECT_EQ(Text(form, F::Angle), c.angle);
        EXPECT_EQ(Text(form, F::Distance), c.distance);
        EXPECT_EQ(Text(form, F::OffsetX), c.dx);
        EXPECT_EQ(Text(form, F::OffsetY), c.dy);
        EXPECT_EQ(Text(form, F::FirstX), L"0.000");
        Click(c.to);
        // The finished measurement stays while the cursor moves on.
        Move({50, 50});
        // Had the measurement still followed the cursor to (50, 50), the angle would read 45.0,
        // which no case expects.
        EXPECT_EQ(Text(form, F::Angle), c.angle);
    }
}

TEST_F(MeasureForm, ObjectModeReadsTheSpanAndItsContour)
{
    F form(*doc);
    form.Start();
    // A circle of four arcs, radius 5, and an open line.
    Contour(vdContour::CreateCircle(50, 50, 5, 0.001, 0));
    auto* open = new vdContour(0.001);
    open->MoveTo(100, 0);
    open->LineTo(100, 30);
    Contour(open);
    form.OnObjectMode();
    EXPECT_EQ(Tool()->GetMode(), vcMeasureTool::modeSpan);
    EXPECT_FALSE(form.GetField(F::Distance).enabled);

    // The circle's rightmost point: centre 50 plus radius 5. The click has to land on the curve,
    // not inside it.
    Click({55, 50});
    EXPECT_TRUE(form.IsPictureShown(F::PictureArc));
    EXPECT_TRUE(form.IsPictureShown(F::PictureCommon));
    EXPECT_FALSE(form.IsPictureShown(F::PictureLine));
    EXPECT_EQ(Text(form, F::SpanName), L"Arc");
    EXPECT_EQ(Text(form, F::Radius), L"5.0 mm");
    EXPECT_EQ(Text(form, F::CentreX), L"50.000");
    EXPECT_TRUE(form.GetField(F::Radius).shown);
    EXPECT_EQ(Text(form, F::ContourSpans), L"4");
    // 25π is 78.54, shown with one decimal.
    EXPECT_EQ(Text(form, F::ContourArea), L"78.5 sq mm");
    // The contour's length is measured along its flattened points: 2 decimals, within 0.01 of 10π.
    const std::wstring length = Text(form, F::ContourLength);
    // stod stops at the first character that is not part of the number, so the unit behind it does
    // no harm.
    EXPECT_NEAR(std::stod(length), 10 * std::numbers::pi, 0.01);
    EXPECT_EQ(length.substr(length.size() - 3), L" mm");
    // A text such as "31.41 mm" has 8 characters with the point at index 2: two decimals and the 3
    // characters of the unit follow it.
    EXPECT_EQ(length.find('.'), length.size() - 6);

    // A point inside the line, 10 up from its start. The read-outs still describe the whole span,
    // with length 30 and its end at y 30.
    Click({100, 10});
    EXPECT_TRUE(form.IsPictureShown(F::PictureLine));
    EXPECT_EQ(Text(form, F::SpanName), L"Line");
    EXPECT_EQ(Text(form, F::SpanLength), L"30.0 mm");
    EXPECT_EQ(Text(form, F::ContourArea), L"Open vector: no area");
    // The arc's rows were visible a moment ago, so this checks that a change of span kind hides
    // them again.
    EXPECT_FALSE(form.GetField(F::Radius).shown);
    EXPECT_FALSE(form.GetField(F::CentreX).shown);
    EXPECT_EQ(Text(form, F::EndY), L"30.000");

    // Empty space: no pictures, the object rows hidden.
    Click({200, 200});
    for (int id : {F::PictureLine, F::PictureBezier, F::PictureArc, F::PictureCommon})
        EXPECT_FALSE(form.IsPictureShown(id));
    for (int id : {F::SpanName, F::SpanLength, F::EndX, F::ContourArea})
        EXPECT_FALSE(form.GetField(id).shown) << id;

    // Back to two points: the object rows stay off, the two-point rows come back empty.
    form.OnTwoPointMode();
    EXPECT_EQ(Tool()->GetMode(), vcMeasureTool::modeTwoPoints);
    EXPECT_TRUE(form.GetField(F::Distance).enabled);
    EXPECT_FALSE(form.GetField(F::SpanName).shown);
}

TEST_F(MeasureForm, ARightReleaseWithTheToolClosesTheForm)
{
    F form(*doc);
    form.Start();
    Tool()->OnRButtonUp(&view, 0, {10, 10}, {1, 1});
    EXPECT_EQ(shell.closes.size(), 1u);
    // The tool is swapped during the release itself. The form object still exists here, so its
    // destructor cannot have done it.
    EXPECT_NE(dynamic_cast<vcSelectTool*>(doc->GetCurrentTool()), nullptr);
    EXPECT_EQ(dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool()), nullptr);
}

TEST(MeasureFormAngles, DirectionsAreFoldedIntoTheHalfOpenRange)
{
    // The arguments are the x and y differences. The range excludes -180 and includes 180: atan2
    // gives -180 degrees for (-1, -0.0), and that has to come out as 180.
    EXPECT_DOUBLE_EQ(F::DirectionDegrees(-1, -1), -135.0);
    EXPECT_DOUBLE_EQ(F::DirectionDegrees(-1, 0), 180.0);
    EXPECT_DOUBLE_EQ(F::DirectionDegrees(-1, -0.0), 180.0);
    EXPECT_DOUBLE_EQ(F::DirectionDegrees(1, -0.0), 0.0);
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check; a negative
    // zero could be printed with a minus.
    EXPECT_FALSE(std::signbit(F::DirectionDegrees(1, -0.0)));
}

}  // namespace
