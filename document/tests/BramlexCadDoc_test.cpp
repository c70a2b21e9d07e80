/*
 * Exercises the CAD document through a fixture that gives it a recording shell, a view that counts
 * redraws and a fixed set of strings. The tests act through document methods or command numbers,
 * then read what the document holds and what it asked of the shell and the view. Several of the
 * things involved are global, such as the shell, the job material block, the working flag, the
 * toolpath manager and the active document, so the order of setting up and taking down matters.
 * Covered are new jobs, closing, undo and redo, guides, draw callbacks, tools, contour groups and
 * toolpath previews.
 */
#include "document/BramlexCadDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexDocShell.h"
#include "document/bcdCommandTable.h"
#include "document/bcdDrawDocEventCB.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcCadView.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSelectTool.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "text/windows/vcTxtKernTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathManager.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/vdContourGroup.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace {

// Stands in for the application around the document: it notes each request and opens no window.
// The save question is answered from saveAnswer, which a test sets beforehand to play the user's
// choice.
class RecordingShell : public BramlexDocShell {
public:
    void PostCommand(int id) override { posted.push_back(id); }
    void ShowNewJobSetupForm(BramlexCadDoc& job) override
    {
        ++setupForms;
        setupJob = &job;
    }
    bool QuerySaveActiveDoc(bool close) override
    {
        // The flag is kept for each call, since closing the frame and closing the file ask with
        // different values.
        queries.push_back(close);
        return saveAnswer;
    }
    void ResetJobState() override { ++resets; }
    void UpdateSelectionStatus() override { ++statusUpdates; }

    std::vector<int> posted;
    std::vector<bool> queries;
    bool saveAnswer = true;
    int setupForms = 0;
    BramlexCadDoc* setupJob = nullptr;
    int resets = 0;
    int statusUpdates = 0;
};

// Counts redraw requests instead of painting. Tests set the count to zero just before the step
// they look at, because earlier steps may have asked for redraws too.
class CountingView : public vcCadView {
public:
    void Invalidate(bool) override { ++invalidations; }
    int invalidations = 0;
};

// Starts out disabled and without text, so what a test reads after an update was put there by the
// document.
class RecordingUI : public bcdCommandUI {
public:
    void Enable(bool on) override { enabled = on; }
    void SetCheck(bool on) override { checked = on; }
    void SetText(const std::wstring& t) override { text = t; }
    bool enabled = false;
    bool checked = false;
    std::wstring text;
};

// The last segment returns to the first corner, which is what makes the contour count as closed in
// the tests on open vectors.
vdContour* Square(double x, double y, double size = 1.0)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x, y), gePoint2(x + size, y));
    c->LineTo(gePoint2(x + size, y + size));
    c->LineTo(gePoint2(x, y + size));
    c->LineTo(gePoint2(x, y));
    return c;
}

// A single segment whose ends do not meet, used wherever a test needs an open vector.
vdContour* Line(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x0, y0), gePoint2(x1, y1));
    return c;
}

vdContourGroup* Group(std::initializer_list<vdContour*> contours)
{
    auto* g = new vdContourGroup(true);
    for (auto* c : contours)
        g->AddContour(c);
    return g;
}

// Gives each test a document with a new metric job and an empty list of posted commands. The shell
// is set before the document is made and taken away after it is destroyed, because the document
// calls it at both ends.
class DocTest : public ::testing::Test {
protected:
    DocTest() : strings(Strings())
    {
        BramlexCadDoc::SetShell(&shell);
        GetJobMaterialBlock().SetMetric(true);
        doc = std::make_unique<BramlexCadDoc>();
        doc->SetView(&view);
        doc->OnNewDocument();
        GetJobMaterialBlock().SetMetric(true);  // the new job's block comes from the settings
        // Starting a job posts commands of its own; they are dropped so that tests see just what
        // they cause themselves.
        shell.posted.clear();
    }
    ~DocTest() override
    {
        // Destroyed by hand while the shell is still set, as the document resets the job state
        // through it on its way out.
        doc.reset();
        BramlexCadDoc::SetShell(nullptr);
    }
    // Static, because the constructor calls it while the members are still being set up.
    static std::map<unsigned, std::wstring> Strings()
    {
        return {{293, L"Create Vectors"}, {314, L"Undo"},  {315, L"Redo"},
                {316, L"Undo %ls"},       {317, L"Redo %ls"}, {318, L"Layer 1"},
                {635, L"Untitled"},       {102, L"Nothing selected"},
                {819, L"%d open, %d duplicates, %d left"}, {818, L"%d open, %d left"},
                {820, L"%d open, none closed"}, {829, L"%d open vector, none closed"}};
    }
    // Puts the object straight on the active layer, so no undo step is recorded and tests that
    // count steps start from none.
    vcCadContour* Add(vdContour* contour, bool select)
    {
        auto* object = new vcCadContour(contour);
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        if (select)
            doc->GetSelectionList().Add(object, true, false);
        return object;
    }

