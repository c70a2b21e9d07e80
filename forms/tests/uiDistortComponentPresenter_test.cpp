// The envelope distortion form over a real document, selection, undo list and model manager: what
// each kind of envelope accepts, Apply for vectors and for components, the modes and the
// conversion of an existing distortion.
#include "forms/uiDistortComponentPresenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "forms/tests/FormFixtures.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace {

using P = uiDistortComponentPresenter;

// Holds one presenter at a time over the fixture's document and builds the drawing around it.
// Objects made by the helpers join the selection as they are added, unless Component is told
// otherwise. The order in which they are made matters, since the curve envelopes take their guides
// from the end of the selection.
class DistortForm : public FormDocTest {
protected:
    DistortForm()
    {
        utSetStringSource(std::make_shared<utMapStrings>(utShippedEnglishStrings()));
        // The block is reached through a free function and outlives the fixture, so the destructor
        // puts this copy back for later tests.
        saved = GetJobMaterialBlock();
        GetJobMaterialBlock().Define(true, 100, 50, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        manager = doc->GetModelManager();
    }
    ~DistortForm() override
    {
        // The presenter goes first: members are destroyed only after this body, so it would
        // otherwise still be there when the selection is cleared.
        form.reset();
        doc->GetSelectionList().Clear();
        GetJobMaterialBlock() = saved;
    }
    // Joins the points by straight spans, so n points give n - 1 spans, and one more back to the
    // start when closed. Closing needs at least one point. The new object is selected at once.
    vcCadObject* Contour(std::vector<gePoint2> points, bool close)
    {
        auto* c = new vdContour(0.001);
        for (size_t i = 1; i < points.size(); ++i)
            c->AddLine(points[i - 1], points[i]);
        if (close)
            c->LineTo(points.front());
        return Add(new vcCadContour(c), true);
    }
    vcCadObject* Square(double x, double y) { return Contour({{x, y}, {x + 10, y}, {x + 10, y + 2}, {x, y + 2}}, true); }
    // Open, with two spans rising by 1 to the middle: Curve(8) goes (0, 8), (5, 9), (10, 8).
    vcCadObject* Curve(double y) { return Contour({{0, y}, {5, y + 1}, {10, y}}, false); }
    // A 20 x 10 component of height 3 at (30, 10), shown by its preview, selected when asked.
    vcCadModelPreview* Component(bool select)
    {
        auto mesh = std::make_unique<cmMeshModel>(20, 10, 20.0f, 10.0f);
        mesh->Fill(3.0f);
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        master->UpdateBounds();
        manager->AddMasterModel(master);
        // The instance names its master by id and not by pointer, so the master goes into the
        // manager first.
        auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        instance->SetTransform(geMatrix3::Translation({30, 10}), false);
        instance->UpdateBounds();
        EXPECT_TRUE(manager->AddNode(instance, true));
        auto* preview = new vcCadModelPreview(instance);
        // Ties the two together both ways: the preview was built on the instance, and the instance
        // now knows the preview's id.
        instance->SetPreviewObjectId(preview->GetGuid());
        return Add(preview, select);
    }
    P& Open()
    {
        form = std::make_unique<P>(*doc);
        form->Start();
        return *form;
    }
    std::wstring Text(unsigned id) { return utGetString(id); }

    mcMaterialBlock saved;
    BramlexModelManager* manager = nullptr;
    std::unique_ptr<P> form;
};

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_F(DistortForm, EachKindOfEnvelopeNamesWhatTheSelectionLacks)
{
    P& f = Open();
    EXPECT_EQ(f.GetEnvelopeType(), 0);
    EXPECT_TRUE(doc->IsSelectToolActive());
    // Nothing selected: the counts do not fit.
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsWrong));
    EXPECT_FALSE(f.GetControls().applyEnabled);
    EXPECT_EQ(f.GetControls().picture, P::PictureUnusable);

    Square(0, 0);
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsFit));
    EXPECT_TRUE(f.GetControls().applyEnabled);
    EXPECT_EQ(f.GetControls().picture, P::PictureUsable);
    EXPECT_FALSE(f.GetControls().modesEnabled);

    // One curve, but a closed shape selected last.
    Square(0, 5);
    // The counts and the guide are judged apart: two objects are enough for one guide, but the
    // guide is the last one selected and that is closed, so Apply stays off.
    f.SetEnvelopeType(1);
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsFit) + L"\r\n" + Text(P::IdsFirstCurveUnusable));
    EXPECT_FALSE(f.GetControls().applyEnabled);
    EXPECT_EQ(f.GetControls().picture, P::PictureUnusable);

    // Two curves: both are named, the one before the last first.
    Curve(8);
    // The selection is now square, square, curve. The last is the first curve and passes; the one
    // before it stands for the second curve and is a square.
    f.SetEnvelopeType(2);
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsWrong) + L"\r\n" + Text(P::IdsSecondCurveUnusable) + L"\r\n" +
                                           Text(P::IdsFirstCurveUsable));
    EXPECT_FALSE(f.GetControls().applyEnabled);
    Curve(12);
    // Curve(12) comes last, so Curve(8) moves into the place of the second curve and both guides
    // are open.
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsFit) + L"\r\n" + Text(P::IdsSecondCurveUsable) + L"\r\n" +
                                           Text(P::IdsFirstCurveUsable));
    EXPECT_TRUE(f.GetControls().applyEnabled);
    f.SetEnvelopeType(1);
    EXPECT_TRUE(EndsWith(f.GetControls().message, Text(P::IdsFirstCurveUsable)));
    EXPECT_TRUE(f.GetControls().applyEnabled);
}

