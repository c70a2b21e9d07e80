/*
 * Runs the application inside the test process and plays the user by sending wx events to its real
 * windows. Start puts process-wide hooks in place for message boxes, file choosers and the tool
 * dialog, then runs the program's own start-up; Stop takes them out again and shuts the toolkit
 * down. The input methods find a window, change it or send it an event, and then call Settle so
 * that the handlers have run before the test looks at the result. The Answer methods only store a
 * reply that the hooks read later, so they must be called before the step that opens the dialog.
 */
#include "app/tests/RoadDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "app/BramlexApp.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "platform/vcKeyState.h"
#include "operations/CToolListCtrlEx.h"
#include "operations/CToolpathListDialog.h"
#include "operations/uiToolChooser.h"
#include "tools/mcTool.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utFilePaths.h"

namespace {
constexpr int kToolStepdownField = 1145;  // the tool database dialog's stepdown
int g_argc = 0;
char** g_argv = nullptr;

// A failed toolkit assertion fails the test instead of opening a dialog nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    // Reported at the assertion's own file and line rather than here; the failure is non-fatal, so
    // the test runs on.
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond << " in " << func << ": " << msg;
}
}  // namespace

void RoadDriver::SetCommandLine(int argc, char** argv)
{
    // Only the pointer is kept, so the array must outlive Start, and this must be called before
    // it.
    g_argc = argc;
    g_argv = argv;
}

RoadDriver::RoadDriver() = default;

RoadDriver::~RoadDriver()
{
    Stop();
}

bool RoadDriver::Start(const std::filesystem::path& home)
{
    // Set before the toolkit starts, replacing values already there: with home /tmp/a,
    // XDG_DATA_HOME becomes /tmp/a/XDG_DATA_HOME. Stop does not put the old values back.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        ::setenv(name, (home / name).c_str(), 1);
    if (!wxEntryStart(g_argc, g_argv))
        return false;
    // From here on a failed Start still needs Stop to undo it; before this point Stop returns at
    // once.
    m_started = true;
    wxSetAssertHandler(FailOnAssert);
    // SetActiveTarget hands back the previous target, which the caller then owns, hence the
    // delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);  // never a log window nobody closes
    // The program puts up real message boxes; on this thread they come here instead.
    m_boxesHere = std::make_unique<utScopedThreadMessagePresenter>(&m_boxes);
    BramlexImportCommand::SetFileChooser(&m_chooser);
    // Builds the dialog without a modal loop, fills it in from the stored answers, presses OK and
    // returns the tool, or null when the dialog has no shell or refuses OK.
    uiSetToolDialogRunner([this](wxWindow* parent, const uiToolChoice& choice) -> std::unique_ptr<mcTool> {
        ++m_toolDialogs;
        mcToolDatabaseDialog dialog(choice.editTool, choice.allowedKinds, choice.preselect, nullptr,
                                    choice.geometryEditable, choice.stepdownShown);
        wxDialog* shell = dialog.CreateShell(parent);
        if (!shell)
            return nullptr;
        RunPendingEvents();
        // Names must match exactly. With no match the dialog's own selection stands, and if
        // several entries share the name the last one ends up selected.
        if (!choice.editTool)
            for (size_t i = 0; i < dialog.GetModel().Size(); ++i)
                if (dialog.GetModel().At(i)->GetName() == m_toolName)
                    dialog.SelectEntry(i);
        if (choice.editTool && m_stepdown > 0.0) {
            // Typed as a person types: only into the field when the dialog lets it be edited.
            auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(kToolStepdownField));
            EXPECT_TRUE(field && field->IsEnabled()) << "the tool dialog does not let the stepdown be typed";
            if (field && field->IsEnabled())
                field->SetValue(wxString::FromCDouble(m_stepdown));
        }
        // The tool is taken before the shell is destroyed.
        std::unique_ptr<mcTool> chosen = dialog.OnOKCommand() ? dialog.GetSelectedTool() : nullptr;
        // Destroy only queues a top-level window for deletion, so Hide takes it off the screen
        // right away.
        shell->Hide();
        shell->Destroy();
        return chosen;
    });
    // Runs the program's start-up, after the hooks above so that a box raised during it already
    // reaches them.
    if (!wxTheApp->CallOnInit())
        return false;
    MainFrame* frame = Frame();
    if (!frame)
        return false;
    // The frame has its own picker beside the import command's chooser; both end in Choose(bool),
    // so one stored path and one counter serve them.
    frame->SetFilePicker([this](bool save, const std::wstring&, const std::wstring&) { return Choose(save); });
    frame->SetSize(1200, 900);
    return WaitUntil([frame] { return frame->IsShownOnScreen(); }, std::chrono::seconds(30));
}

void RoadDriver::Stop()
{
    if (!m_started)
        return;
    // Cleared first, so that the destructor's call after an explicit Stop does nothing.
    m_started = false;
    vcSetKeyStateSource({});
    if (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
        // Cleared before closing, so the job no longer counts as changed when it closes.
        job->SetModifiedFlag(false);
        GetBramlexApp().CloseDocument(job);
    }
    if (wxWindow* frame = utWindowOf(GetBramlexApp().GetMainWnd()))
        frame->Destroy();
    // The frame's deletion is only queued by Destroy; running events here completes it while the
    // application object is still alive.
    Settle();
    BramlexImportCommand::SetFileChooser(nullptr);
    uiSetToolDialogRunner({});
    wxTheApp->OnExit();
    m_boxesHere.reset();
    wxEntryCleanup();
}

