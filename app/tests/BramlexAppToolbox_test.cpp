// Toolboxes on a real display: icon groups from the bundle's toolbars, one form at a time, the
// working rule and the toolpath list that a full-height form hides.
#include "app/BramlexAppToolbox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/BramlexApp.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "app/uiBramlexSplitterWnd.h"
#include "app/tests/FrameCapture.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utMessagePresenter.h"

namespace {
// A form built in code, as a form without a layout in the bundle is.
class CodeForm : public utTaskPanelDlg {
public:
    CodeForm(BramlexAppToolbox& toolbox, bool fullHeight, int* destroyed = nullptr) : m_destroyed(destroyed)
    {
        SetFullHeight(fullHeight);
        Create(toolbox.GetFormParent());
        SetSize(200, 150);
        new wxStaticText(this, wxID_ANY, "Width", wxPoint(10, 10));
    }
    ~CodeForm() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

class ToolboxTest : public ::testing::Test {
protected:
    ToolboxTest()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "toolbox", wxPoint(30, 30), wxSize(300, 600));
        m_splitter = new uiBramlexSplitterWnd(m_frame);
        m_list = new wxPanel(m_splitter);
        m_toolbox = new BramlexAppToolbox(m_splitter, true);
        m_splitter->Attach(m_list, m_toolbox, "Toolpaths");
        m_frame->Show();
        RunEventsUntil([this] { return m_frame->IsShownOnScreen(); });
        RunPendingEvents();
    }
    ~ToolboxTest() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        RunPendingEvents();
    }
    static void RunIdle()
    {
        wxTheApp->ProcessIdle();  // deferred window deletions
        RunPendingEvents();
    }

    wxFrame* m_frame = nullptr;
    uiBramlexSplitterWnd* m_splitter = nullptr;
    wxPanel* m_list = nullptr;
    BramlexAppToolbox* m_toolbox = nullptr;
};
}  // namespace

TEST_F(ToolboxTest, GroupsCollectTheIconsOfSeveralToolbarsUnderOneCaption)
{
    ASSERT_TRUE(m_toolbox->AddGroup(128, 130, {57600, 12345, 57601, 0, 57603}, wxSize(20, 20), 161));
    ASSERT_TRUE(m_toolbox->AddGroup(128, 130, {32937, 57643}, wxSize(20, 20), 161));
    ASSERT_TRUE(m_toolbox->AddGroup(140, 131, nullptr, wxSize(20, 20), false, 159));
    EXPECT_EQ(m_toolbox->GetModel().GetGroups().size(), 2u);
    EXPECT_EQ(m_toolbox->FindGroup(130)->commands, (std::vector<int>{57600, 57601, 0, 57603, 32937, 57643}));
    EXPECT_EQ(m_toolbox->FindGroup(131)->commands, (std::vector<int>{33160, 33048, 32958, 32800, 32798, 32795}));

    // On screen: one panel group per caption, one link per command, icons in the picture store.
    BramlexTaskPanelGroup* group = m_toolbox->FindPanelGroup(130);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetItems().size(), 6u);
    EXPECT_TRUE(group->IsIconsOnly());
    const wxBitmap* icon = m_toolbox->GetTaskPanel()->GetPicture(57601);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSize(), wxSize(20, 20));
    EXPECT_EQ(m_toolbox->GetTaskPanel()->GetPicture(0), nullptr);  // a gap has no picture

    EXPECT_FALSE(m_toolbox->AddGroup(9999, 132, nullptr, wxSize(20, 20), false, -1));  // no such toolbar
    EXPECT_EQ(m_toolbox->FindGroup(132), nullptr);

    EXPECT_TRUE(m_toolbox->HideGroup(131));
    EXPECT_FALSE(m_toolbox->FindPanelGroup(131)->IsShown());
    m_toolbox->ShowAllGroups();
    EXPECT_TRUE(m_toolbox->FindPanelGroup(131)->IsShown());
    CaptureFrame(m_frame, "toolbox_icon_groups.png");
}

TEST_F(ToolboxTest, ClickedIconsPostTheirCommandUnlessTheProgramWorks)
{
    std::vector<int> posted;
    m_toolbox->SetCommandHandler([&posted](int id) { posted.push_back(id); });
    ASSERT_TRUE(m_toolbox->AddGroup(128, 130, {57600, 57601}, wxSize(20, 20), 161));
    m_toolbox->GetTaskPanel()->OnItemClicked(57601);
    SetAppWorking(true);
    m_toolbox->GetTaskPanel()->OnItemClicked(57600);
    SetAppWorking(false);
    m_toolbox->GetTaskPanel()->SetCommandEnabler([](int id) { return id != 57600; });
    m_toolbox->GetTaskPanel()->OnItemClicked(57600);  // disabled by its update rule
    m_toolbox->GetTaskPanel()->OnItemClicked(0);      // a gap
    EXPECT_EQ(posted, std::vector<int>{57601});
}

