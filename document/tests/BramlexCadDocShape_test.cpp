// The document's selection rules and shape operations, each with its undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/bcdCommandTable.h"
#include "document/tests/EditFixture.h"
#include "util/utMessageBox.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/vcSelectTool.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "text/txtTtfFont.h"
#include "text/windows/txtBlock.h"
#include "tools/mcMaterialBlock.h"

namespace {
// Drives the document through the same commands as the menus and checks what stays selected, which
// message boxes came up and how the undo stack grew. Tests put contours, text or envelopes on
// layers, run a command by its number, then often undo and redo it. The fixture's helpers read the
// selection and the recorded boxes back as plain vectors, so one comparison covers both content
// and order. The order matters: alignment moves the others onto the last object selected, and
// joining keeps the layer of the first. Tests that change shared state, such as the job's material
// or the selector runner, put it back before they end.
class DocShape : public EditFixture {
protected:
    static vdContour* Open(std::initializer_list<gePoint2> points)
    {
        // The spans go from each point to the next, so three points give two lines and a single
        // point an empty contour. Repeating the first point at the end closes the contour, which
        // is how the flat loop below is made. The contour is a raw pointer that the caller has to
        // pass on.
        auto* c = new vdContour(0.001);
        const gePoint2* previous = nullptr;
        for (const gePoint2& p : points) {
            if (previous)
                c->AddLine(*previous, p);
            // The pointer refers to the list's own array, which lives until the call returns, so
            // it stays good from one pass to the next.
            previous = &p;
        }
        return c;
    }
    std::vector<vcCadObject*> Selected() { return doc->GetSelectionList().ToVector(); }
    // Reading the boxes also clears the record, so each call reports just the boxes shown since
    // the call before. A second call straight after the first gives an empty vector.
    std::vector<std::wstring> Boxes()
    {
        std::vector<std::wstring> texts;
        for (const auto& record : boxes.Shown())
            texts.push_back(record.text);
        boxes.Clear();
        return texts;
    }
    static void ExpectBox(const geBox2& box, double x0, double y0, double x1, double y1)
    {
        EXPECT_NEAR(box.minX, x0, 1e-9);
        EXPECT_NEAR(box.minY, y0, 1e-9);
        EXPECT_NEAR(box.maxX, x1, 1e-9);
        EXPECT_NEAR(box.maxY, y1, 1e-9);
    }
    // Adds up absolute areas, so the direction of a contour does not matter. Contours that overlap
    // count twice and a hole would add to the sum, which suits results that lie apart.
    double SelectedArea()
    {
        double area = 0.0;
        for (vcCadObject* o : Selected())
            area += std::abs(o->GetContour()->GetSignedArea());
        return area;
    }
};

// -------------------------------------------------------------------------------------------------
// Selecting by rule

TEST_F(DocShape, OpenVectorsAreOpenContoursAndFlatTwoSpanLoops)
{
    // Two arcs out and back make a closed contour of two spans, like the flat loop below, but this
    // one encloses an area. It must stay out of the result, so counting the spans alone is not
    // enough.
    auto* twoArcCircle = new vdContour(0.001);
    twoArcCircle->AddArc(gePoint2(0, 0), gePoint2(10, 0), 1.0);
    twoArcCircle->ArcTo(gePoint2(0, 0), 1.0);
    ASSERT_TRUE(twoArcCircle->IsClosed());
    Add(twoArcCircle, false);
    // Out along a line and back over it: closed by its ends, yet without any area, so it counts as
    // open.
    auto* flat = Add(Open({{0, 20}, {5, 20}, {0, 20}}), false);
    ASSERT_TRUE(flat->IsClosed());
    auto* line = Add(Open({{0, 30}, {5, 30}, {5, 35}}), false);
    Add(EditSquare(20, 0, 5), true);
    vcCadLayer* base = Active();
    auto* hidden = new vcCadLayer(L"Hidden");
    doc->GetLayers().InsertLayer(hidden, -1);
    // Later calls to Add without a layer rely on the base layer being the active one, so it is set
    // again after the insertion.
    doc->GetLayers().SetActiveLayer(base);
    Add(Open({{0, 40}, {5, 40}}), false, hidden);
    // The layer is hidden after its open line is on it. That line would match the rule, and its
    // absence from the result shows that hidden layers are passed over.
    hidden->SetVisible(false);

    ASSERT_TRUE(doc->OnCommand(32995));
    // The square was selected beforehand and is gone now: the command replaces the selection. The
    // two matches come in the order they were added.
    EXPECT_EQ(Selected(), (std::vector<vcCadObject*>{flat, line}));
    EXPECT_TRUE(Boxes().empty());

    // None there: message 223, and the selection is empty.
    doc->GetSelectionList().Clear();
    // The selection is cleared before this loop so that it holds no pointer to an object about to
    // be deleted. Removing an object from its layer leaves it to the test to delete.
    for (vcCadObject* o : {static_cast<vcCadObject*>(flat), static_cast<vcCadObject*>(line)}) {
        doc->GetLayers().RemoveObject(o);
        delete o;
    }
    doc->OnCommand(32995);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"No open vectors"});
}

