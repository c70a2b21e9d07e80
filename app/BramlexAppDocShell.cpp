#include "app/BramlexAppDocShell.h"

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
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

bool BramlexAppDocShell::QuerySaveActiveDoc(bool close)
{
    const bool answer = GetBramlexApp().QuerySaveActiveDoc(close);
    if (!GetBramlexApp().HasOpenCadDoc() && !m_frame.IsStartupLayout())
        m_frame.SwitchPanes(true);
    return answer;
}

void BramlexAppDocShell::ResetJobState()
{
    // The job is gone: its toolpaths, the drawing form and the working layout go with it. (The
    // material block keeps no cached 3D box of its own to empty.)
    theToolpathManager.DeleteAll();
    BramlexAppToolbox* drawing = m_frame.GetDrawingToolbox();
    drawing->CloseForm();
    drawing->RemoveForm();
    m_frame.SwitchPanes(true);
}

void BramlexAppDocShell::DragAcceptFiles(bool on)
{
    m_frame.DragAcceptFiles(on);
}
