// The document's command table as the main window routes it: every row reaches the document's
// handler, every update rule answers through the window's routing by the job's state (working, job
// setup, selection, tool), each form opener shows its form with its ids and marks the job as the
// table says; the Edit menu and the notes dialog as real windows under X.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/MainFrame.h"
#include "app/tests/MainFrameFixture.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadContour.h"
#include "forms/SheetForm.h"
#include "forms/uiFormWindows.h"
#include "forms/uiNotesDialog.h"
#include "forms/tests/XScreenshot.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/vdContour.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utMessagePresenter.h"
#include "util/utStringTable.h"

using namespace std::chrono_literals;

namespace {

// The rules of the table, by what they ask of the job.
enum class Rule {
    None,         // no rule of its own: offered whenever the document has the command
    Selection,    // not working and something selected
    NoJobSetup,   // not working and the job setup form not shown
    Group,        // select tool and two or more selected
    Ungroup,      // select tool and a group or component selected
    OpenVectors,  // joining and closing: open contours selected
    Always,       // always enabled
    Idle,         // not working
    Material,     // both material drawables and a 3D view
    Undo,         // something to undo or redo, not working
    Unchecked,    // depends on the clipboard or other helpers' state: only routed
};

// The rows of the table; rows of commands that other parts of the program bring are walked when
// they are in the document's table (below), whatever they are.
const std::map<int, Rule> kRules = {
    {57602, Rule::Idle},       {57634, Rule::Selection},   {57635, Rule::Selection},  {57637, Rule::Unchecked},
    {33061, Rule::Selection},  {57643, Rule::Undo},        {57644, Rule::Undo},       {32981, Rule::NoJobSetup},
    {33082, Rule::NoJobSetup}, {32995, Rule::NoJobSetup},  {33002, Rule::NoJobSetup}, {33141, Rule::NoJobSetup},
    {33362, Rule::None},       {33078, Rule::Group},       {33370, Rule::Ungroup},    {32938, Rule::None},
    {32948, Rule::NoJobSetup}, {33101, Rule::NoJobSetup},  {33102, Rule::NoJobSetup}, {32949, Rule::NoJobSetup},
    {32950, Rule::NoJobSetup}, {32945, Rule::NoJobSetup},  {32946, Rule::NoJobSetup}, {32947, Rule::NoJobSetup},
    {32953, Rule::NoJobSetup}, {32954, Rule::NoJobSetup},  {33091, Rule::OpenVectors}, {33092, Rule::OpenVectors},
    {33093, Rule::OpenVectors}, {33096, Rule::OpenVectors}, {33095, Rule::OpenVectors}, {33097, Rule::OpenVectors},
    {32861, Rule::None},       {33077, Rule::Always},      {32958, Rule::None},       {33160, Rule::None},
    {32826, Rule::None},       {33202, Rule::Material},    {33219, Rule::Always},     {33255, Rule::None},
    // The form openers wait while the job is set up (a form shown in its place would leave the
    // setup's previews on the job).
    {32925, Rule::NoJobSetup}, {32926, Rule::NoJobSetup},  {32927, Rule::NoJobSetup}, {32928, Rule::NoJobSetup},
    {32994, Rule::NoJobSetup}, {32827, Rule::NoJobSetup},  {32829, Rule::NoJobSetup}, {32787, Rule::NoJobSetup},
    {32830, Rule::NoJobSetup}, {32848, Rule::NoJobSetup},  {33055, Rule::NoJobSetup}, {32831, Rule::NoJobSetup},
    {33440, Rule::NoJobSetup},
};

// The rows other parts of the program bring: walked once they are in the table.
const std::set<int> kLaterRows = {33127, 33265, 33125, 33247, 33341, 33332, 33355, 33385};

struct JobState {
    bool working = false;
    bool jobSetup = false;
    int selected = 0;
    bool selectTool = true;
    bool view3d = false;  // taken from the scene
};

bool Expected(Rule rule, const JobState& s)
{
    switch (rule) {
    case Rule::None:
    case Rule::Always:
        return true;
    case Rule::Idle:
        return !s.working;
    case Rule::Selection:
        return !s.working && s.selected > 0;
    case Rule::NoJobSetup:
        return !s.working && !s.jobSetup;
    case Rule::Group:
        return s.selectTool && s.selected >= 2;
    case Rule::Material:
        return s.view3d;
    case Rule::Ungroup:
    case Rule::OpenVectors:  // the selection holds closed squares only
    case Rule::Undo:         // nothing done yet
        return false;
    case Rule::Unchecked:
        break;
    }
    return false;
}

// The forms of the table: toolbox pattern, template, caption and icon.
struct FormRow {
    int id;
    bool activeToolbox;
    int templateId;
    unsigned captionId;
    int iconId;
};
const FormRow kForms[] = {
    {32925, true, 230, 164, 230},    {32926, true, 229, 161, 229},   {32927, true, 232, 184, 232},
    {32928, true, 233, 185, 233},    {32994, false, 249, 222, 249},  {32827, false, 234, 213, 234},
    {32829, false, 425, 214, 32829}, {32787, false, 236, 119, 236},  {32830, false, 894, 903, 894},
    {32848, false, 457, 507, 457},
    // No text selected: 33055 opens the automatic layout, 32831 the plain text form.
    {33055, false, 279, 363, 279},   {32831, false, 344, 366, 344},
};

void XRun(std::initializer_list<const char*> args)
{
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

void XClickAt(const wxPoint& screen)
{
    const std::string x = std::to_string(screen.x), y = std::to_string(screen.y);
    XRun({"xdotool", "mousemove", "--sync", x.c_str(), y.c_str(), "click", "1"});
}

vcCadContour* AddSquare(BramlexCadDoc& doc, double x, double y, bool select)
{
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x, y), gePoint2(x + 50, y));
    c->LineTo(gePoint2(x + 50, y + 50));
    c->LineTo(gePoint2(x, y + 50));
    c->LineTo(gePoint2(x, y));
    auto* object = new vcCadContour(c);
    doc.GetLayers().GetActiveLayer()->AddObject(object, true);
    if (select)
        doc.GetSelectionList().Add(object, true, false);
    return object;
}

