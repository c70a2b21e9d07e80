// The save form's window from its shipped layout under Xvfb, and the command that opens it.
#include "operations/ToolpathSaveFormWindow.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>

#include "forms/tests/XScreenshot.h"
#include "app/tests/ToolpathToolboxHost.h"
#include "operations/tests/FormHost.h"
#include "post/windows/mcWxSaverDialogs.h"
#include "post/tests/mcSaverTestKit.h"
#include "util/utFilePaths.h"

namespace ToolpathSaveFormWindow_test {

using namespace saver_test;

namespace {
// The saver fixture installs the shipped strings for its test and none after it; the window tests
// that follow read the language bundle's, so it goes back in last.
struct BundleBack {
    ~BundleBack() { LoadTestLanguageBundle(); }
};
// Bases are destroyed in reverse order, so BundleBack must stay first: its destructor then runs
// after SaverTest's and the bundle is loaded last.
class SaveFormWindow : public BundleBack, public SaverTest {};

void Check(wxWindow* form, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(form->FindWindow(id));
    ASSERT_TRUE(box) << id;
    // Flips the box whatever its state, so the caller must know how it stands. SetValue sends no
    // event, hence the one built below.
    box->SetValue(!box->GetValue());
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetInt(box->GetValue());
    e.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(e);
}

TEST_F(SaveFormWindow, ShowsTheListOrTheReasonAndSaves)
{
    // Written before the form is built; the test below expects the output choice to start out
    // checked.
    utWriteProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", true);
    UsePosts({{"a.pp", PlainPost("G-code (mm)")}, {"b.pp", PlainPost("G-code (inch)")}}, L"G-code (mm)");
    // The second argument is the tool's number, shown in the list as [1]; the third comes out as
    // an X coordinate in the saved file. Different values, 10 and 100, show which toolpaths were
    // written, and "X10.000" is not found inside "X100.000".
    Add(L"Outline", 1, 10);
    Add(L"Lettering", 1, 100);
    FormHost host;
    auto* form = new ToolpathSaveFormWindow(
        std::make_unique<ToolpathSaveForm>(GetActiveCadDoc(), &manager, nullptr, true, services));
    bool closed = false;
    // The closer only notes the call, so the form still exists after it and the test drops it at
    // the end.
    form->GetForm().SetCloser([&closed] { closed = true; });
    ASSERT_TRUE(host.Adopt(form, ToolpathSaveForm::TemplateId));

    auto* list = dynamic_cast<wxTextCtrl*>(form->FindWindow(ToolpathSaveForm::IdList));
    auto* reason = dynamic_cast<wxHtmlWindow*>(form->FindWindow(ToolpathSaveForm::IdReason));
    auto* posts = dynamic_cast<wxChoice*>(form->FindWindow(mcToolpathSaver::IdPostList));
    ASSERT_TRUE(list && reason && posts);
    // The list and the reason take turns: while the shown toolpaths can go into one file the list
    // is visible and Save is enabled, otherwise the reason is visible and Save is disabled.
    EXPECT_TRUE(list->IsShown());
    EXPECT_FALSE(reason->IsShown());
    EXPECT_EQ(list->GetValue(), "Outline\n       [1] Mill 1\nLettering\n       [1] Mill 1\n");
    EXPECT_EQ(posts->GetCount(), 2u);
    EXPECT_EQ(posts->GetStringSelection(), "G-code (mm)");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(form->FindWindow(ToolpathSaveForm::IdOutputChoice))->GetValue());
    EXPECT_TRUE(form->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());
    EXPECT_FALSE(form->FindWindow(mcToolpathSaver::IdTiling));
    SaveScreenshot(&host, "operations_toolpath_save_form.png");

    // Save writes both into the file the dialog gives.
    dialogs.answer = utWidePath(out() / "sign.tap");
    // The dialog's answer has to be set before this click, as the file is written by the time it
    // returns.
    ClickControl(form, mcToolpathSaver::IdSave);
    const std::string text = ReadFile(out() / "sign.tap");
    EXPECT_NE(text.find("X10.000"), std::string::npos) << text;
    EXPECT_NE(text.find("X100.000"), std::string::npos) << text;
    // With two toolpaths in the file, the first one's name is proposed.
    EXPECT_EQ(dialogs.proposed, L"Outline");

    // A toolpath of another tool shown: the reason stands in the list's place.
    Add(L"Drilling", 7, 200);
    // No events are run in between: adding the toolpath is enough for the open form to change
    // over. Tools 1 and 7 are now both in use.
    EXPECT_FALSE(list->IsShown());
    EXPECT_TRUE(reason->IsShown());
    EXPECT_NE(reason->ToText().Find("different tools"), wxNOT_FOUND) << reason->ToText();
    EXPECT_FALSE(form->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());
    SaveScreenshot(&host, "operations_toolpath_save_form_reason.png");

