/*
 * Carries out what the document and the forms ask of the desktop by passing each request to the
 * main frame, one of its toolboxes or the application object. Most methods are a single forwarded
 * call; the logic sits in showing forms, resetting after a job and the save question. The methods
 * that open a form get a uiFormWindow from a factory function and hand it to ShowFormWindow, which
 * picks the toolbox and disposes of the window on failure. The class has no state beyond the frame
 * reference, so the frame must outlive it.
 */
#include "app/BramlexAppDocShell.h"

#include <wx/app.h>
#include <wx/utils.h>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexWindowStates.h"
#include "app/MainFrame.h"
#include "app/bwmWindowLayoutList.h"
#include "app/StartupTaskPanelPaintManager.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "forms/uiFormWindows.h"
#include "operations/OperationKindsWindow.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/uiProgressBar.h"
#include "toolpath/mcToolpathManager.h"

void BramlexAppDocShell::PostCommand(int id)
{
    m_frame.PostCommand(id);
}

void BramlexAppDocShell::UpdateSelectionStatus()
{
    m_frame.UpdateSelectionStatus();
}

void BramlexAppDocShell::SetCursorPositionText(bool show, double x, double y, double z, bool withZ)
{
    m_frame.SetCursorPositionText(show, x, y, z, withZ);
}

void BramlexAppDocShell::CloseTaskPanelForm()
{
    m_frame.CloseTaskPanelForm();
}

// The form leaves its toolbox before the panes are switched, so the switch starts from a toolbox
// whose form has been dealt with.
void BramlexAppDocShell::CloseFormAndSwitchPanes(bool startup)
{
    m_frame.GetDrawingToolbox()->RemoveForm();
    m_frame.SwitchPanes(startup);
}

void BramlexAppDocShell::CloseFormAndRefresh(bool hideToolpathPane)
{
    m_frame.GetDrawingToolbox()->RemoveForm();
    m_frame.RefreshPanes(hideToolpathPane, false);
}

bool BramlexAppDocShell::HasDrawingForm()
{
    return m_frame.GetDrawingToolbox()->HasForm();
}

void BramlexAppDocShell::CloseDrawingForm()
{
    // True is the full-height flag of the frame's method; CloseFormAndFocusView without an
    // argument passes false.
    m_frame.CloseFormAndFocusView(true);
}

void BramlexAppDocShell::CloseFormAndFocusView()
{
    m_frame.CloseFormAndFocusView(false);
}

void BramlexAppDocShell::RemoveToolpathForm()
{
    m_frame.GetToolpathToolbox()->RemoveForm();
}

void BramlexAppDocShell::PrepareToolpathPane()
{
    m_frame.PrepareToolpathPane();
}

bool BramlexAppDocShell::QuerySaveActiveDoc(bool close)
{
    // The answer is kept because the question may end with the job closed. If no job is open
    // afterwards, the frame goes back to the start-up layout, unless it shows that already; the
    // caller gets the answer either way.
    const bool answer = GetBramlexApp().QuerySaveActiveDoc(close);
    if (!GetBramlexApp().HasOpenCadDoc() && !m_frame.IsStartupLayout())
        m_frame.SwitchPanes(true);
    return answer;
}

bool BramlexAppDocShell::IsJobSetupOpen()
{
    return !GetBramlexApp().CanEditJob();
}

bool BramlexAppDocShell::GetWindowState(bwmState& state)
{
    return GetJobWindowState(state);
}

void BramlexAppDocShell::PlaceWindow(const bwmState& state)
{
    PlaceJobWindow(state);
}

bool BramlexAppDocShell::KeepsDialogLayout()
{
    return GetWindowPreserveDialogLayout();
}

bool BramlexAppDocShell::KeepsViewLayout()
{
    return GetWindowPreserveViewLayout();
}

const bwmState* BramlexAppDocShell::FindLayoutState(const std::wstring& name)
{
    return GetWindowLayoutList().Find(name);
}

void BramlexAppDocShell::SetLayoutState(const bwmState& state)
{
    GetWindowLayoutList().Set(state);
}

void BramlexAppDocShell::ResetJobState()
{
    // The job is gone: its toolpaths, the drawing form and the working layout go with it. (The
    // material block keeps no cached 3D box of its own to empty.)
    theToolpathManager.DeleteAll();
    // Proposed toolpath names count within a job: the next job's first pocket is "Pocket 1" again.
    uiResetOperationNameCounters();
    BramlexAppToolbox* drawing = m_frame.GetDrawingToolbox();
    // CloseForm also takes the icon groups out of the toolbox. If it removed the form, the
    // RemoveForm after it finds none and returns at once.
    drawing->CloseForm();
    drawing->RemoveForm();
    m_frame.SwitchPanes(true);
}

void BramlexAppDocShell::DragAcceptFiles(bool on)
{
    m_frame.DragAcceptFiles(on);
}

