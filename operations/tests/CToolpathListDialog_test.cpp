// The toolpath list panel and the toolpath management window from their shipped layouts under
// Xvfb, on a toolpath manager of the test's own.
#include "operations/CToolpathListDialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "geometry/veEntityGroup.h"
#include "forms/tests/XScreenshot.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "operations/uiToolpathManagementDialog.h"
#include "toolpath/tests/ManagerTestSupport.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace CToolpathListDialog_test {

using namespace manager_test;

namespace {
// A shown top-level frame for the panel under test. The constructor runs events until the frame is
// really on screen, so that layout and hit positions can be relied on afterwards.
class Host : public wxFrame {
public:
    Host() : wxFrame(nullptr, wxID_ANY, "Zentu", wxPoint(0, 0), wxSize(320, 260))
    {
        SetSizer(new wxBoxSizer(wxVERTICAL));
        Show();
        RunEventsUntil([this] { return IsShownOnScreen(); });
    }
    ~Host() override
    {
        // Hiding and then running the pending events lets the queue drain while the child windows
        // still exist.
        Hide();
        RunPendingEvents();
    }
};

// Gives each test a manager with four toolpaths, indexes 0 to 3: Outside profile, Pocket, Drill
// holes and Engrave. The first is current. The expected indexes and names in the tests rest on
// this order.
class ToolpathLists : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        LoadTestLanguageBundle();
        mcSetActiveToolpathDocument(&doc);
        mcToolData data;
        const std::pair<const wchar_t*, mcTool*> toolpaths[] = {
            {L"Outside profile", new mcEndMillTool(data)},
            {L"Pocket", new mcEndMillTool(data)},
            {L"Drill holes", new mcDrillTool()},
            {L"Engrave", new mcVBitTool(90.0, data)},
        };
        for (const auto& [name, tool] : toolpaths) {
            // The tool's name differs from the toolpath's, so the tooltip check can tell "Drill
            // holes tool" from "Drill holes".
            tool->SetName(std::wstring(name) + L" tool");
            ASSERT_TRUE(manager.AddToolpath(new mcToolpath(name, tool, mcToolpathPosData(), new veEntityGroup)));
        }
        // Only Pocket gets a colour of its own; the swatch check looks at this row.
        manager.GetToolpath(1)->SetUseOwnColour(true);
        manager.GetToolpath(1)->SetColour(0x2020E0);
        manager.SetCurrentToolpath(0, false);
        // Drops what the setup itself recorded, so that an empty list later proves that the test's
        // own steps made no document calls.
        doc.calls.clear();
    }
    void TearDown() override
    {
        // The runner is static and outlives the test. Left in place, it would hold a reference to
        // a local counter that no longer exists.
        uiToolpathListBinder::SetMenuRunner(nullptr);
        mcSetActiveToolpathDocument(nullptr);
        ManagerTest::TearDown();
    }
    CToolpathListDialog* MakePanel(Host& host)
    {
        // The panel becomes a child of host, and wx deletes it together with the frame, so the
        // tests don't delete it.
        auto* panel = new CToolpathListDialog(manager);
        EXPECT_TRUE(panel->CreateFromTemplate(&host, CToolpathListDialog::TemplateId));
        panel->SetBackgroundColour(wxColour(214, 223, 247));
        host.GetSizer()->Add(panel, 1, wxEXPAND);
        host.Layout();
        RunPendingEvents();
        return panel;
    }
    // Visibility as the manager holds it, in list order. Comparing it with Checked shows whether
    // the rows agree with the manager.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int i = 0; i < manager.GetCount(); ++i)
            shown.push_back(manager.GetToolpath(i)->IsShown());
        return shown;
    }
    std::vector<bool> Checked(CToolListCtrlEx* list) const
    {
        std::vector<bool> checked;
        for (int i = 0; i < list->GetItemCount(); ++i)
            checked.push_back(list->GetCheck(i));
        return checked;
    }
    // Answers -1 when no row is selected.
    static int Selected(CToolListCtrlEx* list) { return list->GetNextItem(-1, LVNI_SELECTED); }

    FakeDocument doc;
};

// Measures row 1, the same row whose swatch is checked, so the difference of the two is the
// swatch's offset within its row.
int row0Left(CToolListCtrlEx* list)
{
    utLVRect row;
    list->GetItemRect(1, row, LVIR_BOUNDS);
    return row.left;
}