class DocumentCommands : public MainFrameFixture {
protected:
    DocumentCommands()
    {
        LoadTestLanguageBundle();
        GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0);
        GetJobMaterialBlock().SaveToRegistry(BramlexApp::NewFileMaterialSection);
        OpenFrame();
        EXPECT_TRUE(StartJob());
        doc = GetActiveCadDoc();
    }
    ~DocumentCommands() override
    {
        CloseActiveJob();
        CloseFrame();
    }

    // The update rule's answer as the window's routing gives it to a menu item.
    bool EnabledThroughTheWindow(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame->GetMenuBar()->GetMenu(0));
        m_frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    void CheckRules(JobState state, const char* what)
    {
        state.view3d = theDrawableList.GetView() != nullptr;
        SetAppWorking(state.working);
        for (const auto& [id, rule] : kRules) {
            if (rule == Rule::Unchecked)
                continue;
            EXPECT_EQ(EnabledThroughTheWindow(id), Expected(rule, state)) << what << ": command " << id;
        }
        SetAppWorking(false);
    }

    BramlexCadDoc* doc = nullptr;
    utScopedMessageResponder boxes;
};

}  // namespace

TEST_F(DocumentCommands, EveryRowOfTheTableReachesTheDocumentThroughTheMainWindow)
{
    ASSERT_TRUE(doc);
    std::vector<int> reached;
    bcdSetCommandProbe([&reached](int id) {
        reached.push_back(id);
        return true;
    });
    const auto& entries = bcdCommandTable::Get().GetEntries();
    std::set<int> inTable;
    for (const bcdCommandEntry& entry : entries) {
        inTable.insert(entry.id);
        reached.clear();
        EXPECT_TRUE(m_frame->RouteCommand(entry.id)) << entry.id;
        EXPECT_EQ(reached, std::vector<int>{entry.id}) << "command " << entry.id << " did not reach the document";
    }
    // Every row of the table that this part of the program brings is there; the others are walked
    // above once they have come.
    for (const auto& [id, rule] : kRules)
        EXPECT_TRUE(inTable.count(id)) << "command " << id << " is not in the document's table";
    for (int id : inTable)
        EXPECT_TRUE(kRules.count(id) || kLaterRows.count(id) || id == 33058) << "command " << id << " is no row";
    // Save and Save As are the application's, with the job-setup rule.
    EXPECT_TRUE(m_frame->IsCommandEnabled(MainFrame::CmdSave));
    SheetForm setup(doc, &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdSave));
    EXPECT_FALSE(m_frame->IsCommandEnabled(MainFrame::CmdSaveAs));
}