TEST_F(DistortForm, ComponentsWithVectorsThatAreNotCurvesDoNotFit)
{
    P& f = Open();
    Component(true);
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsFit));
    Square(0, 0);
    EXPECT_EQ(f.GetControls().message, Text(P::IdsCountsWrong));
    EXPECT_FALSE(f.GetControls().applyEnabled);
    // As the guide of one curve the square is counted, but is no curve.
    f.SetEnvelopeType(1);
    EXPECT_TRUE(EndsWith(f.GetControls().message, Text(P::IdsFirstCurveUnusable)));
    EXPECT_FALSE(f.GetControls().applyEnabled);
}

TEST_F(DistortForm, TwoCurvesShapeTheDistortionOfTheRestInOneUndoStep)
{
    // The square is made first so that the two curves are last in the selection and serve as
    // guides; made later, it would be taken for a guide itself.
    vcCadObject* square = Square(0, 0);
    vcCadObject* below = Curve(-1);
    vcCadObject* above = Curve(6);
    P& f = Open();
    f.SetEnvelopeType(2);
    ASSERT_TRUE(f.GetControls().applyEnabled);
    const int undos = Undos();
    ASSERT_TRUE(f.ApplyDistortion());

    // The curves stay, the square is replaced by the distortion, which is selected for editing.
    const std::vector<vcCadObject*> objects = Layer().GetObjects().ToVector();
    // The square leaves the head of the list and the distortion is appended, so three objects
    // remain and the curves move up to places 0 and 1.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], below);
    EXPECT_EQ(objects[1], above);
    auto* distortion = dynamic_cast<vcContourEnvelopeDistorter*>(objects[2]);
    ASSERT_NE(distortion, nullptr);
    // The corners are span positions round the envelope: one curve's spans, one position between,
    // then the other's. With two spans in each curve they are 0, 2, 3 and 5.
    const int n = below->GetContour()->GetSpanCount();
    const int m = above->GetContour()->GetSpanCount();
    EXPECT_EQ(std::vector<int>(distortion->GetCorners(), distortion->GetCorners() + 4),
              (std::vector<int>{0, n, n + 1, n + 1 + m}));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead(), distortion);
    EXPECT_TRUE(f.IsEditMode());
    EXPECT_TRUE(doc->IsHandleEditToolActive());
    EXPECT_GE(shell.focus, 1);
    EXPECT_EQ(Undos(), undos + 1);
    std::wstring text;
    doc->GetUndoManager().GetUndoDescription(text);
    EXPECT_EQ(text, Text(P::KindDistort));

    // One selected distortion: the kinds and Apply rest, the modes and the conversion work.
    EXPECT_FALSE(f.GetControls().typesEnabled);
    EXPECT_FALSE(f.GetControls().applyEnabled);
    EXPECT_TRUE(f.GetControls().modesEnabled);
    EXPECT_TRUE(f.GetControls().convertEnabled);
    EXPECT_EQ(f.GetControls().message, L" ");
    EXPECT_EQ(f.GetControls().picture, 0);
    EXPECT_FALSE(f.ApplyDistortion());
    f.OnTransformMode();
    EXPECT_FALSE(f.IsEditMode());
    EXPECT_TRUE(doc->IsSelectToolActive());

    doc->EditUndo();
    const std::vector<vcCadObject*> back = Layer().GetObjects().ToVector();
    ASSERT_EQ(back.size(), 3u);
    bool squareBack = false;
    // Undo is checked by kind and not by pointer or order: no distortion may be left, and a closed
    // object must be there, which of the three only the square was.
    for (vcCadObject* o : back) {
        EXPECT_EQ(dynamic_cast<vcEnvelopeDistorter*>(o), nullptr);
        squareBack = squareBack || (o->GetContour() && o->GetContour()->IsClosed());
    }
    EXPECT_TRUE(squareBack);
    (void)square;
}