    // The output choice off: the current toolpath alone.
    manager.SetCurrentToolpath(2, false);
    // The current toolpath was set to index 2, counted from zero, which is Drilling. The box was
    // on, so this flip turns it off, and with a single tool left Save is enabled again.
    Check(form, ToolpathSaveForm::IdOutputChoice);
    EXPECT_TRUE(list->IsShown());
    EXPECT_EQ(list->GetValue(), "Drilling\n       [7] Mill 7\n");
    EXPECT_TRUE(form->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());

    ClickControl(form, 2);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(messages.Shown().empty());
    host.Drop(form);
}

TEST_F(SaveFormWindow, TheSaveCommandAsksForTheFileThroughTheFramesChooser)
{
    UsePosts({{"a.pp", PlainPost("G-code (mm)")}}, L"G-code (mm)");
    // This test goes through the application's global manager, not the fixture's, so it is emptied
    // before and after to keep toolpaths from leaking between tests.
    theToolpathManager.DeleteAll();
    theToolpathManager.AddToolpath(MakeCut(L"Outline", 1, 10));
    const fs::path chosen = out() / "sign.tap";
    OpenInToolpathToolbox(ToolpathSaveForm::CommandId, [&](MainFrame& frame, utTaskPanelDlg* form) {
        std::vector<std::wstring> asked;
        // Stands in for the frame's file dialog: it records what was asked and answers with the
        // chosen path.
        frame.SetFilePicker([&](bool save, const std::wstring& filter, const std::wstring& proposed) {
            asked = {save ? L"save" : L"open", filter, proposed};
            return utWidePath(chosen);
        });
        ClickControl(form, mcToolpathSaver::IdSave);
        // The filter is the post's name with its pattern, and the proposed name already carries
        // the extension.
        EXPECT_EQ(asked, (std::vector<std::wstring>{L"save", L"G-code (mm) (*.tap)|*.tap", L"Outline.tap"}));
        EXPECT_NE(ReadFile(chosen).find("X10.000"), std::string::npos);
        ExpectPostNamesReadWhole(form);
        ClickControl(form, 2);
    });
    theToolpathManager.DeleteAll();
    EXPECT_TRUE(messages.Shown().empty());
}

TEST(ToolpathSaveFormWindow, TheSaveCommandOpensItInTheToolpathToolboxOnlyWithAJob)
{
    utScopedMessageResponder boxes;
    OpenInToolpathToolbox(ToolpathSaveForm::CommandId, [](MainFrame& frame, utTaskPanelDlg* shown) {
        auto* form = dynamic_cast<ToolpathSaveFormWindow*>(shown);
        ASSERT_TRUE(form);
        EXPECT_FALSE(frame.IsToolpathCollapsed());  // the form is seen where it opened
        // No toolpaths yet: the form says so.
        EXPECT_TRUE(form->FindWindow(ToolpathSaveForm::IdReason)->IsShown());
        EXPECT_FALSE(form->FindWindow(mcToolpathSaver::IdSave)->IsEnabled());
        // The pane is shown and the layout updated before the picture is taken, so that the form
        // appears in it.
        frame.GetPane(MainFrame::ToolpathPane).Show();
        frame.GetManager().Update();
        RunPendingEvents();
        SaveScreenshot(&frame, "operations_toolpath_save_toolbox.png");
        ClickControl(form, 2);
        // Events run before the toolbox is asked, so that closing work still queued by the click
        // is done.
        RunPendingEvents();
        EXPECT_FALSE(frame.GetToolpathToolbox()->HasForm());
    });
}
}  // namespace

TEST(ToolpathSaveFormWindow, TheFileChoosersTypeNamesThePatternOnce)
{
    // The shipped posts' names end with their pattern; GTK must not see it twice.
    const std::vector<std::pair<std::wstring, std::wstring>> cases{
        {L"G-code RS274-NGC arcs (mm) (*.ngc)|*.ngc||", L"G-code RS274-NGC arcs (mm) (*.ngc)|*.ngc"},
        {L"G-code (mm)|*.tap||", L"G-code (mm) (*.tap)|*.tap"},
        {L"Odd (*.tap)|*.nc||", L"Odd (*.tap) (*.nc)|*.nc"},
    };
    // The pattern is added only when the name does not already end with it: the third case ends
    // with (*.tap) but its pattern is *.nc, so both appear.
    for (const auto& [filter, shown] : cases) {
        // Takes what stands between the last dot and the closing bars: "G-code (mm)|*.tap||" gives
        // "tap". Searching from the end skips a dot inside the name.
        const std::wstring extension = filter.substr(filter.rfind(L'.') + 1, filter.find(L"||") - filter.rfind(L'.') - 1);
        EXPECT_EQ(mcWxSaverDialogs::FileType(filter, extension), shown);
    }
}

}  // namespace ToolpathSaveFormWindow_test