    // Members are destroyed in reverse order, so the strings, the shell and the view are declared
    // before the document that uses them.
    utScopedStrings strings;
    RecordingShell shell;
    CountingView view;
    std::unique_ptr<BramlexCadDoc> doc;
};

// Writes each call to a log shared by several callbacks, which shows their order. It gives the
// same answer before and after the layers, and true asks the document to call no further callbacks
// in that pass.
struct OrderCallback : bcdDrawDocEventCB {
    OrderCallback(std::vector<std::string>& log, std::string name, bool stop) : log(log), name(std::move(name)), stop(stop) {}
    bool OnDraw(BramlexCadDoc*, vcCadView*, bool before) override
    {
        log.push_back(name + (before ? " before" : " after"));
        return stop;
    }
    std::vector<std::string>& log;
    std::string name;
    bool stop;
};

}  // namespace

TEST_F(DocTest, NewJobHasALayerTheSystemLayerAndPostsTheStartCommands)
{
    BramlexCadDoc fresh;
    RecordingShell local;
    // A shell of its own keeps these requests apart from those of the fixture's document, which is
    // alive at the same time.
    BramlexCadDoc::SetShell(&local);
    ASSERT_TRUE(fresh.OnNewDocument());
    EXPECT_EQ(fresh.GetTitle(), L"Untitled");
    // The whole list is compared, so both the commands and their order are fixed.
    EXPECT_EQ(local.posted, (std::vector<int>{32917, 32922, 32918, 33047}));
    EXPECT_EQ(local.setupForms, 1);
    EXPECT_EQ(local.setupJob, &fresh);
    // One layer for the user and the system layer.
    ASSERT_EQ(fresh.GetLayers().GetLayerCount(), 2);
    EXPECT_EQ(fresh.GetLayers().GetActiveLayer()->GetName(), L"Layer 1");
    EXPECT_NE(fresh.GetLayers().GetSystemLayer(false), nullptr);
    EXPECT_FALSE(fresh.IsModified());
    // The local shell is declared after the document and is destroyed before it. The fixture's
    // shell has to be back by then, because the document still calls the shell when it goes.
    BramlexCadDoc::SetShell(&shell);
}

TEST_F(DocTest, CreatesAllToolsWithTheSelectToolCurrent)
{
    const wchar_t* names[] = {L"vcSelectTool", L"vcHandleEditTool", L"vcDrawRectangleTool", L"vcDrawEllipseTool",
                              L"vcDrawCircleTool", L"vcTxtEntryTool", L"vcTextEditTool", L"vcToolpathTabTool",
                              L"vcZoomTool", L"vcPanTool", L"vcDrawPolylineTool", L"vcDrawSmoothPolylineTool",
                              L"vcBitmapSelectTool", L"vcMeasureTool", L"vcArcTool"};
    // Stops the test on a wrong count, since the loop below steps through the list once per name
    // without looking for its end.
    ASSERT_EQ(doc->GetToolList().GetTools().size(), 15u);
    auto it = doc->GetToolList().GetTools().begin();
    for (const wchar_t* name : names)
        EXPECT_TRUE((*it++)->IsNamed(name)) << std::wstring(name).size();
    EXPECT_TRUE(doc->IsToolActive(L"vcSelectTool"));
    EXPECT_TRUE(doc->GetCurrentTool()->IsSnappingEnabled());
    // A tool's name and its class can differ: the circle tool is an ellipse tool, and the measure
    // tool can be used as a select tool.
    EXPECT_TRUE(dynamic_cast<vcTxtKernTool*>(doc->GetToolList().FindTool(L"vcTextEditTool")));
    EXPECT_TRUE(dynamic_cast<vcDrawEllipseTool*>(doc->GetToolList().FindTool(L"vcDrawCircleTool")));
    EXPECT_TRUE(dynamic_cast<vcSelectTool*>(doc->GetToolList().FindTool(L"vcMeasureTool")));
}

