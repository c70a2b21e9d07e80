// The main frame's window commands: arranging the views of the tabbed client and the about box,
// and the information areas of the toolboxes following the job and the current toolpath.
#include <wx/aui/auibook.h>
#include <wx/utils.h>

#include <vector>

#include "app/Bramlex3dView.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexInfoAreaWatcher.h"
#include "app/CAboutDlg.h"
#include "app/MainFrame.h"
#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "platform/vcKeyState.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "view3d/windows/b3dGLView.h"

// The views' arrangement and the about box.
MainFrame::CommandRows MainFrame::WindowCommands()
{
    static const CommandRow rows[] = {
        {.id = CmdArrangeIcons,
         .run = [](MainFrame& frame, int id) { frame.ArrangeViews(id); },
         .enabled = [](const MainFrame& frame, int) { return frame.m_client->GetPageCount() > 0; },
         .last = CmdTileVertically},
        {CAboutDlg::Command, [](MainFrame& frame, int) { CAboutDlg::Run(&frame); }},
    };
    return rows;
}

void MainFrame::WatchInfoAreas()
{
    // The material size and the toolpath information repaint when what they show changes.
    m_infoWatcher = std::make_unique<BramlexInfoAreaWatcher>([this] { RedrawDrawingToolbox(); },
                                                             [this] { RedrawToolpathToolbox(); });
    m_infoWatcher->Attach(&theToolpathManager);
    m_infoWatcher->CheckMaterial(GetJobMaterialBlock());
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        if (m_infoWatcher)
            m_infoWatcher->CheckMaterial(GetJobMaterialBlock());
        FollowJobTitle();
        FollowUndoLabels();
        event.Skip();
    });
}

void MainFrame::FollowJobTitle()
{
    // However the job was saved (Save As, Save of a new job, the question before closing), its
    // new name shows on its tab and in the window's title, and the saved file joins the recent
    // jobs.
    BramlexDocument* job = GetBramlexApp().GetActiveCadDoc();
    const std::wstring title = job ? job->GetTitle() : std::wstring();
    const std::wstring path = job ? job->GetPathName() : std::wstring();
    const wxString frameTitle =
        title.empty() ? wxString(GetApplicationTitle()) : wxString(title) + " - " + wxString(GetApplicationTitle());
    if (GetTitle() != frameTitle)
        SetTitle(frameTitle);
    for (size_t i = 0; i < m_client->GetPageCount(); ++i)
        if (dynamic_cast<vcCadViewWindow*>(m_client->GetPage(i)) && !title.empty() &&
            m_client->GetPageText(i) != wxString(title))
            m_client->SetPageText(i, wxString(title));
    if (job && path != m_jobPath && !path.empty() && !job->IsModified())
        GetBramlexApp().GetRecentFiles().Add(path);
    m_jobPath = job ? path : std::wstring();
}

void MainFrame::ArrangeViews(int command)
{
    ArrangeViews(command, wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_SHIFT));
}

void MainFrame::ArrangeViews(int command, bool bring3dForward)
{
    // The 2D view comes to the front, or with Ctrl or Shift held the 3D view when there is one.
    vcCadViewWindow* view2d = nullptr;
    for (size_t i = 0; i < m_client->GetPageCount() && !view2d; ++i)
        view2d = dynamic_cast<vcCadViewWindow*>(m_client->GetPage(i));
    wxWindow* view3d = bring3dForward ? BramlexGet3dView() : nullptr;
    if (view3d && m_client->GetPageIndex(view3d) == wxNOT_FOUND)
        view3d = nullptr;
    wxWindow* front = view3d ? view3d : view2d ? view2d : m_client->GetCurrentPage();

    const size_t count = m_client->GetPageCount();
    if (command == CmdTileHorizontally || command == CmdTileVertically) {
        // Tiles: every view after the first gets its own part of the client, below the others
        // (horizontal tiles) or beside them (vertical tiles).
        for (size_t i = 1; i < count; ++i)
            m_client->Split(i, command == CmdTileHorizontally ? wxBOTTOM : wxRIGHT);
    } else if (count > 1) {
        // Arranging and cascading gather the views into one set of tabs again, in their order.
        std::vector<std::pair<wxWindow*, wxString>> pages;
        for (size_t i = 0; i < count; ++i)
            pages.emplace_back(m_client->GetPage(i), m_client->GetPageText(i));
        for (size_t i = count; i-- > 0;)
            m_client->RemovePage(i);
        for (const auto& [page, text] : pages) {
            m_client->AddPage(page, text, false);
            m_client->SetPageToolTip(m_client->GetPageIndex(page),
                                     wxString(BramlexFrameLayout::TabTooltip(text.ToStdWstring())));
        }
    }
    if (front) {
        const int index = m_client->GetPageIndex(front);
        if (index != wxNOT_FOUND)
            m_client->SetSelection(index);
    }
    m_client->Layout();
    if (view2d && !view3d)
        PostCommand(vcCadView::cmdZoomToExtents);
}

bool MainFrame::ForwardMouseWheel(unsigned flags, int delta, int x, int y)
{
    wxWindow* view = GetActiveMdiView();
    if (!view || !view->GetScreenRect().Contains(x, y))
        return false;
    if (auto* view3d = dynamic_cast<b3dGLView*>(view))
        return view3d->OnMouseWheel(delta, (flags & MK_CONTROL) != 0);
    if (auto* view2d = dynamic_cast<vcCadViewWindow*>(view)) {
        const wxPoint pixel = view2d->GetCanvas()->ScreenToClient(wxPoint(x, y));
        return view2d->GetView().OnMouseWheel(flags, delta, {pixel.x, pixel.y});
    }
    return false;
}