TEST_F(ToolboxTest, ASecondFormReplacesTheFirstAndDestroysIt)
{
    EXPECT_TRUE(m_toolbox->RemoveForm());  // none: nothing to do
    int destroyed = 0;
    auto* first = new CodeForm(*m_toolbox, false, &destroyed);
    BramlexTaskPanelGroup* group = m_toolbox->ShowForm(first, 234, 4000, 234);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCaption(), "Drawing");  // caption string 4000
    EXPECT_TRUE(group->IsFormGroup());
    EXPECT_EQ(group->GetPicture(), 234);
    EXPECT_EQ(m_toolbox->GetForm(), first);
    EXPECT_EQ(first->GetGroupBackColour(), m_toolbox->GetTaskPanel()->GetTheme().GetClientColour());
    EXPECT_EQ(m_toolbox->GetModel().GetFormWidth(), 200);

    wxWeakRef<wxWindow> firstRef(first);
    auto* second = new CodeForm(*m_toolbox, false, &destroyed);
    ASSERT_NE(m_toolbox->ShowForm(second, 425, 0, 32829), nullptr);
    RunIdle();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(m_toolbox->GetForm(), second);
    EXPECT_EQ(m_toolbox->GetFormGroup()->GetCaption(), "");  // caption 0: none
    int formGroups = 0;
    for (BramlexTaskPanelGroup* g : m_toolbox->GetTaskPanel()->GetGroups())
        formGroups += g->IsFormGroup();
    EXPECT_EQ(formGroups, 1);
    CaptureFrame(m_frame, "toolbox_with_form.png");

    // A template the bundle has no layout for shows nothing: the form stays the caller's.
    auto* missing = new utTaskPanelDlg;
    EXPECT_EQ(m_toolbox->ShowForm(missing, 987654, 0, 0), nullptr);
    delete missing;
    EXPECT_EQ(m_toolbox->GetForm(), nullptr);  // the shown one was removed first
    RunIdle();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ToolboxTest, RemovingAFormWhileWorkingIsRefusedWithAMessage)
{
    utScopedMessageResponder messages;
    auto* form = new CodeForm(*m_toolbox, false);
    ASSERT_NE(m_toolbox->ShowForm(form, 234, 0, 0), nullptr);
    SetAppWorking(true);
    EXPECT_FALSE(m_toolbox->RemoveForm());
    SetAppWorking(false);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, L"Error: Removing dialog box while app is working !");
    EXPECT_EQ(m_toolbox->GetForm(), form);
    EXPECT_TRUE(m_toolbox->RemoveForm());
    EXPECT_FALSE(m_toolbox->HasForm());
}

TEST_F(ToolboxTest, AFullHeightFormHidesTheToolpathListUntilItIsRemoved)
{
    ASSERT_TRUE(m_splitter->IsSplit());
    m_splitter->SetSashPosition(240);
    RunPendingEvents();
    const int height = m_splitter->GetSashPosition();

    ASSERT_NE(m_toolbox->ShowForm(new CodeForm(*m_toolbox, false), 205, 0, 0), nullptr);
    EXPECT_TRUE(m_splitter->IsSplit());  // a form without the flag leaves the list

    ASSERT_NE(m_toolbox->ShowForm(new CodeForm(*m_toolbox, true), 598, 0, 0), nullptr);
    EXPECT_FALSE(m_splitter->IsSplit());
    EXPECT_FALSE(m_list->IsShown());
    EXPECT_TRUE(m_toolbox->IsShown());

    EXPECT_TRUE(m_toolbox->RemoveForm());
    EXPECT_TRUE(m_splitter->IsSplit());
    EXPECT_TRUE(m_list->IsShown());
    EXPECT_EQ(m_splitter->GetSashPosition(), height);
}

TEST_F(ToolboxTest, CloseFormRemovesTheFormAndEveryGroup)
{
    ASSERT_TRUE(m_toolbox->AddGroup(128, 130, {57600}, wxSize(20, 20), 161));
    ASSERT_NE(m_toolbox->ShowForm(new CodeForm(*m_toolbox, false), 234, 0, 0), nullptr);
    m_toolbox->CollapseAllGroups();
    EXPECT_FALSE(m_toolbox->FindPanelGroup(130)->IsShown());
    EXPECT_TRUE(m_toolbox->GetFormGroup()->IsShown());
    m_toolbox->CloseForm();
    EXPECT_FALSE(m_toolbox->HasForm());
    EXPECT_TRUE(m_toolbox->HasNoGroups());
    EXPECT_TRUE(m_toolbox->GetTaskPanel()->GetGroups().empty());
}

TEST(LoadBitmap32, OnlyPicturesWithAlphaAreTaken)
{
    // The pictures come from the shipped bundle, whatever bundle an earlier test installed.
    LoadTestLanguageBundle();
    EXPECT_TRUE(LoadBitmap32(928).IsOk());   // the program icon: PNG with alpha
    EXPECT_FALSE(LoadBitmap32(150).IsOk());  // the splash: no alpha channel
    EXPECT_FALSE(LoadBitmap32(4242).IsOk());
    EXPECT_FALSE(LoadBitmap32(0).IsOk());
}

TEST_F(ToolboxTest, IconsAreDrawnInTheStatesLearntWhenIdleWithoutAskingTheRulesWhilePainting)
{
    ASSERT_TRUE(m_toolbox->AddGroup(128, 130, {57600, 57601}, wxSize(20, 20), 161));
    // An update rule may be slow (what the clipboard holds is asked of the desktop): painting
    // must never run it, only the idle pass, held back here so that only painting could ask.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    int asked = 0;
    bool newEnabled = true;
    m_toolbox->GetTaskPanel()->SetCommandEnabler([&](int id) {
        ++asked;
        return id != 57600 || newEnabled;
    });
    m_toolbox->GetTaskPanel()->RefreshCommandStates();
    const int afterIdle = asked;
    EXPECT_GT(afterIdle, 0);
    for (int i = 0; i < 3; ++i) {
        m_frame->Refresh();
        RunPendingEvents();
    }
    EXPECT_EQ(asked, afterIdle);
    EXPECT_TRUE(m_toolbox->GetTaskPanel()->IsCommandShownEnabled(57600));
    // What the icons show changes at the next idle pass.
    newEnabled = false;
    m_toolbox->GetTaskPanel()->RefreshCommandStates();
    EXPECT_FALSE(m_toolbox->GetTaskPanel()->IsCommandShownEnabled(57600));
    EXPECT_TRUE(m_toolbox->GetTaskPanel()->IsCommandShownEnabled(57601));
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
}