TEST_F(DocTest, FrameCloseAlwaysGoesThroughTheCloseCommand)
{
    doc->SetModifiedFlag(true);
    shell.saveAnswer = false;  // the user cancelled
    // After a cancel nothing may happen: the job stays modified and no command is posted.
    EXPECT_FALSE(doc->CanCloseFrame());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(shell.posted.empty());

    shell.saveAnswer = true;
    // Still false although the user agreed: the frame is not closed here, and a posted command
    // does it later. The modified flag is already cleared, so that command finds nothing left to
    // save.
    EXPECT_FALSE(doc->CanCloseFrame());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(shell.posted, std::vector<int>{57602});
    EXPECT_EQ(shell.queries, (std::vector<bool>{false, false}));

    // Closing the file asks with true, where closing the frame asked with false.
    doc->OnFileClose();
    EXPECT_EQ(shell.queries.back(), true);
}

TEST_F(DocTest, UndoReselectsWhatStillExists)
{
    auto* a = Add(Square(0, 0), true);
    auto* b = Add(Square(5, 0), true);
    vcCadObjectList made;
    // The second argument joins the contours into one object and the third records an undo step.
    // The list receives the objects made.
    doc->AddContourGroup(Group({Square(10, 0)}), false, true, 0, false, &made, -1);
    ASSERT_EQ(made.GetCount(), 1);
    auto* c = *made.begin();
    // The id outlives the object, so it can still be looked up after the undo has removed it.
    const UUID cId = c->GetGuid();

    // The undo removes c, which was not selected: a and b come back selected.
    doc->EditUndo();
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(cId), nullptr);
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 2);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_GT(view.invalidations, 0);

    // Redo brings c back; with c selected, undoing it again leaves only a selected.
    doc->EditRedo();
    // Looked up afresh, because the earlier pointer may not be valid after an undo and a redo.
    c = doc->GetLayers().FindObjectByGuid(cId);
    ASSERT_TRUE(c);
    doc->GetSelectionList().Clear();
    doc->GetSelectionList().Add(a, true, false);
    doc->GetSelectionList().Add(c, true, false);
    // The selection at the time of this undo counts, not that of the first one: b was dropped
    // before it and so stays unselected.
    doc->EditUndo();
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
}

TEST_F(DocTest, AStepThatCannotBeUndoneIsDroppedWithAMessageAndTheEarlierStepsStay)
{
    vcCadObjectList first, second;
    doc->AddContourGroup(Group({Square(0, 0)}), false, true, 0, false, &first, -1);
    doc->AddContourGroup(Group({Square(5, 0)}), false, true, 0, false, &second, -1);
    ASSERT_EQ(first.GetCount(), 1);
    ASSERT_EQ(second.GetCount(), 1);
    const UUID firstId = (*first.begin())->GetGuid();
    // The newest step's object goes behind the history's back, so that step cannot be undone.
    delete doc->GetLayers().RemoveObjectByGuid((*second.begin())->GetGuid());
    doc->GetSelectionList().Clear();

    // Catches the message and keeps its text for the checks below.
    utScopedMessageResponder messages;
    doc->EditUndo();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.Shown()[0].text.find(L"Create Vectors"), std::wstring::npos);
    EXPECT_NE(doc->GetLayers().FindObjectByGuid(firstId), nullptr);

    // The broken step is gone from the list, so this undo reaches the first one and succeeds
    // without another message.
    doc->EditUndo();
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(doc->GetLayers().FindObjectByGuid(firstId), nullptr);
}