TEST_F(DocumentCommands, UpdateRulesFollowTheJobThroughTheWindowsRouting)
{
    ASSERT_TRUE(doc);
    CheckRules({}, "nothing selected");
    vcCadContour* first = AddSquare(*doc, 0, 0, true);
    CheckRules({false, false, 1, true}, "one selected");
    vcCadContour* second = AddSquare(*doc, 100, 0, true);
    CheckRules({false, false, 2, true}, "two selected");
    CheckRules({true, false, 2, true}, "working");
    doc->ActivateHandleEditTool();
    CheckRules({false, false, doc->GetSelectionList().GetCount(), false}, "node tool");
    doc->ActivateSelectTool(true, false);
    doc->DeselectAll();
    doc->GetSelectionList().Add(first, true, false);
    doc->GetSelectionList().Add(second, true, false);
    {
        // While the job is set up the selection and alignment commands wait; copy, cut and delete
        // stay with the selection.
        SheetForm setup(doc, &GetJobMaterialBlock(), SheetForm::ForJobSetupCommand());
        CheckRules({false, true, 2, true}, "job setup");
    }
    CheckRules({false, false, 2, true}, "job setup closed");
}

TEST_F(DocumentCommands, EachFormOpensInItsToolboxWithItsIdsAndLeavesTheJobUnchanged)
{
    ASSERT_TRUE(doc);
    BramlexAppToolbox* toolbox = m_frame->GetDrawingToolbox();
    for (const FormRow& row : kForms) {
        SCOPED_TRACE(row.id);
        const uiFormWindow made = uiCreateFormWindow(row.id, doc);
        ASSERT_TRUE(made.window);
        EXPECT_EQ(made.collapseGroups, row.activeToolbox) << "toolbox pattern";
        delete made.window;

        doc->SetModifiedFlag(false);
        ASSERT_TRUE(m_frame->RouteCommand(row.id));
        RunPendingEvents();
        ASSERT_TRUE(toolbox->HasForm());
        ASSERT_TRUE(toolbox->GetFormGroup());
        EXPECT_EQ(toolbox->GetFormGroup()->GetGroupId(), row.templateId);
        EXPECT_EQ(toolbox->GetFormGroup()->GetCaption(), wxString(utGetString(row.captionId)));
        EXPECT_EQ(toolbox->GetFormGroup()->GetPicture(), row.iconId);
        // Opening a form changes nothing: a job only looked at closes without a question.
        EXPECT_FALSE(doc->IsModified());
        m_frame->CloseFormAndFocusView(true);
        RunPendingEvents();
    }
}