TEST_F(DocShape, DuplicateSelectionKeepsOneOfEachOutAndTheRestSelected)
{
    Add(EditSquare(0, 0, 5), false);
    Add(vdContour::CreateCircle(20, 20, 2.0, 0.001, 0.0), false);
    doc->OnCommand(33002);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"No duplicates"});

    // A second square on the place of the first. One of the pair gets selected and the other does
    // not, so deleting the selection would leave one of each shape.
    Add(EditSquare(0, 0, 5), false);
    doc->OnCommand(33002);
    ASSERT_EQ(Selected().size(), 1u);
    ExpectBox(Selected()[0]->GetBounds(), 0, 0, 5, 5);
    EXPECT_TRUE(Boxes().empty());
    // The bits agree with the list: one object of the three carries the selected mark.
    int marked = 0;
    // An object's own mark and the selection list are separate records. The list holds one object,
    // so a second marked object here would show that the two had drifted apart.
    for (vcCadObject* o : Active()->GetObjects())
        marked += o->IsSelected() ? 1 : 0;
    EXPECT_EQ(marked, 1);
}

TEST_F(DocShape, LayerSelectionReplacesOrWithShiftAddsTo)
{
    vcCadLayer* base = Active();
    auto* other = new vcCadLayer(L"Other");
    doc->GetLayers().InsertLayer(other, -1);
    doc->GetLayers().SetActiveLayer(base);
    auto* elsewhere = Add(EditSquare(20, 0), true, other);
    auto* a = Add(EditSquare(0, 0), false);
    auto* b = Add(EditSquare(2, 0), true);

    keys.Hold({VK_SHIFT});
    doc->OnCommand(33141);
    // With Shift the earlier selection keeps its order and only the missing object is appended:
    // elsewhere and b were selected, a joins at the end, and b does not appear twice.
    EXPECT_EQ(Selected(), (std::vector<vcCadObject*>{elsewhere, b, a}));
    keys.Hold({});
    doc->OnCommand(33141);
    // Without Shift the object on the other layer drops out, and the rest follow the layer's
    // order, a before b, instead of the order of the selection before.
    EXPECT_EQ(Selected(), (std::vector<vcCadObject*>{a, b}));
}

