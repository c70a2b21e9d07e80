/*
 * Checks the arc form's arithmetic by itself and then the form over the fixture's document. An arc
 * is a start, an end and a signed bulge; radius, height and third point are other ways of giving
 * that bulge, so the tests fix the chord before they type a value. Apply is judged by what it
 * leaves in the layer, and in places by the selection, the undo list and the message shown.
 */
#include "forms/uiArcForm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/vcCadContour.h"
#include "forms/tests/FormFixtures.h"
#include "geometry/vdArcSpan.h"
#include "util/utMessagePresenter.h"

namespace {

using ArcForm = FormDocTest;
// Bulge is the tangent of a quarter of the swept angle: tan(90 / 4) = tan 22.5 degrees = 0.41421.
constexpr double kQuarter = 0.41421356237309515;  // a quarter circle's bulge

TEST(uiArcMath, RadiusHeightBulgeAndThirdPointAgree)
{
    const gePoint2 s(0, 0), e(10, 0);
    // With chord 10 and bulge b the radius has the size 10(1 + b * b) / 4b = 7.0711 and the height
    // 10b / 2 = 2.0711. Both carry the sign opposite to the bulge, and a positive bulge runs below
    // this left-to-right chord.
    EXPECT_NEAR(uiArcMath::RadiusOf(s, e, kQuarter), -7.0711, 1e-4);
    EXPECT_NEAR(uiArcMath::HeightOf(s, e, kQuarter), -2.0711, 1e-4);
    const gePoint2 p = uiArcMath::ThirdPointOf(s, e, kQuarter);
    EXPECT_NEAR(p.x, 5, 1e-9);
    EXPECT_NEAR(p.y, -2.0711, 1e-4);
    // The inputs are rounded to four decimals, so the way back is slightly off: 2 * 2.0711 / 10 =
    // 0.41422.
    EXPECT_NEAR(uiArcMath::BulgeFromHeight(s, e, -2.0711), kQuarter, 2e-5);
    EXPECT_NEAR(uiArcMath::BulgeFromRadius(s, e, -7.0711), kQuarter, 2e-5);
    EXPECT_NEAR(uiArcMath::BulgeThroughPoint({0, 0, 0}, {10, 0, 0}, p), kQuarter, 1e-9);
    // A straight chord; a radius too small for the chord has no bulge.
    EXPECT_EQ(uiArcMath::RadiusOf(s, e, 0), 0);
    EXPECT_EQ(uiArcMath::HeightOf(s, e, 0), 0);
    // NaN stands for no solution: no circle of radius 4 spans a chord of 10, whose half is 5.
    EXPECT_TRUE(std::isnan(uiArcMath::BulgeFromRadius(s, e, 4)));
    // No chord: the third point is the start.
    const gePoint2 same = uiArcMath::ThirdPointOf(s, s, 0.5);
    EXPECT_EQ(same, s);
}

TEST_F(ArcForm, TypedValuesSetTheBulgeOnlyWhenTheyFitTheChord)
{
    uiArcForm form(*doc);
    form.start = {0, 0, 0};
    form.end = {10, 0, 0};
    form.HeightTyped(-2.0711);
    EXPECT_NEAR(form.bulge, kQuarter, 2e-5);
    EXPECT_NEAR(form.GetRadius(), -7.0711, 1e-3);
    const double kept = form.bulge;
    form.RadiusTyped(3);  // below half the chord
    EXPECT_EQ(form.bulge, kept);
    // Start equal to end: nothing to preview, the start stands for the third point.
    form.end = form.start;
    EXPECT_TRUE(form.BuildPreview(4, 1).empty());
    EXPECT_EQ(form.GetThirdPoint(), form.start.XY());
}

TEST_F(ArcForm, ARadiusTooSmallSaysSoAndDrawsAHalfCircle)
{
    utScopedStrings texts({{318, L"Layer 1"}, {2076, L"Radius %.4f below %.4f"}});
    for (auto [radius, bulge] : {std::pair{4.0, -1.0}, {-4.0, 1.0}}) {
        utScopedMessageResponder answers;
        uiArcForm form(*doc);
        form.mode = uiArcForm::ByRadius;
        form.start = {0, 0, 0};
        form.end = {10, 0, 0};
        form.typedRadius = radius;
        ASSERT_TRUE(form.Apply());
        // The fallback is a bulge of size 1, a half circle, on the side the radius's sign asks
        // for: 4 gives -1 and -4 gives 1.
        EXPECT_EQ(form.bulge, bulge);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_NE(answers.Shown().front().text.find(L"4.0000"), std::wstring::npos);
        EXPECT_NE(answers.Shown().front().text.find(L"5.0000"), std::wstring::npos);
        auto* arc = dynamic_cast<const vdArcSpan*>(Layer().GetObjects().GetTail()->GetContour()->GetSpans().front());
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->GetBulge(), bulge);
        EXPECT_TRUE(doc->GetSelectionList().Contains(Layer().GetObjects().GetTail()));
    }
}