TEST_F(DocTest, UndoMenuTextsFollowTheLists)
{
    RecordingUI undo;
    RecordingUI redo;
    // With nothing to undo the entry is disabled and shows the plain text, not the pattern with an
    // empty name in it.
    ASSERT_TRUE(doc->OnUpdateCommand(57643, undo));
    EXPECT_FALSE(undo.enabled);
    EXPECT_EQ(undo.text, L"Undo");

    doc->AddContourGroup(Group({Square(0, 0)}), false, true, 0, false, nullptr, -1);
    doc->OnUpdateCommand(57643, undo);
    EXPECT_TRUE(undo.enabled);
    // The step's own name is filled into the pattern: "Undo %ls" becomes "Undo Create Vectors".
    EXPECT_EQ(undo.text, L"Undo Create Vectors");

    ASSERT_TRUE(doc->OnCommand(57643));
    doc->OnUpdateCommand(57643, undo);
    doc->OnUpdateCommand(57644, redo);
    EXPECT_FALSE(undo.enabled);
    EXPECT_TRUE(redo.enabled);
    EXPECT_EQ(redo.text, L"Redo Create Vectors");

    // While the application is working the entry looks as if the list were empty, though the step
    // is still in it, as the count below shows.
    SetAppWorking(true);
    doc->OnUpdateCommand(57644, redo);
    EXPECT_FALSE(redo.enabled);
    EXPECT_EQ(redo.text, L"Redo");
    doc->EditRedo();  // refused while working
    EXPECT_EQ(doc->GetUndoManager().GetRedoCount(), 1);
    // The flag belongs to the application and not to the document, so it is put back for the tests
    // that follow.
    SetAppWorking(false);

    // A number the document does not handle is reported as such, so the caller can tell it was not
    // carried out.
    EXPECT_FALSE(doc->OnCommand(12345));
}

TEST_F(DocTest, AddUndoStateMarksTheJobModified)
{
    // A missing step is refused and must not mark the job.
    EXPECT_FALSE(doc->AddUndoState(std::unique_ptr<umUndoRedoState>()));
    EXPECT_FALSE(doc->IsModified());
    auto* object = Add(Square(0, 0), false);
    EXPECT_TRUE(doc->AddUndoState(std::make_unique<umVectorCreateState>(293, object)));
    EXPECT_TRUE(doc->IsModified());
}

// The job's file keeps its guide lines, and no undo step records them: each change marks the job
// (a guide added, one deleted, all deleted), so closing asks first.
TEST_F(DocTest, AGuideChangeMarksTheJobModified)
{
    // Each change returns whether it took place, so a change that failed is told apart from one
    // that did not mark the job. The steps run in order: the second deletes the guide the first
    // one added.
    const struct {
        const char* what;
        std::function<bool()> change;
    } steps[] = {
        {"a guide added", [&] { return doc->AddHorizontalGuide(&view, {10, 10}) != nullptr; }},
        {"a guide deleted",
         [&] {
             vcGuideLine* guide = doc->GetGuideLineManager()->GetGuides().front();
             if (!doc->RemoveGuideLine(&view, guide, true))
                 return false;
             // Removing a guide takes it off the document without destroying it, so it is deleted
             // here.
             delete guide;
             return true;
         }},
        {"every guide deleted",
         [&] {
             doc->AddVerticalGuide(&view, {20, 0});
             // Adding this guide marked the job too. The flag is cleared so that only the deletion
             // can set it again.
             doc->SetModifiedFlag(false);
             doc->DeleteAllGuides();
             return doc->GetGuideLineManager()->GetGuides().empty();
         }},
    };
    for (const auto& step : steps) {
        doc->SetModifiedFlag(false);
        ASSERT_TRUE(step.change()) << step.what;
        EXPECT_TRUE(doc->IsModified()) << step.what;
    }
    // Deleting no guides changes nothing.
    doc->SetModifiedFlag(false);
    doc->DeleteAllGuides();
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocTest, DrawCallsCallbacksAroundTheLayersAndStopsAtTheFirstThatAsks)
{
    std::vector<std::string> log;
    OrderCallback first(log, "first", false);
    OrderCallback second(log, "second", true);
    OrderCallback third(log, "third", false);
    // The callbacks register themselves when they are made; none was added by hand.
    EXPECT_EQ(doc->GetDrawCallbackCount(), 3);
    // One that is already registered is turned down, which keeps it from being called twice.
    EXPECT_FALSE(doc->AddDrawCallback(&first));
    doc->Draw(&view);
    // The second callback answers true, so the third is reached neither before nor after the
    // layers. The pass after the layers still takes place and starts again from the first.
    EXPECT_EQ(log, (std::vector<std::string>{"first before", "second before", "first after", "second after"}));
}