// Takes charge of form.window: on success the toolbox holds it, on failure it is hidden and
// scheduled for destruction. Callers must not use the window after false, and need not clean up
// themselves, which is why the methods below ignore the result.
bool BramlexAppDocShell::ShowFormWindow(const uiFormWindow& form, unsigned captionId)
{
    if (!form.window)
        return false;
    BramlexAppToolbox* toolbox = form.startupToolbox ? m_frame.GetStartupToolbox() : m_frame.GetActiveToolbox();
    // Must come before ShowForm, which asks the form whether it is full height in order to set up
    // its model and hide the upper row.
    form.window->SetFullHeight(form.fullHeight);
    // A form that wants the whole pane clears the icon groups first; the frame makes them again
    // when it closes.
    if (form.fullHeight && form.collapseGroups)
        toolbox->CollapseAllGroups();
    else if (form.fullHeight)
        toolbox->CloseForm();
    if (!toolbox->ShowForm(form.window, form.templateId, static_cast<int>(captionId), form.iconId)) {
        form.window->Hide();
        // Destruction is put off until the event loop is idle, since a handler further up the call
        // may still be using the window.
        wxTheApp->ScheduleForDestruction(form.window);
        return false;
    }
    // A form that collapses the groups has the toolbox refreshed, another has the panes refreshed,
    // and one in the start-up toolbox without collapsing needs neither.
    if (form.collapseGroups)
        m_frame.RefreshToolbox();
    else if (!form.startupToolbox)
        m_frame.RefreshPanes(false, true);
    return true;
}

void BramlexAppDocShell::ShowNewJobSetupForm(BramlexCadDoc& job)
{
    // In the start-up toolbox, under a plain background, groups from the top.
    m_frame.ShowStartupPanel(false, 10);
    const uiFormWindow form = uiCreateNewJobSetupWindow(job);
    ShowFormWindow(form, form.captionId);
}

void BramlexAppDocShell::ShowJobSetupForm(BramlexCadDoc& job, bool imported, unsigned captionId)
{
    const uiFormWindow form = uiCreateOpenedFileSetupWindow(job, imported);
    // A caption id of 0 means that the caller has no caption of its own, so the form's is used.
    ShowFormWindow(form, captionId != 0 ? captionId : form.captionId);
}

bool BramlexAppDocShell::AskSaveFileName(const std::wstring& proposed, const std::wstring& filter,
                                         const std::wstring& extension, std::wstring& chosen)
{
    // An empty name from the frame means that nothing was chosen. The caller's string is
    // overwritten in that case too, so it is empty whenever false is returned.
    chosen = m_frame.AskFileName(true, filter, proposed, extension);
    return !chosen.empty();
}

bool BramlexAppDocShell::AskOpenFileName(const std::wstring& filter, const std::wstring& extension,
                                         std::wstring& chosen)
{
    chosen = m_frame.AskFileName(false, filter, L"", extension, L"Import a picture");
    return !chosen.empty();
}

void BramlexAppDocShell::OpenForm(int commandId, BramlexCadDoc* job)
{
    // Checked before the window is made, so a request during a running calculation leaves nothing
    // to dispose of.
    if (IsAppWorking())
        return;
    const uiFormWindow form = uiCreateFormWindow(commandId, job);
    ShowFormWindow(form, form.captionId);
}

void BramlexAppDocShell::CloseFormAndFocusView(bool fullHeight)
{
    m_frame.CloseFormAndFocusView(fullHeight);
}

void BramlexAppDocShell::CloseForm(utTaskPanelDlg* form)
{
    m_frame.CloseForm(form);
}

void BramlexAppDocShell::RemoveSheetForm(bool startup)
{
    (startup ? m_frame.GetStartupToolbox() : m_frame.GetDrawingToolbox())->RemoveForm();
    // Only the drawing toolbox gets its groups back; they may have been collapsed to make room for
    // the form.
    if (!startup)
        m_frame.GetDrawingToolbox()->ShowAllGroups();
}

void BramlexAppDocShell::SwitchPanes(bool startup)
{
    m_frame.SwitchPanes(startup);
}

void BramlexAppDocShell::CreateToolBars()
{
    m_frame.CreateToolBars();
}

void BramlexAppDocShell::FocusView()
{
    if (wxWindow* view = m_frame.GetActiveMdiView())
        view->SetFocus();
}

void BramlexAppDocShell::SetStartupPlainBackground(bool on)
{
    // The setting is static and not tied to one window, so the toolbox has to be told to repaint
    // before the change shows.
    StartupTaskPanelPaintManager::SetPlainBackground(on);
    m_frame.GetStartupToolbox()->Refresh();
}

void BramlexAppDocShell::SetWaitCursor(bool on)
{
    // wxWidgets counts busy cursors: two calls with true need two with false before the normal
    // cursor returns. The wxIsBusy test keeps a surplus false from ending a busy state that was
    // never begun.
    if (on)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}

void BramlexAppDocShell::RepaintNow()
{
    BramlexRepaintNow();
}

void BramlexAppDocShell::Redraw3dViews()
{
    BramlexRedraw3dView();
}

void BramlexAppDocShell::Show3dView()
{
    // A view that exists already is left as it is, so repeated calls do not ask for a second one.
    if (!BramlexGet3dView())
        BramlexShow3dView();
}

std::unique_ptr<utProgressBar> BramlexAppDocShell::CreateProgressBar(const std::wstring& text)
{
    // The leading :: is needed: inside the class the plain name would find this method, not the
    // global function. The caller owns the bar, and it goes when the pointer does.
    return std::unique_ptr<utProgressBar>(::CreateProgressBar(text, false));
}

std::unique_ptr<utProgressBar> BramlexAppDocShell::CreateCancellableProgressBar(const std::wstring& text)
{
    return std::unique_ptr<utProgressBar>(::CreateProgressBar(text, true));
}

void BramlexAppDocShell::ShowStatusText(const std::wstring& text)
{
    // The text is dropped when the frame has no status bar; 0 is the first field.
    if (m_frame.GetStatusBar())
        m_frame.SetStatusText(wxString(text), 0);
}