TEST_F(ArcForm, AnEmptyFormMakesNoArcAndSaysWhy)
{
    utScopedStrings texts({{318, L"Layer 1"}, {uiArcForm::IdsSamePoints, L"same points"}});
    utScopedMessageResponder answers;
    uiArcForm form(*doc);
    const int undos = doc->GetUndoManager().GetUndoCount();
    const int objects = Layer().GetObjects().GetCount();
    // Start and end both at the origin, as the form opens, or within a ten-thousandth.
    for (const gePoint3 end : {gePoint3{0, 0, 0}, gePoint3{0.00005, 0, 0}}) {
        form.end = end;
        EXPECT_EQ(form.GetProblem(), L"same points");
        EXPECT_FALSE(form.Apply());
    }
    // The counts from before the loop show that a refused Apply leaves neither an object nor an
    // undo step.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos);
    EXPECT_EQ(Layer().GetObjects().GetCount(), objects);
    form.end = {10, 0, 0};
    EXPECT_EQ(form.GetProblem(), L"");
    EXPECT_TRUE(form.Apply());
    EXPECT_EQ(Layer().GetObjects().GetCount(), objects + 1);
}

TEST_F(ArcForm, TheSelectedArcChangesInPlaceInOneUndoStep)
{
    auto* c = new vdContour(-1, 0.001);
    c->AddArc(gePoint2(0, 0), gePoint2(10, 0), kQuarter);
    vcCadContour* object = Add(new vcCadContour(c), false);
    uiArcForm form(*doc);
    // Selected after the form exists, so the form has to pick up the bulge from the selection
    // change and not in its constructor.
    doc->GetSelectionList().Add(object, true, false);
    EXPECT_NEAR(form.bulge, kQuarter, 1e-12);
    EXPECT_EQ(form.GetApplyCaptionId(), uiArcForm::IdsApplyChange);
    form.mode = uiArcForm::ByPoint;
    form.end = {20, 0, 0};
    form.typedPoint = {10, -5};
    // The end has already moved, so the point is taken against the chord from 0 to 20: height -5,
    // bulge 2 * 5 / 20 = 0.5.
    form.ThirdPointTyped(form.typedPoint);
    const int undos = Undos();
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(Undos(), undos + 1);
    ASSERT_EQ(Layer().GetObjectCount(), 1);
    EXPECT_EQ(Layer().GetObjects().GetHead(), object) << "the same object, changed";
    EXPECT_NEAR(object->GetBounds().maxX, 20, 1e-9);
    doc->EditUndo();
    EXPECT_NEAR(Layer().GetObjects().GetHead()->GetBounds().maxX, 10, 1e-9);
}

TEST_F(ArcForm, OnlyAVectorOfOneArcIsEditable)
{
    auto* c = new vdContour(-1, 0.001);
    c->AddArc(gePoint2(0, 0), gePoint2(10, 0), kQuarter);
    // This second span is what rules the vector out; the form then offers to create an arc.
    c->LineTo(20.0, 0.0);
    vcCadContour* object = Add(new vcCadContour(c), false);
    uiArcForm form(*doc);
    doc->GetSelectionList().Add(object, true, false);
    EXPECT_EQ(form.GetSelectedArcSpan(), nullptr);
    EXPECT_EQ(form.GetApplyCaptionId(), uiArcForm::IdsApplyCreate);
}

}  // namespace