TEST_F(DocTest, DestroyingTheDocumentLeavesCallbacksSafe)
{
    std::vector<std::string> log;
    auto callback = std::make_unique<OrderCallback>(log, "cb", false);
    ASSERT_TRUE(callback->IsRegistered());
    // The document goes first here, and the callback has to learn of it, because its own
    // destructor would otherwise try to leave a list that no longer exists.
    doc.reset();
    EXPECT_FALSE(callback->IsRegistered());
    EXPECT_EQ(GetActiveCadDoc(), nullptr);
    EXPECT_EQ(shell.resets, 1);
    callback.reset();  // must not touch the freed document

    // With no document a new callback is simply not registered.
    OrderCallback orphan(log, "orphan", false);
    EXPECT_FALSE(orphan.IsRegistered());
}

TEST_F(DocTest, SelectToolHandleModeChangeRedraws)
{
    doc->ActivateTool(L"vcDrawRectangleTool");
    view.invalidations = 0;
    // The first argument chooses the handle mode and the second makes the tool sticky. The tool
    // comes up in mode 0, which asks for no redraw.
    doc->ActivateSelectTool(false, true);
    int mode = -1;
    ASSERT_TRUE(doc->IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(view.invalidations, 0);
    doc->ActivateSelectTool(true, false);
    EXPECT_TRUE(doc->IsSelectToolActive(&mode));
    EXPECT_EQ(mode, 1);
    // The tool is the same as before and only its mode changed, yet the view must be redrawn once.
    EXPECT_EQ(view.invalidations, 1);
    EXPECT_FALSE(dynamic_cast<vcSelectTool*>(doc->GetCurrentTool())->IsSticky());
}

TEST_F(DocTest, AddContourGroupMakesObjectsAndMarksTheJobModified)
{
    // Neither a missing group nor one without contours makes an object, and the job stays
    // unmarked.
    EXPECT_EQ(doc->AddContourGroup(nullptr, false, true, 0, false, nullptr, -1), nullptr);
    EXPECT_EQ(doc->AddContourGroup(new vdContourGroup(true), false, true, 0, false, nullptr, -1), nullptr);
    EXPECT_FALSE(doc->IsModified());

    vcCadObjectList made;
    // Without grouping each contour becomes an object of its own, and the first one made is
    // returned. No undo step is asked for either.
    vcCadObject* first = doc->AddContourGroup(Group({Square(0, 0), Line(0, 5, 3, 5)}), false, false, 0, false, &made, -1);
    ASSERT_TRUE(dynamic_cast<vcCadContour*>(first));
    EXPECT_EQ(made.GetCount(), 2);
    EXPECT_EQ(*made.begin(), first);
    EXPECT_TRUE(doc->IsModified());  // new geometry is never closed away unasked
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    vcCadObject* group = doc->AddContourGroup(Group({Square(0, 0), Square(3, 0)}), true, true, 0, false, nullptr, -1);
    auto* g = dynamic_cast<vcCadObjectGroup*>(group);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetCount(), 2);
    // The two separate objects from before and one group; the squares inside the group are not
    // counted on the layer.
    EXPECT_EQ(doc->GetLayers().GetActiveLayer()->GetObjectCount(), 3);
    std::wstring description;
    ASSERT_TRUE(doc->GetUndoManager().GetUndoDescription(description));
    EXPECT_EQ(description, L"Create Vectors");
}

