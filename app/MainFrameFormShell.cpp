/*
 * Puts job forms into the main frame's drawing or start-up toolbox and takes them out again. Each
 * opener has a form window built, then hands it to Show, which places it or deletes it. Removal
 * goes through RemoveSheetForm or the frame's CloseForm. The remaining calls pass straight to the
 * frame or the document shell.
 */
#include "app/MainFrameFormShell.h"

#include <wx/aui/auibook.h>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "forms/uiFormWindows.h"
#include "util/controls/utTaskPanelDlg.h"

void MainFrameFormShell::OpenForm(int commandId)
{
    // With fullHeight false and startupToolbox true the last argument is false, so the toolbox is
    // not cleared first; any other pair clears it.
    const uiFormWindow form = uiCreateFormWindow(commandId);
    // The job setup form replaces what the drawing toolbox shows, icon groups included; a
    // full-height drawing form clears them as well.
    Show(m_frame.GetDrawingToolbox(), form, form.fullHeight || !form.startupToolbox);
}

void MainFrameFormShell::ShowNewJobSetupForm()
{
    // The start-up layout first: a job replaced by New left the working layout up.
    m_frame.SwitchPanes(true);
    Show(m_frame.GetStartupToolbox(), uiCreateNewJobSetupWindow(), false);
}

void MainFrameFormShell::ShowOpenedFileSetupForm(bool imported)
{
    const uiFormWindow form = uiCreateOpenedFileSetupWindow(imported);
    Show(m_frame.GetDrawingToolbox(), form, true);
}

// Owns form.window until ShowForm accepts it, so both failure exits delete it; callers must not
// use the window after false.
bool MainFrameFormShell::Show(BramlexAppToolbox* toolbox, const uiFormWindow& form, bool clearGroups)
{
    if (!form.window)
        return false;
    if (!toolbox) {
        delete form.window;
        return false;
    }
    if (clearGroups)
        toolbox->CloseForm();
    if (!toolbox->ShowForm(form.window, form.templateId, static_cast<int>(form.captionId), form.iconId)) {
        delete form.window;
        return false;
    }
    // wxAUI applies pane changes only on Update.
    m_frame.GetManager().Update();
    return true;
}

void MainFrameFormShell::CloseJobForms()
{
    RemoveSheetForm(true);
    RemoveSheetForm(false);
}

void MainFrameFormShell::CloseFormAndFocusView(bool)
{
    if (BramlexAppToolbox* toolbox = m_frame.GetDrawingToolbox())
        m_frame.CloseForm(toolbox->GetForm());
    FocusView();
}

void MainFrameFormShell::RemoveSheetForm(bool startup)
{
    BramlexAppToolbox* toolbox = startup ? m_frame.GetStartupToolbox() : m_frame.GetDrawingToolbox();
    // Icon groups return only in the drawing toolbox, and only when a form was there and
    // RemoveForm succeeded.
    if (toolbox && toolbox->HasForm() && toolbox->RemoveForm() && !startup)
        toolbox->ShowAllGroups();
}

void MainFrameFormShell::SwitchPanes(bool startup)
{
    m_frame.SwitchPanes(startup);
}

void MainFrameFormShell::CreateToolBars()
{
    m_frame.CreateToolBars();
}

void MainFrameFormShell::PostCommand(int id)
{
    m_frame.PostCommand(id);
}

void MainFrameFormShell::UpdateSelectionStatus()
{
    BramlexCadDoc::GetShell().UpdateSelectionStatus();
}

void MainFrameFormShell::FocusView()
{
    // With no page open the focus stays where it is.
    if (wxAuiNotebook* client = m_frame.GetClient(); client && client->GetCurrentPage())
        client->GetCurrentPage()->SetFocus();
}
