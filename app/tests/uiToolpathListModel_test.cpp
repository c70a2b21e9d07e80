/*
 * Checks the model behind the toolpath list without opening a window: tests call the model as the
 * list control would, then read the result from the toolpath manager. The model and the tests
 * share one manager, so a check box, menu command or rename shows up as a changed toolpath, a new
 * current index or a line in a monitor's log. A fake document records the calls made to it, which
 * tells whether a toolpath's vectors were selected. Table-driven tests empty the manager before
 * each case, because rows are addressed by index.
 */
#include "operations/uiToolpathListModel.h"

#include <gtest/gtest.h>

#include "util/utAppServices.h"
#include "geometry/veEntityGroup.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "app/tests/ScopedOpenJob.h"
#include "toolpath/tests/ManagerTestSupport.h"

using namespace manager_test;

namespace {
// The base fixture supplies the manager, which is constructed before the model that refers to it.
// Each test gets a fresh fixture, so the current toolpath and the recorded calls do not carry
// over.
class ListModel : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        mcSetActiveToolpathDocument(&doc);
    }
    void TearDown() override
    {
        // Detached while doc still exists; otherwise the active document pointer would outlast
        // this fixture.
        mcSetActiveToolpathDocument(nullptr);
        ManagerTest::TearDown();
    }
    // n toolpaths "T0".."Tn-1", each with its own vectors, those in hidden not shown.
    void AddToolpaths(int n, std::vector<int> hidden = {})
    {
        for (int i = 0; i < n; ++i) {
            mcToolpath* tp = Add(L"T" + std::to_wstring(i));
            // A group of its own gives each toolpath something to select, so a missing "select
            // group" call cannot be blamed on absent vectors.
            tp->SetVectorGroup(new veEntityGroup);
        }
        // These are manager indices, so they match the new toolpaths only if the manager was empty
        // before the call.
        for (int i : hidden)
            manager.GetToolpath(i)->SetVisible(false, false);
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int i = 0; i < manager.GetCount(); ++i)
            shown.push_back(manager.GetToolpath(i)->IsShown());
        return shown;
    }

    FakeDocument doc;
    uiToolpathListModel model{manager};
};
}  // namespace

TEST_F(ListModel, RowsFollowTheManagersOrderWithToolIconVisibilityAndOwnColour)
{
    mcToolData data;
    auto* endMill = new mcEndMillTool(data);
    endMill->SetName(L"6 mm end mill");
    mcToolpath* a = MakeToolpath(L"Profile");
    a->SetTool(endMill);
    // The tool is deleted before any row is read, so the tool name expected below has to come from
    // the toolpath's own copy.
    delete endMill;
    a->SetUseOwnColour(true);
    a->SetColour(0x0000FF);  // red, stored the desktop's way round
    ASSERT_TRUE(manager.AddToolpath(a));
    auto* b = new mcToolpath(L"Drag", new mcDiamondDragTool(0.2, 90.0, data), mcToolpathPosData(), nullptr);
    ASSERT_TRUE(manager.AddToolpath(b));
    Add(L"Bare");
    manager.GetToolpath(2)->SetVisible(false, false);

    const std::vector<uiToolpathListModel::Row> rows = model.GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, L"Profile");
    EXPECT_EQ(rows[0].image, 2);
    // A row's image is an index into IconIds, not an icon id itself: index 2 leads to icon 281.
    EXPECT_EQ(uiToolpathListModel::IconIds[rows[0].image], 281);
    EXPECT_EQ(rows[0].toolName, L"6 mm end mill");
    EXPECT_TRUE(rows[0].ownColour);
    // The row carries the colour with its red and blue bytes exchanged: 0x0000FF on the toolpath
    // becomes 0xFF0000 here.
    EXPECT_EQ(rows[0].colour, 0xFF0000u);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(uiToolpathListModel::IconIds[rows[1].image], 352);  // diamond drag
    EXPECT_FALSE(rows[1].ownColour);
    EXPECT_EQ(rows[2].image, 0);
    EXPECT_FALSE(rows[2].checked);
    // A row past the end gives an empty row instead of failing.
    EXPECT_EQ(model.GetRow(7).name, L"");
}

TEST_F(ListModel, MoveButtonsFollowTheCurrentToolpathsPlace)
{
    struct Case {
        int count, current;
        bool up, down;
    };
    // Up needs a toolpath before the current one and down needs one after it. With three
    // toolpaths, index 0 allows only down, index 1 both and index 2 only up; a single toolpath
    // allows neither.
    for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, false, false}, Case{3, 0, false, true},
                          Case{3, 1, true, true}, Case{3, 2, true, false}}) {
        manager.DeleteAll();
        AddToolpaths(c.count);
        if (c.count)
            manager.SetCurrentToolpath(c.current, false);
        const auto buttons = model.GetMoveButtons();
        EXPECT_EQ(buttons.up, c.up) << c.count << " " << c.current;
        EXPECT_EQ(buttons.down, c.down) << c.count << " " << c.current;
    }
}