TEST_F(DocTest, ContoursFromAnEntityGroupWarnAboutDroppedVectors)
{
    // Two identical squares and an open line: one duplicate, one open vector, and one contour left
    // to use.
    Add(Square(0, 0), true);
    Add(Square(0, 0), true);
    Add(Line(5, 5, 8, 5), true);
    const std::unique_ptr<veEntityGroup> owned = veGroupFromSelection(&doc->GetSelectionList(), false);
    const veEntityGroup& entities = *owned;

    int answer = IDCANCEL;
    // The answer is captured by reference, so changing the variable later changes what the same
    // responder replies.
    utScopedMessageResponder responder([&](const utMessageRecord&) { return answer; });
    // The flags are, in order: warn, drop open vectors, drop duplicates. Cancelling the warning
    // gives no group at all.
    EXPECT_EQ(doc->ContoursFromEntityGroup(&entities, nullptr, true, true, true), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"1 open, 1 duplicates, 1 left");
    EXPECT_EQ(responder.Shown()[0].style, 129u);

    answer = IDOK;
    // The caller owns the returned group, so the test holds it in a unique_ptr.
    std::unique_ptr<vdContourGroup> kept(doc->ContoursFromEntityGroup(&entities, nullptr, true, true, true));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetCount(), 1);
    EXPECT_TRUE(kept->GetFirstContour()->IsClosed());

    // Without the warning nothing is asked; without dropping everything is kept.
    responder.Clear();
    // Leaving out the warning does not leave out the dropping: one contour of three remains.
    kept.reset(doc->ContoursFromEntityGroup(&entities, nullptr, false, true, true));
    EXPECT_EQ(kept->GetCount(), 1);
    kept.reset(doc->ContoursFromEntityGroup(&entities, nullptr, true, false, false));
    EXPECT_EQ(kept->GetCount(), 3);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(DocTest, ContoursFromOnlyOpenVectorsSayThatTheyAreOpen)
{
    Add(Line(5, 5, 8, 5), true);
    Add(Line(0, 0, 3, 4), true);
    const std::unique_ptr<veEntityGroup> entities = veGroupFromSelection(&doc->GetSelectionList(), false);
    utScopedMessageResponder responder;
    // With both vectors dropped nothing would be left, so a different text says so and there is no
    // group to return.
    EXPECT_EQ(doc->ContoursFromEntityGroup(entities.get(), nullptr, true, true, true), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"2 open, none closed");
    // A form that takes open vectors keeps them without a word.
    responder.Clear();
    // Only duplicates are dropped here, and the two lines differ, so there is nothing to warn
    // about.
    std::unique_ptr<vdContourGroup> kept(doc->ContoursFromEntityGroup(entities.get(), nullptr, true, false, true));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetCount(), 2);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(DocTest, OneOpenVectorIsNamedInTheSingular)
{
    Add(Line(0, 0, 3, 4), true);
    const std::unique_ptr<veEntityGroup> entities = veGroupFromSelection(&doc->GetSelectionList(), false);
    utScopedMessageResponder responder;
    EXPECT_EQ(doc->ContoursFromEntityGroup(entities.get(), nullptr, true, true, true), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    // One vector has a string of its own; the plural pattern would read "1 open, none closed".
    EXPECT_EQ(responder.Shown()[0].text, L"1 open vector, none closed");
}

TEST_F(DocTest, SelectionAsContourGroupReportsAnEmptySelection)
{
    utScopedMessageResponder responder;
    EXPECT_EQ(doc->GetSelectionAsContourGroup(nullptr, true), nullptr);  // nothing selected: silent
    auto* hidden = Add(Square(0, 0), false);
    doc->GetSelectionList().Add(hidden, true, false);
    // The square was selected before its layer was locked, so the selection is not empty and yet
    // offers nothing to use. That case shows the message, while an empty selection stays silent.
    doc->GetLayers().GetActiveLayer()->SetLocked(true);
    EXPECT_EQ(doc->GetSelectionAsContourGroup(nullptr, true), nullptr);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Nothing selected");

    doc->GetLayers().GetActiveLayer()->SetLocked(false);
    // Left unselected on the same layer, so a count of one shows that only the selection was
    // taken.
    Add(Line(0, 0, 1, 1), false);  // not selected
    std::unique_ptr<vdContourGroup> got(doc->GetSelectionAsContourGroup(nullptr, true));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetCount(), 1);
}

TEST_F(DocTest, OnePreviewPerToolpathOnTheSystemLayer)
{
    UUID id;
    utCreateUuid(id);
    doc->AddToolpathPreview(Group({Line(0, 0, 10, 0)}), id, 0, 3.0, true, true);
    // Same toolpath id as the line before: the new preview takes the old one's place, which its
    // right edge at 20 and not 10 confirms.
    doc->AddToolpathPreview(Group({Line(0, 0, 20, 0)}), id, 0, 3.0, true, true);
    vcCadLayer* system = doc->GetLayers().GetSystemLayer(false);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->GetObjectCount(), 1);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(id);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetBounds().maxX, 20.0);
    doc->AddToolpathPreview(new vdContourGroup(true), id, 0, 3.0, true, true);  // empty: ignored
    EXPECT_EQ(doc->FindToolpathPreview(id), preview);

    // A preview on a hidden system layer is not found, though it is still there once the layer is
    // shown again.
    system->SetVisible(false);
    EXPECT_EQ(doc->FindToolpathPreview(id), nullptr);
    system->SetVisible(true);

    // Selected first, because removal must also take the preview out of the selection, which would
    // otherwise still list an object that is gone.
    doc->GetSelectionList().Add(preview, true, false);
    view.invalidations = 0;
    doc->OnToolpathRemoved(id);
    EXPECT_EQ(system->GetObjectCount(), 0);
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(view.invalidations, 1);
    // The second removal finds nothing and says so.
    EXPECT_FALSE(doc->RemoveToolpathPreview(id, true));
}