TEST_F(DocShape, FilterSelectionSelectsWhatTheSelectorLeavesInTheFilter)
{
    auto* square = Add(EditSquare(0, 0, 5), false);
    auto* hole = Add(vdContour::CreateCircle(20, 20, 3.0, 0.001, 0.0), false);
    Add(Open({{0, 30}, {5, 30}}), false);
    bool accept = true;
    int shown = 0;
    // The runner stands in for the dialog: it fills in the filter and returns whether the user
    // accepted. It refers to this test's local variables, so the old runner has to be back in
    // place before they go out of scope.
    uiGeometrySelectorRunner old =
        uiSetGeometrySelectorRunner([&](vcViewHost& job, vcGeometryFilter& filter, bool* useFilter) {
            ++shown;
            EXPECT_EQ(&job, doc.get());
            EXPECT_EQ(useFilter, nullptr);  // no use-filter box here
            // With both marks set the closed square is still left out and just the circle is
            // taken, so the circle mark narrows the choice instead of adding to it.
            filter.m_selectClosed = true;
            filter.m_selectCircles = true;
            return accept;
        });
    doc->OnCommand(33362);
    EXPECT_EQ(Selected(), std::vector<vcCadObject*>{hole});

    // Cancelled: the selection stays as it was.
    doc->GetSelectionList().Clear();
    doc->GetSelectionList().Add(square, true, false);
    // The runner still changes the filter on this pass and only its return value differs. That
    // value alone decides whether the selection may change.
    accept = false;
    doc->OnCommand(33362);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Selected(), std::vector<vcCadObject*>{square});
    uiSetGeometrySelectorRunner(old);
    // With no selector installed, nothing happens.
    doc->OnCommand(33362);
    EXPECT_EQ(Selected(), std::vector<vcCadObject*>{square});
}

// -------------------------------------------------------------------------------------------------
// Centring and alignment

TEST_F(DocShape, AlignmentMovesOntoTheLastSelectedAsOneStep)
{
    struct Case {
        int command;
        bool shift;
        gePoint2 moveA, moveB;
    };
    // Boxes before the move: a is 0..10 x 0..10, b is 20..25 x 5..15 and the reference is 40..50 x
    // 0..5. Aligned left, a moves 40 and b moves 20. As a block, a and b together start at 0, so
    // both move 40 and keep their distance. For the centres the target is (45, 2.5); b's centre is
    // (22.5, 10), which gives 22.5 and -7.5.
    const Case cases[] = {
        {32950, false, {40, 0}, {20, 0}},    // left
        {32950, true, {40, 0}, {40, 0}},     // left, as a block
        {32949, false, {40, -2.5}, {22.5, -7.5}},  // centres
        {32945, false, {40, 0}, {25, 0}},    // right
        {32946, false, {0, -5}, {0, -10}},   // top
        {32947, true, {0, 0}, {0, 0}},       // bottom, the block's bottom is C's already
        {32953, false, {40, 0}, {22.5, 0}},  // centres in x
        {32954, false, {0, -2.5}, {0, -7.5}},  // centres in y
    };
    for (const Case& c : cases) {
        auto* a = Add(EditSquare(0, 0, 10), true);
        auto* b = Add(EditSquare(20, 5, 5, 10), true);
        // Selected last, so this is the one the others move onto; it must not move itself.
        auto* ref = Add(EditSquare(40, 0, 10, 5), true);
        keys.Hold(c.shift ? std::vector<int>{VK_SHIFT} : std::vector<int>{});
        ASSERT_TRUE(doc->OnCommand(c.command));
        keys.Hold({});
        ExpectBox(a->GetBounds(), c.moveA.x, c.moveA.y, 10 + c.moveA.x, 10 + c.moveA.y);
        ExpectBox(b->GetBounds(), 20 + c.moveB.x, 5 + c.moveB.y, 25 + c.moveB.x, 15 + c.moveB.y);
        ExpectBox(ref->GetBounds(), 40, 0, 50, 5);
        EXPECT_EQ(Selected(), (std::vector<vcCadObject*>{a, b, ref})) << c.command;
        // This holds for the block aligned at the bottom as well, where both distances are zero:
        // the command still leaves a step to undo.
        EXPECT_EQ(UndoText(), L"Move");
        doc->EditUndo();
        EXPECT_EQ(UserObjectCount(), 3);
        // The objects are told apart by their left edge after the undo: 0 for a and about 20 for
        // b. Anything else that is not the reference was not put back and fails the test.
        for (vcCadObject* o : Active()->GetObjects().ToVector()) {
            if (o == ref)
                ExpectBox(o->GetBounds(), 40, 0, 50, 5);
            else if (o->GetBounds().minX == 0)
                ExpectBox(o->GetBounds(), 0, 0, 10, 10);
            else if (o->GetBounds().minX > 19 && o->GetBounds().minX < 21)
                ExpectBox(o->GetBounds(), 20, 5, 25, 15);
            else
                ADD_FAILURE() << "not back: " << o->GetBounds().minX << " after " << c.command;
        }
        doc->GetSelectionList().Clear();
        // Works on a copy of the list, because removing objects while walking the layer's own list
        // would disturb the walk. Each case then starts with an empty layer.
        for (vcCadObject* o : Active()->GetObjects().ToVector()) {
            doc->GetLayers().RemoveObject(o);
            delete o;
        }
    }
}