// Sends the event without changing the box's own value. The state seen afterwards therefore comes
// from the handler and not from the click.
void ClickCheckBox(wxWindow* owner, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(owner->FindWindow(id));
    ASSERT_TRUE(box);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

// Follows one panel through keys, a move, a rename and an added toolpath, each step starting from
// the state that the one before it left.
TEST_F(ToolpathLists, PanelFollowsTheManagerAndMovesWithTheKeysWithoutSelectingVectors)
{
    Host host;
    CToolpathListDialog* panel = MakePanel(host);
    CToolListCtrlEx* list = panel->GetList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(2, 0), L"Drill holes");
    EXPECT_EQ(Selected(list), 0);
    // The first of several current: only "down".
    EXPECT_FALSE(panel->FindWindow(CToolpathListDialog::IdUp)->IsEnabled());
    EXPECT_TRUE(panel->FindWindow(CToolpathListDialog::IdDown)->IsEnabled());
    EXPECT_FALSE(panel->FindWindow(CToolpathListDialog::IdManagement)->IsShown());
    EXPECT_FALSE(panel->FindWindow(CToolpathListDialog::IdCutWidth)->IsShown());
    // Without a job the previews box shows no state.
    EXPECT_EQ(dynamic_cast<wxCheckBox*>(panel->FindWindow(CToolpathListDialog::IdPreviews))->Get3StateValue(),
              wxCHK_UNDETERMINED);

    // The row's icon is its tool's; over it the tooltip names the tool.
    EXPECT_EQ(list->GetItemText(0, 0), L"Outside profile");
    utLVRect icon;
    list->GetSubItemRect(2, 0, LVIR_ICON, icon);
    bool labelTip = false;
    // The same row answers by the part pointed at: the icon gives the tool's name, the label gives
    // no tooltip.
    EXPECT_EQ(list->GetToolTipText(2, 0, LVHT_ONITEMICON, labelTip), L"Drill holes tool");
    EXPECT_EQ(list->GetToolTipText(2, 0, LVHT_ONITEMLABEL, labelTip), L"");
    EXPECT_EQ(list->GetSwatchRect(1).left - row0Left(list), CToolListCtrlEx::SwatchLeft);

    list->SetFocus();
    // Two steps down from row 0 make index 2 current, and the empty call list shows that moving by
    // keys did not touch the document.
    list->OnKeyDown(LVKEY_DOWN, 0);
    list->OnKeyDown(LVKEY_DOWN, 0);
    EXPECT_EQ(manager.GetCurrentIndex(), 2);
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_TRUE(panel->FindWindow(CToolpathListDialog::IdUp)->IsEnabled());

    // Moving the current toolpath down reorders the rows and keeps it selected.
    ClickControl(panel, CToolpathListDialog::IdDown);
    // Drill holes goes from index 2 to 3, the last row, so "down" must now be disabled.
    EXPECT_EQ(list->GetItemText(3, 0), L"Drill holes");
    EXPECT_EQ(Selected(list), 3);
    EXPECT_FALSE(panel->FindWindow(CToolpathListDialog::IdDown)->IsEnabled());

    // Changes made elsewhere reach the rows.
    manager.SetToolpathName(manager.GetToolpath(0)->GetUUID(), L"Outline");
    EXPECT_EQ(list->GetItemText(0, 0), L"Outline");
    mcToolpath* extra = MakeToolpath(L"Chamfer");
    ASSERT_TRUE(manager.AddToolpath(extra));
    EXPECT_EQ(list->GetItemCount(), 5);
    // Compared with the manager's current index instead of a fixed row, so the check holds whether
    // or not adding a toolpath makes it current.
    EXPECT_EQ(Selected(list), manager.GetCurrentIndex());
}

TEST_F(ToolpathLists, UncheckingHidesWithoutLoopingAndTheMenuShowsOnlyOne)
{
    Host host;
    CToolpathListDialog* panel = MakePanel(host);
    CToolListCtrlEx* list = panel->GetList();
    // Records the manager's notifications. A single "changed Pocket" after the click proves that
    // updating the row's check did not set the visibility a second time.
    LogMonitor monitor(&manager);
    list->SetCheck(1, false);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"changed Pocket"}));
    EXPECT_EQ(Checked(list), Shown());

    // 33383 on the hidden toolpath: exactly it stays visible.
    int asked = 0;
    // Stands in for the popup menu, which would wait for a user: it counts the calls and answers
    // with the command as if it had been picked.
    uiToolpathListBinder::SetMenuRunner([&asked](wxWindow*, const wxPoint&) {
        ++asked;
        return int(uiToolpathListModel::CmdShowOnlyThis);
    });
    utLVRect row;
    list->GetItemRect(1, row, LVIR_BOUNDS);
    // A point 40 to the right and 2 below the top left corner of row 1, so the command applies to
    // Pocket, which was hidden just before.
    list->GetView().OnRButtonDown(row.left + 40, row.top + 2, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Checked(list), Shown());
    // Below the rows nothing is offered.
    list->GetView().OnRButtonDown(row.left + 40, row.top + 2000, 0);
    EXPECT_EQ(asked, 1);

    // Makes a second toolpath visible, so the picture has both checked and unchecked rows.
    list->SetCheck(0, true);
    SaveScreenshot(&host, "operations_toolpath_list.png");
}

