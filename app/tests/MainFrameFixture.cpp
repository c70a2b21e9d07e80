/*
 * Drives a real main frame for the window tests. OpenFrame must come first, since StartJob, View2d
 * and Dispatch use m_frame without a null check. CloseActiveJob goes through the application
 * instead and needs no frame.
 */
#include "app/tests/MainFrameFixture.h"

#include <wx/aui/auibook.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"
#include "document/bcdCommandTable.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"

using namespace std::chrono_literals;

MainFrameFixture::~MainFrameFixture() { CloseFrame(); }

void MainFrameFixture::OpenFrame()
{
    m_frame = new MainFrame;
    m_frame->Show();
    WaitFor([this] { return m_frame->IsShownOnScreen(); }, "the main frame to show");
    RunPendingEvents("the main frame's first layout and paint");
}

void MainFrameFixture::CloseFrame()
{
    if (!m_frame)
        return;
    m_frame->Destroy();
    // Destroy only queues a top-level window for deletion, so events run here before the pointer
    // is dropped; the null then makes a second CloseFrame, as from the destructor, do nothing.
    RunPendingEvents("the main frame to go");
    m_frame = nullptr;
}

bool MainFrameFixture::StartJob()
{
    if (!m_frame->NewJob())
        return false;
    if (utTaskPanelDlg* form = m_frame->GetStartupToolbox()->GetForm()) {
        wxCommandEvent ok(wxEVT_BUTTON, 1);
        form->GetEventHandler()->ProcessEvent(ok);
    }
    RunPendingEvents("the new job's layout");
    // Success means the frame has left its startup layout, whether or not a form was there to
    // confirm.
    return !m_frame->IsStartupLayout();
}

vcCadViewWindow* MainFrameFixture::View2d()
{
    wxAuiNotebook* client = m_frame->GetClient();
    for (size_t i = 0; i < client->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<vcCadViewWindow*>(client->GetPage(i)))
            return view;
    return nullptr;
}

void MainFrameFixture::Dispatch(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    m_frame->ProcessWindowEvent(event);
    RunPendingEvents("the command's events");
}

void MainFrameFixture::CloseActiveJob()
{
    bcdSetCommandProbe({});
    // The active job is fetched afresh each round, so the loop ends only when none is left.
    while (BramlexDocument* job = GetBramlexApp().GetActiveCadDoc()) {
        job->SetModifiedFlag(false);
        GetBramlexApp().CloseDocument(job);
    }
}