TEST_F(DocShape, CentringOnTheMaterialAndNeverWhileWorking)
{
    mcMaterialBlock& block = GetJobMaterialBlock();
    // The job's material block is shared beyond this test, so its value is kept here and written
    // back at the end.
    const mcMaterialBlock saved = block;
    block.SetBox(0, 0, 0, 300, 200, 18);
    auto* o = Add(EditSquare(10, 10, 20, 10), true);
    ASSERT_TRUE(doc->OnCommand(32948));
    // The material is 300 x 200, so its centre is (150, 100). The object is 20 x 10, which puts it
    // at 140..160 x 95..105.
    ExpectBox(o->GetBounds(), 140, 95, 160, 105);
    doc->EditUndo();
    ExpectBox(o->GetBounds(), 10, 10, 30, 20);
    doc->OnCommand(33101);
    // This command centres in x alone and the next one in y alone. Together they reach the same
    // place as the full centring, but as two steps, which is why two undos follow.
    ExpectBox(o->GetBounds(), 140, 10, 160, 20);
    doc->OnCommand(33102);
    ExpectBox(o->GetBounds(), 140, 95, 160, 105);
    doc->EditUndo();
    doc->EditUndo();

    // F9 (32938) waits for the calculation like the others.
    SetAppWorking(true);
    // Neither command may move the object while the program is working. Afterwards the first of
    // them does move it, so it was the working state that held it back.
    doc->OnCommand(32938);
    doc->OnCommand(32948);
    SetAppWorking(false);
    ExpectBox(o->GetBounds(), 10, 10, 30, 20);
    doc->OnCommand(32938);
    ExpectBox(o->GetBounds(), 140, 95, 160, 105);
    block = saved;
}

// -------------------------------------------------------------------------------------------------
// Closing and joining

TEST(JoinDirections, TheNearestPairOfEndsMeetsAndTiesGoToTheEarlierRule)
{
    struct Case {
        gePoint2 fs, fe, ss, se;
        bool reverseFirst, keepSecond;
    };
    // Traced for the first case: the gaps are 10 from start to start, 1 from the first's start to
    // the second's end, 20 from the first's end to the second's start and 11 from end to end. The
    // gap of 1 wins. The first is reversed to run 20 to 10 and the second, not kept, runs 9 to 0.
    // In the last case all four gaps are the square root of 26, and start to start wins.
    const Case cases[] = {
        {{10, 0}, {20, 0}, {0, 0}, {9, 0}, true, false},     // second's end to first's start
        {{10, 0}, {20, 0}, {9, 0}, {0, 0}, true, true},      // second's start to first's start
        {{10, 0}, {20, 0}, {21, 0}, {30, 0}, false, true},   // first's end to second's start
        {{10, 0}, {20, 0}, {30, 0}, {21, 0}, false, false},  // first's end to second's end
        {{0, 0}, {10, 0}, {5, 1}, {5, 1}, true, true},       // all four equal: the first rule
    };
    for (const Case& c : cases) {
        bool reverseFirst = false, keepSecond = false;
        BramlexCadDoc::ChooseJoinDirections(c.fs, c.fe, c.ss, c.se, reverseFirst, keepSecond);
        EXPECT_EQ(reverseFirst, c.reverseFirst) << c.ss.x << "," << c.se.x;
        EXPECT_EQ(keepSecond, c.keepSecond) << c.ss.x << "," << c.se.x;
    }
}