MainFrame* RoadDriver::Frame() const
{
    return GetMainFrame();
}

BramlexCadDoc* RoadDriver::Doc() const
{
    return GetActiveCadDoc();
}

vcCadViewWindow* RoadDriver::View() const
{
    // Null also when the active view is of another type, so callers check it.
    return Frame() ? dynamic_cast<vcCadViewWindow*>(Frame()->GetActiveMdiView()) : nullptr;
}

void RoadDriver::Choose(int command)
{
    MainFrame* frame = Frame();
    // A fatal assertion in a helper leaves only the helper; the calling test continues unless it
    // checks for the failure itself.
    ASSERT_TRUE(frame);
    wxMenuItem* item = frame->FindMenuItem(command);
    wxCommandEvent event(wxEVT_MENU, item ? item->GetId() : command);
    event.SetEventObject(frame);
    // Posted rather than processed here, so the handler runs from the event loop inside Settle.
    wxPostEvent(frame, event);
    Settle();
    WaitUntil([] { return !IsAppWorking(); });
}

void RoadDriver::Type(wxWindow* form, int id, const std::string& text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(form->FindWindow(id));
    ASSERT_TRUE(field) << "no text field " << id;
    field->SetValue(text);  // sends the text event, as typing does
    Settle();
}

void RoadDriver::Click(wxWindow* form, int id)
{
    ClickControl(form, id);
    Settle();
}

void RoadDriver::Check(wxWindow* form, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(form->FindWindow(id));
    ASSERT_TRUE(box) << "no check box " << id;
    // A box already in the wanted state gets no event, so its handlers do not run.
    if (box->GetValue() == on)
        return;
    box->SetValue(on);
    // SetValue on a check box sends no event, so the one a click would cause is built by hand,
    // with the new state as its int.
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(event);
    Settle();
}

bool RoadDriver::Pick(wxWindow* form, int id, const std::string& text)
{
    auto* choice = dynamic_cast<wxChoice*>(form->FindWindow(id));
    // FindString ignores case by default. A missing control and a missing entry both give
    // wxNOT_FOUND and so false.
    const int index = choice ? choice->FindString(wxString::FromUTF8(text)) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        return false;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
    Settle();
    return true;
}

void RoadDriver::AnswerToolDialog(const std::wstring& toolName, double stepdown)
{
    // Both values stay in force for later dialogs until the next call; leaving out the stepdown
    // resets it to 0, which leaves the field untouched.
    m_toolName = toolName;
    m_stepdown = stepdown;
}

void RoadDriver::ClickDrawing(const gePoint2& at, bool shift)
{
    vcCadViewWindow* window = View();
    ASSERT_TRUE(window);
    vcCadViewCanvas* canvas = window->GetCanvas();
    const vcPixel p = window->GetView().WorldToClient(at);
    // Shift is given both through the key state and in the events below, so code that asks either
    // way gets the same answer.
    vcSetKeyStateSource([shift](int key) { return shift && key == VK_SHIFT; });
    // The motion comes first so that the pointer is already at the point when the button goes
    // down.
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(canvas);
        event.SetPosition(wxPoint(p.x, p.y));
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        event.SetShiftDown(shift);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    vcSetKeyStateSource({});
    Settle();
}

void RoadDriver::ClickToolpathRow(int row)
{
    auto* panel = dynamic_cast<CToolpathListDialog*>(Frame()->GetToolpathList());
    ASSERT_TRUE(panel && panel->GetList()) << "no toolpath list";
    // The pane is opened and laid out before the row's rectangle is read, as the click position
    // comes from it.
    if (!panel->IsShownOnScreen()) {
        Frame()->ActivatePane(MainFrame::ToolpathPane);
        Settle();
    }
    CToolListCtrlEx* list = panel->GetList();
    utLVRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect, LVIR_LABEL)) << "no row " << row;
    wxWindow* rows = list->GetRowsWindow();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(rows);
        // The middle of the label: left 10 and right 110 give x 60.
        event.SetPosition(wxPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        rows->GetEventHandler()->ProcessEvent(event);
    }
    Settle();
}

void RoadDriver::Settle()
{
    RunPendingEvents("the program's windows to settle");
}

bool RoadDriver::WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    return RunEventsUntil(done, limit);
}

bool RoadDriver::Chooser::ChooseFileToOpen(wxWindow*, const std::wstring&, const std::wstring&, std::wstring& chosen)
{
    chosen = m_driver.Choose(false);
    // An empty path answers as a cancelled chooser does.
    return !chosen.empty();
}

std::wstring RoadDriver::Choose(bool)
{
    ++m_choosersShown;
    return utWidePath(m_chosen);
}

void RoadDriver::Screenshot(const std::string& name)
{
    if (MainFrame* frame = Frame()) {
        frame->Raise();
        CaptureWindow(frame, name);
    }
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