TEST_F(DocumentCommands, TheEditMenuFollowsATwoContourSelectionUnderX)
{
    ASSERT_TRUE(doc);
    GuiWindowManager manager;
    m_frame->SetSize(40, 40, 1100, 800);
    RunPendingEvents();
    AddSquare(*doc, 100, 100, true);
    AddSquare(*doc, 300, 100, true);
    doc->RedrawView(true);
    RunPendingEvents();

    // The Edit menu (the one with Copy) opened from the keyboard: F10 opens the first menu of
    // the bar, Right moves on to the next.
    wxMenuBar* bar = m_frame->GetMenuBar();
    wxMenuItem* copy = m_frame->FindMenuItem(57634);
    ASSERT_TRUE(copy);
    wxMenu* edit = copy->GetMenu();
    int editIndex = -1;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == edit)
            editIndex = static_cast<int>(i);
    ASSERT_GE(editIndex, 0);
    // The window takes the keyboard by a click on its status bar, which changes nothing.
    m_frame->Raise();
    RunPendingEvents();
    ASSERT_TRUE(m_frame->GetStatusBar());
    const wxRect status = m_frame->GetStatusBar()->GetScreenRect();
    XClickAt(wxPoint(status.x + status.width / 2, status.y + status.height / 2));
    RunPendingEvents();
    XRun({"xdotool", "key", "F10"});
    for (int i = 0; i < editIndex; ++i)
        XRun({"xdotool", "key", "Right"});
    RunPendingEvents();
    std::map<int, bool> shown;
    for (int id : {57634, 57635, 33061, 32981, 33082, 33078, 33370})
        if (wxMenuItem* item = m_frame->FindMenuItem(id))
            shown[id] = item->IsEnabled();
    SaveScreenshot(m_frame, "shell_edit_menu_two_contours.png");
    // Opening the menu left the selection as it was (an Escape that reaches the drawing once the
    // menu has closed clears it, as it does for a person).
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
    XRun({"xdotool", "key", "Escape"});
    XRun({"xdotool", "key", "Escape"});
    RunPendingEvents();
    // Copy, cut, delete, the selection commands and group with two closed contours; nothing to
    // ungroup.
    const std::map<int, bool> expected = {{57634, true}, {57635, true}, {33061, true}, {32981, true},
                                          {33082, true}, {33078, true}, {33370, false}};
    EXPECT_EQ(shown, expected);
}

TEST_F(DocumentCommands, TheNotesCommandShowsTheNotesDialogAndKeepsWhatIsTyped)
{
    ASSERT_TRUE(doc);
    GuiWindowManager manager;
    doc->SetString(L"Notes", L"Oak");
    doc->SetModifiedFlag(false);
    // The dialog is modal: a timer drives it as a person would, from inside its own loop.
    bool seen = false, typed = false;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        uiNotesDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<uiNotesDialog*>(window); found && found->IsShownOnScreen())
                dialog = found;
        if (!dialog)
            return;
        seen = true;
        if (!typed) {
            typed = true;
            XClickAt(dialog->GetNotesField()->GetScreenRect().GetPosition() + wxPoint(40, 10));
            XRun({"xdotool", "key", "ctrl+End"});
            XRun({"xdotool", "type", "--delay", "30", ", 18 mm"});
            return;
        }
        if (!dialog->GetNotesField()->GetValue().EndsWith(", 18 mm"))
            return;  // the typed keys are still on their way
        driver.Stop();
        SaveScreenshot(dialog, "shell_notes_dialog_33255.png");
        wxWindow* ok = dialog->FindWindow(1);
        XClickAt(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
    });
    driver.Start(400);
    m_frame->PostCommand(33255);
    RunEventsUntil([&] { return seen && !driver.IsRunning() && doc->IsModified(); }, std::chrono::seconds(20));
    driver.Stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(doc->GetNotes(), L"Oak, 18 mm");
    EXPECT_TRUE(doc->IsModified());
    const std::array<int, 4>& rect = doc->GetNoteDialogRect();
    EXPECT_GT(rect[2] - rect[0], 0);
    EXPECT_GT(rect[3] - rect[1], 0);
}