TEST_F(DocShape, JoinReplacesTwoOpenVectorsAndCloseOneInOneStepEach)
{
    vcCadLayer* base = Active();
    auto* other = new vcCadLayer(L"Lines");
    doc->GetLayers().InsertLayer(other, -1);
    doc->GetLayers().SetActiveLayer(base);
    // Selected first and on the other layer, so that the layer of the joined vector shows which of
    // the two it was taken from.
    Add(Open({{10, 0}, {20, 0}}), true, other);
    Add(Open({{0, 0}, {9, 0}}), true);
    ASSERT_TRUE(doc->CanJoin());
    ASSERT_TRUE(doc->OnCommand(33091));
    ASSERT_EQ(Selected().size(), 1u);
    vcCadObject* joined = Selected()[0];
    EXPECT_EQ(joined->GetLayerId(), other->GetGuid());  // the first vector's layer
    const vdContour* c = joined->GetContour();
    EXPECT_FALSE(c->IsClosed());
    // The nearest ends are 10 and 9, both inner ones. Hence both vectors are turned round and the
    // result runs from 20 down to 0.
    EXPECT_EQ(c->GetStartPoint().XY(), gePoint2(20, 0));
    EXPECT_EQ(c->GetEndPoint().XY(), gePoint2(0, 0));
    EXPECT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(UndoText(), L"Join Vectors");
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);
    doc->EditRedo();
    EXPECT_EQ(UserObjectCount(), 1);

    doc->GetSelectionList().Clear();
    // The object is fetched from the layer again, since the undo and redo in between may have put
    // a different one there than the pointer taken earlier.
    doc->GetSelectionList().Add(other->GetObjects().GetHead(), true, false);
    ASSERT_TRUE(doc->CanClose());
    ASSERT_TRUE(doc->OnCommand(33096));
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0]->GetContour()->IsClosed());
    EXPECT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(UndoText(), L"Close Vector");
    doc->EditUndo();
    ASSERT_EQ(UserObjectCount(), 1);
    EXPECT_FALSE(other->GetObjects().GetHead()->GetContour()->IsClosed());

    // A closed vector, or three open ones: nothing to join or close.
    doc->GetSelectionList().Clear();
    Add(EditSquare(40, 0), true);
    // The queries and the operations have to agree: what the first two refuse, the last two must
    // refuse as well when called directly.
    EXPECT_FALSE(doc->CanJoin());
    EXPECT_FALSE(doc->CanClose());
    EXPECT_FALSE(doc->JoinOpenVectors(0));
    EXPECT_FALSE(doc->CloseOpenVector(0));
}

// -------------------------------------------------------------------------------------------------
// Weld

TEST_F(DocShape, WeldUnitesOverlapsAndKeepsApartWhatIsApartInOneStep)
{
    Add(EditSquare(0, 0, 10), true);
    Add(EditSquare(5, 5, 10), true);
    doc->OnCommand(32861);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0]->GetContour()->IsClosed());
    // Two squares of 100 share a corner of 5 x 5, so the union is 100 + 100 - 25 = 175.
    EXPECT_NEAR(SelectedArea(), 175.0, 1e-6);
    EXPECT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(UndoText(), L"Weld");
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);

    doc->GetSelectionList().Clear();
    for (vcCadObject* o : Active()->GetObjects().ToVector()) {
        doc->GetLayers().RemoveObject(o);
        delete o;
    }
    Add(EditSquare(0, 0, 10), true);
    Add(EditSquare(50, 0, 10), true);
    const int steps = doc->GetUndoManager().GetUndoCount();
    doc->OnCommand(32861);
    EXPECT_EQ(Selected().size(), 2u);
    EXPECT_NEAR(SelectedArea(), 200.0, 1e-6);
    // Nothing overlaps and the shapes stay as they were, yet the weld still records exactly one
    // step.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps + 1);
    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);
}