TEST_F(ListModel, OnlyAMouseSelectionSelectsTheToolpathsVectors)
{
    AddToolpaths(3);
    // Adding toolpaths may already have called the document, so the record is emptied to leave
    // only what the selection causes.
    doc.calls.clear();
    model.OnItemChanged(0, true, false, false, false);  // moved onto it with a key
    EXPECT_EQ(manager.GetCurrentIndex(), 0);
    EXPECT_TRUE(doc.calls.empty());
    model.OnItemChanged(1, true, false, false, true);  // clicked
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_EQ(doc.calls.front(), "select group");
}

TEST_F(ListModel, CheckBoxesShowAndHideAndNothingHappensWhileBusy)
{
    AddToolpaths(2);
    LogMonitor monitor(&manager);
    // After the row come four flags: selected, check box changed, its new state, and whether the
    // mouse did it. This call therefore unticks row 0 and leaves the selection alone.
    model.OnItemChanged(0, false, true, false, false);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"changed T0"}));
    {
        // While the guard lives, the model ignores item events, so a list being refilled cannot
        // write back to the manager. Row 0 stays hidden and the last added toolpath, index 1,
        // stays current.
        uiToolpathListModel::Guard guard(model);
        model.OnItemChanged(0, false, true, true, false);
        model.OnItemChanged(0, true, false, false, true);
    }
    EXPECT_FALSE(model.IsBusy());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    // The same event that the guard blocked now takes effect, which shows that the guard's end
    // releases the model.
    model.OnItemChanged(0, false, true, true, false);
    model.OnItemChanged(5, true, true, true, true);  // no such row
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true}));
}

TEST_F(ListModel, MenuCommandsShowAndHide)
{
    struct Case {
        int command, row;
        std::vector<int> hidden;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {uiToolpathListModel::CmdShowOnlyThis, 1, {1}, {false, true, false}},
        {uiToolpathListModel::CmdShowOnlyThis, 0, {}, {true, false, false}},
        {uiToolpathListModel::CmdShowAllButThis, 2, {0, 2}, {true, true, false}},
        {uiToolpathListModel::CmdShowAll, 0, {0, 1}, {true, true, true}},
        {uiToolpathListModel::CmdHideAll, 0, {1}, {false, false, false}},
        {uiToolpathListModel::CmdShowThis, 1, {0, 1, 2}, {false, true, false}},
        {uiToolpathListModel::CmdHideThis, 2, {}, {true, true, false}},
    };
    // The hidden lists make a command prove both directions. Showing only row 1 starts with row 1
    // hidden, so the command must reveal it as well as hide rows 0 and 2.
    for (const Case& c : cases) {
        manager.DeleteAll();
        AddToolpaths(3, c.hidden);
        EXPECT_TRUE(model.RunMenuCommand(c.command, c.row));
        EXPECT_EQ(Shown(), c.shown) << c.command;
    }
    EXPECT_FALSE(model.RunMenuCommand(33385, 0));
    // The row is checked even for a command that acts on the whole list: row 3 of three is
    // refused, and the visibility left by the last case stands.
    EXPECT_FALSE(model.RunMenuCommand(uiToolpathListModel::CmdHideAll, 3));
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
}

TEST_F(ListModel, TheMenuDuplicatesTheRowsToolpathUnderANewNameExceptWhileWorking)
{
    AddToolpaths(3);
    const std::wstring name = manager.GetToolpath(1)->GetName();
    EXPECT_TRUE(model.RunMenuCommand(uiToolpathListModel::CmdDuplicate, 1));
    ASSERT_EQ(manager.GetCount(), 4);
    // The copy follows its original and becomes current.
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    // The copy sits at index 2, which moves the former T2 to index 3.
    EXPECT_NE(manager.GetToolpath(2)->GetName(), name);
    EXPECT_NE(manager.GetToolpath(2)->GetUUID(), manager.GetToolpath(1)->GetUUID());
    SetAppWorking(true);
    EXPECT_FALSE(model.RunMenuCommand(uiToolpathListModel::CmdDuplicate, 0));
    // The working flag belongs to the application, not the fixture, so it must be cleared again or
    // later tests would run with it set.
    SetAppWorking(false);
    EXPECT_EQ(manager.GetCount(), 4);
    EXPECT_FALSE(model.RunMenuCommand(uiToolpathListModel::CmdDuplicate, 4));
}