TEST_F(ToolpathLists, ManagementWindowTogglesAllRenamesAndHidesOnClose)
{
    Host host;
    // Two of the four are hidden before the window is built, so its "all visible" box has to start
    // in the mixed state.
    manager.GetToolpath(0)->SetVisible(false, false);
    manager.GetToolpath(2)->SetVisible(false, false);
    auto* window = new uiToolpathManagementDialog(&host, manager);
    ASSERT_TRUE(window->IsReady());
    EXPECT_EQ(uiGetToolpathManagementDialog(), window);
    window->Show();
    RunEventsUntil([window] { return window->IsShownOnScreen(); });
    const wxSize least = window->GetMinSize();
    EXPECT_GE(least.x, uiToolpathManagementDialog::MinWidth);
    EXPECT_GE(least.y, uiToolpathManagementDialog::MinHeight);

    utTaskPanelDlg* body = window->GetBody();
    auto* all = dynamic_cast<wxCheckBox*>(window->Control(uiToolpathManagementDialog::IdAllVisible));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Get3StateValue(), wxCHK_UNDETERMINED);
    // 4 toolpaths, 2 visible: hides all.
    ClickCheckBox(body, uiToolpathManagementDialog::IdAllVisible);
    EXPECT_EQ(Shown(), std::vector<bool>(4, false));
    EXPECT_EQ(all->Get3StateValue(), wxCHK_UNCHECKED);
    // From none visible the same click shows all, so the box goes from mixed to unchecked to
    // checked.
    ClickCheckBox(body, uiToolpathManagementDialog::IdAllVisible);
    EXPECT_EQ(Shown(), std::vector<bool>(4, true));
    EXPECT_EQ(all->Get3StateValue(), wxCHK_CHECKED);

    auto* name = dynamic_cast<wxTextCtrl*>(window->Control(uiToolpathManagementDialog::IdName));
    auto* notes = dynamic_cast<wxTextCtrl*>(window->Control(uiToolpathManagementDialog::IdNotes));
    wxWindow* apply = window->Control(uiToolpathManagementDialog::IdApply);
    ASSERT_TRUE(name && notes && apply);
    EXPECT_EQ(name->GetValue(), "Outside profile");
    EXPECT_FALSE(apply->IsEnabled());
    // A change of case alone does not count as an edit, so Apply stays disabled until the notes
    // differ.
    name->SetValue("OUTSIDE PROFILE");
    EXPECT_FALSE(apply->IsEnabled());
    notes->SetValue("Climb cut");
    EXPECT_TRUE(apply->IsEnabled());
    // A name differing only in case is taken: the old name comes back, the notes are kept.
    ClickControl(body, uiToolpathManagementDialog::IdApply);
    EXPECT_EQ(name->GetValue(), "Outside profile");
    EXPECT_EQ(manager.GetToolpath(0)->GetName(), L"Outside profile");
    EXPECT_EQ(manager.GetToolpath(0)->GetNotes(), L"Climb cut");
    EXPECT_FALSE(apply->IsEnabled());

    // The blanks around the name are trimmed on Apply: "  Outline " is stored as "Outline", and
    // the field shows the stored form.
    name->SetValue("  Outline ");
    EXPECT_TRUE(apply->IsEnabled());
    ClickControl(body, uiToolpathManagementDialog::IdApply);
    EXPECT_EQ(manager.GetToolpath(0)->GetName(), L"Outline");
    EXPECT_EQ(window->GetList()->GetItemText(0, 0), L"Outline");
    EXPECT_EQ(name->GetValue(), "Outline");

    // The list's selection follows the manager and the details follow the selection.
    manager.SetCurrentToolpath(2, false);
    EXPECT_EQ(Selected(window->GetList()), 2);
    EXPECT_EQ(name->GetValue(), "Drill holes");
    manager.GetToolpath(3)->SetVisible(false, false);
    manager.NotifyMonitors();
    SaveScreenshot(window, "operations_toolpath_management.png");

    // Closing hides the one window; it stays for the next showing.
    ClickControl(body, uiToolpathManagementDialog::IdClose);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(uiGetToolpathManagementDialog(), window);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
    // A close that can be vetoed, as when the user closes the frame; the window must answer it by
    // hiding, just as its Close button does.
    close.SetCanVeto(true);
    window->Show();
    window->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(uiGetToolpathManagementDialog(), window);
    // Deleted directly, so the destructor has run before the next line expects the global pointer
    // to be null.
    delete window;
    EXPECT_EQ(uiGetToolpathManagementDialog(), nullptr);
}

}  // namespace CToolpathListDialog_test