TEST_F(DocShape, WeldedCirclesComeBackAsArcsOfTheOriginalCircles)
{
    Add(vdContour::CreateCircle(0, 0, 10.0, 0.001, 0.0), true);
    Add(vdContour::CreateCircle(10, 0, 10.0, 0.001, 0.0), true);
    doc->OnCommand(32861);
    ASSERT_EQ(Selected().size(), 1u);
    const vdContour* c = Selected()[0]->GetContour();
    int arcs = 0;
    for (const vdSpan* span : c->GetSpans()) {
        // The cast to an arc further down is only valid because this check leaves the test on a
        // straight span.
        ASSERT_TRUE(span->IsArc()) << "a straight piece is left";
        ++arcs;
        gePoint3 centre;
        const double radius = std::abs(static_cast<const vdArcSpan*>(span)->GetCentre(centre));
        EXPECT_NEAR(radius, 10.0, 1e-6);
        // Each arc must have the centre of one of the two source circles, (0, 0) or (10, 0). Arcs
        // merely fitted through the outline could have the right radius and still miss these
        // centres.
        const bool onOriginal = std::abs(centre.y) < 1e-6 &&
                                (std::abs(centre.x) < 1e-6 || std::abs(centre.x - 10.0) < 1e-6);
        EXPECT_TRUE(onOriginal) << centre.x << "," << centre.y;
    }
    EXPECT_GE(arcs, 2);
    // Area of two unit-10 circles whose centres lie 10 apart.
    const double lens = 2 * 100 * std::acos(0.5) - 5 * std::sqrt(400 - 100);
    EXPECT_NEAR(SelectedArea(), 2 * M_PI * 100 - lens, 0.1);
}

TEST_F(DocShape, WeldAsksForTwoObjectsAndForTextToBeCurvesFirst)
{
    Add(EditSquare(0, 0, 10), true);
    doc->OnCommand(32861);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Weld needs two"});
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    // The tests with text need this font on the machine; without it the outlines counted below
    // could not be made.
    ASSERT_FALSE(font.IsInvalid());
    auto* text = new txtBlock(L"O", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(text, true);
    doc->GetSelectionList().Add(text, true, false);
    // Answering No must leave both the objects and the undo stack untouched, so the question comes
    // before any change.
    boxes.SetResponder([](const utMessageRecord&) { return IDNO; });
    doc->OnCommand(32861);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Convert text to weld?"});
    EXPECT_EQ(UserObjectCount(), 2);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
    boxes.SetResponder([](const utMessageRecord&) { return IDYES; });
    doc->OnCommand(32861);
    EXPECT_EQ(UndoText(), L"Convert to Curves");  // converted, not welded
    // The conversion leaves nothing selected here, so the weld has to be started again on a new
    // selection.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(UserObjectCount(), 3);  // the square and the two outlines of the O
}

// -------------------------------------------------------------------------------------------------
// Text

TEST_F(DocShape, TextBecomesOneSelectedContourObjectPerOutlineInOneStep)
{
    txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    ASSERT_FALSE(font.IsInvalid());
    auto* text = new txtBlock(L"ILT", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(text, true);
    doc->GetSelectionList().Add(text, true, false);
    ASSERT_TRUE(doc->OnCommand(33077));
    // The letters I, L and T have one outline each and no holes, so three letters give three
    // objects.
    ASSERT_EQ(Selected().size(), 3u);
    for (vcCadObject* o : Selected()) {
        ASSERT_TRUE(dynamic_cast<vcCadContour*>(o));
        EXPECT_TRUE(o->GetContour()->IsClosed());
        EXPECT_EQ(o->GetLayerId(), Active()->GetGuid());
    }
    EXPECT_EQ(UserObjectCount(), 3);
    EXPECT_EQ(UndoText(), L"Convert to Curves");
    doc->EditUndo();
    ASSERT_EQ(UserObjectCount(), 1);
    EXPECT_TRUE(dynamic_cast<txtBlock*>(Active()->GetObjects().GetHead()));

    // Nothing of text selected: message 374.
    doc->GetSelectionList().Clear();
    doc->OnCommand(33077);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"No text"});
}