TEST_F(ListModel, ToggleAllVisibleShowsAllOnlyWhenFewerThanHalfAreVisible)
{
    struct Case {
        int count;
        std::vector<int> hidden;
        int stateBefore;
        bool shownAfter;
    };
    // State 0 means none visible, 1 all and 2 some. The half is a whole-number division: 5 / 2
    // gives 2, so 2 visible of 5 hides all. A single hidden toolpath has 0 visible and a half of
    // 0, yet it is shown, so an entirely hidden list counts as a case of its own.
    const Case cases[] = {
        {4, {0, 1}, 2, false},     // 2 of 4 visible: hide all
        {4, {0, 1, 2}, 2, true},   // 1 of 4: show all
        {5, {0, 1, 2}, 2, false},  // 2 of 5 is not below 5 / 2
        {4, {0, 1, 2, 3}, 0, true},
        {4, {}, 1, false},
        {1, {0}, 0, true},
        {1, {}, 1, false},
    };
    for (const Case& c : cases) {
        manager.DeleteAll();
        AddToolpaths(c.count, c.hidden);
        EXPECT_EQ(model.GetAllVisibleState(), c.stateBefore);
        model.ToggleAllVisible();
        EXPECT_EQ(Shown(), std::vector<bool>(c.count, c.shownAfter)) << c.count << " " << c.hidden.size();
    }
}

TEST_F(ListModel, ApplyIsOfferedOnlyForANewName)
{
    AddToolpaths(2);
    manager.SetCurrentToolpath(0, false);
    struct Case {
        const wchar_t* typed;
        bool can;
    };
    // Names are trimmed and compared without regard to case against every toolpath, the current
    // one included. That is why "t0" is refused for T0 itself.
    for (const Case& c : {Case{L"T0", false}, Case{L"t0", false}, Case{L"  T1 ", false}, Case{L"   ", false},
                          Case{L"", false}, Case{L"Outline", true}, Case{L"  Outline\t", true}})
        EXPECT_EQ(model.CanApplyName(c.typed), c.can) << std::wstring(c.typed).size();
}

TEST_F(ListModel, RenamingStoresNotesAndRefusesTakenNames)
{
    AddToolpaths(2);
    manager.SetCurrentToolpath(0, false);
    mcToolpath* tp = manager.GetToolpath(0);
    // Only T0 gets this parameter, so the test can tell updating an existing base name from adding
    // one to T1.
    tp->SetString(L"mcBaseToolpathName", L"T0");

    // Only the letter case differs: the old name comes back, the notes are kept.
    EXPECT_EQ(model.RenameCurrent(L"t0", L"first notes"), L"T0");
    EXPECT_EQ(tp->GetName(), L"T0");
    EXPECT_EQ(tp->GetNotes(), L"first notes");
    // Another toolpath's name, in another case.
    EXPECT_EQ(model.RenameCurrent(L"t1", L"n"), L"T0");
    // Refusing a taken name does not refuse the notes: "n" is stored here, as the check after the
    // blank name shows. A blank name is turned away before the notes are written.
    EXPECT_EQ(tp->GetName(), L"T0");
    // An emptied name: the old name, the notes untouched.
    EXPECT_EQ(model.RenameCurrent(L"  ", L"lost"), L"T0");
    EXPECT_EQ(tp->GetNotes(), L"n");
    // A new name, trimmed; the base name follows.
    LogMonitor monitor(&manager);
    EXPECT_EQ(model.RenameCurrent(L"  Outside cut ", L"n"), L"Outside cut");
    EXPECT_EQ(tp->GetName(), L"Outside cut");
    EXPECT_EQ(tp->GetString(L"mcBaseToolpathName", L""), L"Outside cut");
    EXPECT_EQ(monitor.Log().back(), "changed Outside cut");
    // Without a base name none is added.
    manager.SetCurrentToolpath(1, false);
    EXPECT_EQ(model.RenameCurrent(L"Pocket", L""), L"Pocket");
    EXPECT_FALSE(manager.GetToolpath(1)->GetParameterList().HasParameter(L"mcBaseToolpathName", utParamString));
    // Nothing current: nothing changes.
    manager.DeleteAll();
    // With no current toolpath the typed text comes back as it was given.
    EXPECT_EQ(model.RenameCurrent(L"X", L"Y"), L"X");
    const auto details = model.GetDetails();
    EXPECT_FALSE(details.hasCurrent);
}

TEST_F(ListModel, DoubleClickMakesTheRowCurrentWithoutItsVectorsAndEditsIt)
{
    AddToolpaths(3);
    manager.GetToolpath(1)->SetString(L"EditingDialog", L"uiTestForm");
    std::vector<std::wstring> edited;
    // The registration is static and the callback refers to the local vector, so it has to be
    // replaced before this test returns.
    mcToolpathManager::RegisterEditor(L"uiTestForm", [&](mcToolpath& tp) {
        edited.push_back(tp.GetName());
        return true;
    });
    doc.calls.clear();
    model.OnDoubleClick(1);  // no job open: nothing opens
    // The row becomes current even though no editor can open without a job.
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_TRUE(edited.empty());
    {
        ScopedOpenJob job;
        model.OnDoubleClick(1);
        model.OnDoubleClick(9);
    }
    mcToolpathManager::RegisterEditor(L"uiTestForm", nullptr);
    // One entry only: the call without a job and the one for the absent row 9 never reached the
    // editor.
    EXPECT_EQ(edited, (std::vector<std::wstring>{L"T1"}));
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_FALSE(model.IsBusy());
}