TEST_F(DocTest, QuestionsAboutTheDrawing)
{
    EXPECT_DOUBLE_EQ(doc->GetDefaultTolerance(), 0.001);
    EXPECT_TRUE(doc->GetObjectsBounds().IsEmpty());
    UUID id;
    utCreateUuid(id);
    // The preview reaches out to x = -50, so it would show in the bounds if the system layer were
    // counted.
    doc->AddToolpathPreview(Group({Line(-50, 0, 10, 0)}), id, 0, 3.0, true, true);
    auto* square = Add(Square(1, 2, 3), true);
    EXPECT_EQ(doc->GetObjectsBounds(), geBox2({1, 2}, {4, 5}));  // the system layer does not count

    EXPECT_FALSE(doc->SelectionHasTabs());
    // The point lies on the lower edge of the square, which runs from (1, 2) to (4, 2).
    square->AddTab({2, 2});
    EXPECT_TRUE(doc->SelectionHasTabs());

    GetJobMaterialBlock().SetMetric(false);
    // The inch value is the metric one converted and rounded: 0.001 / 25.4 is about 0.000039.
    EXPECT_DOUBLE_EQ(doc->GetDefaultTolerance(), 0.00004);
    GetJobMaterialBlock().SetMetric(true);
}

TEST_F(DocTest, DeselectAllCommandClearsAndRedraws)
{
    Add(Square(0, 0), true);
    RecordingUI ui;
    // Something is selected, so the command is on offer before it is run.
    ASSERT_TRUE(doc->OnUpdateCommand(33082, ui));
    EXPECT_TRUE(ui.enabled);
    view.invalidations = 0;
    ASSERT_TRUE(doc->OnCommand(33082));
    EXPECT_TRUE(doc->GetSelectionList().IsEmpty());
    EXPECT_EQ(view.invalidations, 1);

    // Commands that choose a tool go through the same entry point.
    ASSERT_TRUE(doc->OnCommand(32826));
    EXPECT_TRUE(doc->IsToolActive(L"vcDrawSmoothPolylineTool"));
}

TEST_F(DocTest, TheToolpathManagerReachesTheDocumentAndItsPreviews)
{
    auto* toolpath = new mcToolpath();
    // The id is read now because the toolpath is deleted further down and the preview is looked up
    // by it afterwards.
    const UUID id = toolpath->GetUUID();
    ASSERT_TRUE(theToolpathManager.AddToolpath(toolpath));
    doc->AddToolpathPreview(Group({Line(0, 0, 10, 0)}), id, 0, 3.0, true, true);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(id);
    ASSERT_TRUE(preview);

    // Drawn only while its toolpath is in the 3D scene and visible.
    theDrawableList.Remove(toolpath, false);
    // Out of the scene the preview is not shown. Putting the toolpath back and making it visible
    // brings the preview back, and hiding the toolpath alone is enough to take it away again.
    EXPECT_FALSE(preview->IsToolpathShown());
    theDrawableList.Add(toolpath, false);
    toolpath->SetVisible(true, false);
    EXPECT_TRUE(preview->IsToolpathShown());
    toolpath->SetVisible(false, false);
    EXPECT_FALSE(preview->IsToolpathShown());

    // The toolpath code knows the document only through this link; a change reported there must
    // mark the document itself.
    mcToolpathDocument* link = mcGetActiveToolpathDocument();
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->FindToolpathPreview(id));
    doc->SetModifiedFlag(false);
    link->SetModified();
    EXPECT_TRUE(doc->IsModified());

    // Deleting the toolpath takes its preview off the drawing.
    theToolpathManager.DeleteToolpath(id);
    EXPECT_EQ(doc->FindToolpathPreview(id), nullptr);
    EXPECT_EQ(doc->GetLayers().GetSystemLayer(false)->GetObjectCount(), 0);

    // The link must go with the document, or the toolpath code would keep a pointer to a destroyed
    // one. The fixture's own reset then finds nothing left to do.
    doc.reset();
    EXPECT_EQ(mcGetActiveToolpathDocument(), nullptr);
}