TEST_F(DocShape, AnEnvelopeBecomesFittedCurvesInOneStepFromTheSelectMenu)
{
    // A circle and a square bent by an envelope: short lines inside it, smooth curves after.
    auto* circle = vdContour::CreateCircle(5, 1, 0.8, 0.001, 0);
    vcCadContour round(circle);
    vcCadContour frame(EditSquare(0, 0, 10, 2));
    // The two source contours are locals of the test; the envelope made from them is allocated
    // because it goes onto the layer.
    auto* envelope = new vcContourEnvelopeDistorter({&round, &frame}, 0.01, 0);
    Active()->AddObject(envelope, true);
    auto* other = Add(EditSquare(20, 0), false);
    doc->GetSelectionList().Add(envelope, true, false);
    auto* tool = dynamic_cast<vcSelectTool*>(doc->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->BuildContextMenu(&view, {0, 0}).IsDisabled(33077));
    vdContourGroup distorted(true);
    // Counts the spans of the bent artwork before the conversion, as the measure for the fitted
    // result, which must need fewer.
    envelope->AppendContours(distorted, 0.01, nullptr);
    int distortedSpans = 0;
    for (const vdContour* c : distorted.GetContours())
        distortedSpans += c->GetSpanCount();

    tool->RunContextCommand(&view, 33077, {0, 0});
    EXPECT_EQ(UndoText(), L"Convert to Curves");
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 1);
    ASSERT_EQ(Selected().size(), 2u);
    EXPECT_EQ(UserObjectCount(), 3);  // the plain square stays
    int spans = 0;
    bool curved = false;
    for (vcCadObject* o : Selected()) {
        auto* c = dynamic_cast<vcCadContour*>(o);
        ASSERT_TRUE(c);
        // The cast above would also accept a class derived from vcCadContour, as an envelope might
        // be. Comparing the class name demands plain contours.
        ASSERT_EQ(std::string(o->GetRuntimeClass()->m_lpszClassName), "vcCadContour");
        spans += c->GetSpanCount();
        curved = curved || c->GetContour()->HasBezier();
        // Within the fitting tolerance of where the artwork was drawn.
        const geBox2 box = c->GetBounds();
        EXPECT_TRUE(box.minX > -0.1 && box.maxX < 10.1 && box.minY > -0.1 && box.maxY < 2.1);
    }
    EXPECT_TRUE(curved);
    EXPECT_LT(spans, distortedSpans);

    doc->EditUndo();
    EXPECT_EQ(UserObjectCount(), 2);
    int envelopes = 0;
    for (vcCadObject* o : Active()->GetObjects().ToVector())
        envelopes += dynamic_cast<vcContourEnvelopeDistorter*>(o) != nullptr;
    EXPECT_EQ(envelopes, 1);

    // Neither text nor an envelope selected: nothing to convert, the item greyed.
    doc->GetSelectionList().Clear();
    doc->GetSelectionList().Add(other, true, false);
    EXPECT_TRUE(tool->BuildContextMenu(&view, {0, 0}).IsDisabled(33077));
    EXPECT_FALSE(doc->ConvertSelectionToCurves());
    // The undo above took the only step away, and a refused conversion must not add a new one.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);
}