TEST_F(DistortForm, OneCurveStaysInTheDrawingAndTheConversionGivesPlainCurves)
{
    Square(0, 0);
    vcCadObject* curve = Curve(-1);
    P& f = Open();
    f.SetEnvelopeType(1);
    ASSERT_TRUE(f.ApplyDistortion());
    const std::vector<vcCadObject*> objects = Layer().GetObjects().ToVector();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], curve);
    ASSERT_NE(dynamic_cast<vcContourEnvelopeDistorter*>(objects[1]), nullptr);

    // Apply has left the distortion selected, which is what the conversion works on. The count is
    // taken only now so that it covers the conversion alone.
    const int undos = Undos();
    f.OnConvert();
    EXPECT_EQ(Undos(), undos + 1);
    for (vcCadObject* o : Layer().GetObjects().ToVector())
        EXPECT_EQ(dynamic_cast<vcEnvelopeDistorter*>(o), nullptr);
    EXPECT_FALSE(f.IsEditMode());
}

TEST_F(DistortForm, AComponentDistortedThroughTheFormAndUndoneLeavesTheCompositeAsItWas)
{
    vcCadModelPreview* preview = Component(true);
    // Kept now, since the preview goes with Apply and its pointer must not be used to ask later.
    const GUID source = preview->GetComponentId();
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    rlfDrawableRelief* composite = manager->GetCompositeRelief();
    ASSERT_NE(composite, nullptr);
    // A copy, because the composite is built again after the undo and its heights could change
    // under a reference.
    const std::vector<float> before = composite->m_heights;

    P& f = Open();
    ASSERT_TRUE(f.GetControls().applyEnabled);
    const int undos = Undos();
    ASSERT_TRUE(f.ApplyDistortion());
    EXPECT_EQ(Undos(), undos + 1);
    auto* envelope = dynamic_cast<vcComponentEnvelopeDistorter*>(doc->GetSelectionList().GetHead());
    ASSERT_NE(envelope, nullptr);
    auto* node = dynamic_cast<cmDistortedInstanceNode*>(envelope->GetComponentContents()->GetComponentNode());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsSelected());
    EXPECT_TRUE(doc->IsHandleEditToolActive());
    // The source went with the distortion; its preview too.
    EXPECT_EQ(manager->FindNode(source), nullptr);
    EXPECT_EQ(Layer().GetObjects().ToVector().size(), 1u);

    doc->EditUndo();
    EXPECT_NE(manager->FindNode(source), nullptr);
    EXPECT_EQ(Layer().GetObjects().ToVector().size(), 1u);
    EXPECT_NE(dynamic_cast<vcCadModelPreview*>(Layer().GetObjects().ToVector().front()), nullptr);
    // One child means that the distorted node has left the tree as the source came back.
    EXPECT_EQ(manager->GetRoot().GetChildCount(), 1);
    ASSERT_TRUE(manager->UpdateCompositeModel(false, false));
    composite = manager->GetCompositeRelief();
    const std::vector<float> after = composite->m_heights;
    // The heights are compared exactly, with no tolerance: rebuilt from the restored tree they
    // must come out the same.
    EXPECT_EQ(after, before);
}

TEST_F(DistortForm, SeveralComponentsAreGroupedAndBakedIntoOneOnceTheUserAgrees)
{
    utScopedMessageResponder boxes;
    Component(true);
    // Moved by 20, twice the component's size of 10 in that direction, so that the two do not
    // overlap.
    Component(true)->Transform(geMatrix3::Translation({0, 20}));
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 2);
    P& f = Open();
    ASSERT_TRUE(f.GetControls().applyEnabled);
    const int undos = Undos();

    // Refused: nothing changes but the question.
    boxes.SetResponder([](const utMessageRecord&) { return IDCANCEL; });
    // A refusal has to come before any grouping, so the undo count, the tree and the selection are
    // all compared.
    EXPECT_FALSE(f.ApplyDistortion());
    EXPECT_EQ(Undos(), undos);
    EXPECT_EQ(manager->GetRoot().GetChildCount(), 2);
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Text(840));
    EXPECT_EQ(boxes.Shown()[0].style, unsigned(MB_OKCANCEL | MB_USERICON));

    // Agreed: one distorted component in place of the two, one component in the tree.
    boxes.SetResponder([](const utMessageRecord&) { return IDOK; });
    // How many undo steps this takes is left open; the loop below goes back until the count from
    // before is reached.
    ASSERT_TRUE(f.ApplyDistortion());
    // The record still holds the refused question, so 1 + 1 = 2 means a single question for this
    // Apply.
    EXPECT_EQ(boxes.Shown().size(), 2u);  // asked once
    ASSERT_EQ(manager->GetRoot().GetChildCount(), 1);
    EXPECT_NE(dynamic_cast<cmDistortedInstanceNode*>(manager->GetRoot().GetChildren().front()), nullptr);
    const std::vector<vcCadObject*> objects = Layer().GetObjects().ToVector();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NE(dynamic_cast<vcComponentEnvelopeDistorter*>(objects.front()), nullptr);

    // Undone step by step, the two components come back with their previews.
    while (Undos() > undos)
        doc->EditUndo();
    EXPECT_EQ(manager->GetRoot().GetChildCount(), 2);
    int previews = 0;
    for (vcCadObject* o : Layer().GetObjects().ToVector())
        previews += dynamic_cast<vcCadModelPreview*>(o) != nullptr;
    EXPECT_EQ(previews, 2);
}