TEST_F(DocShape, AMultiLineBlockSplitsIntoOneBlockPerLine)
{
    txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    auto* text = new txtBlock(L"One\nTwo\nThree", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(text, true);
    doc->GetSelectionList().Add(text, true, false);
    bool multiLine = false;
    EXPECT_TRUE(doc->SelectionHasText(true, &multiLine));
    EXPECT_TRUE(multiLine);
    ASSERT_TRUE(doc->SplitTextIntoLines(&view));
    // Three lines give three blocks, and the original block is no longer on the layer, otherwise
    // there would be four.
    ASSERT_EQ(UserObjectCount(), 3);
    for (vcCadObject* o : Active()->GetObjects()) {
        auto* block = dynamic_cast<txtBlock*>(o);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->GetLineCount(), 1);
    }
    EXPECT_EQ(UndoText(), L"Split Text into Lines");
    doc->EditUndo();
    ASSERT_EQ(UserObjectCount(), 1);
    EXPECT_EQ(dynamic_cast<txtBlock*>(Active()->GetObjects().GetHead())->GetLineCount(), 3);
    doc->EditRedo();
    EXPECT_EQ(UserObjectCount(), 3);

    // A block of one line does not split.
    doc->GetSelectionList().Add(Active()->GetObjects().GetHead(), true, false);
    const int steps = doc->GetUndoManager().GetUndoCount();
    EXPECT_FALSE(doc->SplitTextIntoLines(&view));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), steps);
}

TEST_F(DocShape, TabsOnTextAskToConvertItFirst)
{
    txtTtfFont font(txtLogFont::Make(L"DejaVu Sans", false, false), 10.0);
    auto* text = new txtBlock(L"I", &font, 0.0, 0.0, gePoint2(1.0, 0.0), false);
    Active()->AddObject(text, true);
    doc->GetSelectionList().Add(text, true, false);
    boxes.SetResponder([](const utMessageRecord&) { return IDNO; });
    EXPECT_FALSE(doc->AddTabsToSelection(0.0, 2, 2, false));
    // After a No the text is still reported as an object left without tabs, so two boxes come up:
    // the question and then the count.
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"Convert text for tabs?", L"1 without tabs"}));
    boxes.SetResponder([](const utMessageRecord&) { return IDYES; });
    EXPECT_TRUE(doc->AddTabsToSelection(0.0, 2, 2, false));
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(static_cast<vcCadContour*>(Selected()[0])->GetTabCount(), 2);
}

TEST_F(DocShape, TabsGoOntoOffsetContoursByTheirVectorsUuids)
{
    auto* square = Add(EditSquare(0, 0, 10), true);
    ASSERT_TRUE(square->AddEvenlySpacedTabs(0.0, 2, 2, false));
    vdContourGroup offsets(true);
    // The square grown by 1 on every side: -1..11 in both directions. It has no tabs of its own
    // and refers to the square solely by the UUID set on the next line.
    vdContour* offset = EditSquare(-1, -1, 12);
    offset->SetUuid(square->GetGuid());
    offsets.AddContour(offset);
    vdContour* stranger = EditSquare(30, 0, 5);
    UUID unknown{};
    utCreateUuid(unknown);
    stranger->SetUuid(unknown);  // no such vector: left without tabs
    offsets.AddContour(stranger);
    // A contour whose UUID matches no vector is left alone and does not make the call fail, unlike
    // one with a nil UUID further down.
    EXPECT_TRUE(doc->RepositionTabs(&offsets, 1.0, 2.0, 1.0, false));
    EXPECT_GT(offset->GetSpanCount(), 4);  // tab spans were cut in
    EXPECT_EQ(stranger->GetSpanCount(), 4);

    // A zero as the third argument is refused, although the same group was accepted with 2.0 just
    // before.
    EXPECT_FALSE(doc->RepositionTabs(&offsets, 1.0, 0.0, 1.0, false));
    EXPECT_FALSE(doc->RepositionTabs(nullptr, 1.0, 2.0, 1.0, false));
    // One contour without a UUID is enough to make the whole call fail, even though the group
    // still holds the offset that was matched before.
    offsets.AddContour(EditSquare(50, 0, 5));  // nil UUID
    EXPECT_FALSE(doc->RepositionTabs(&offsets, 1.0, 2.0, 1.0, false));
}
}  // namespace
