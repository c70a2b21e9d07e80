#include "drawing/windows/vcCadViewWindow.h"

#include <wx/aui/auibook.h>
#include <wx/toplevel.h>

#include <initializer_list>

#include "drawing/vcDrawingHost.h"

#include "drawing/vcCadView.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewDropTarget.h"
#include "drawing/windows/vcCadViewPrint.h"
#include "drawing/windows/vcGuideRuler.h"

vcCadViewWindow::vcCadViewWindow(wxWindow* parent, vcDrawingHost* document)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(240, 240), wxBORDER_NONE)
{
    m_canvas = new vcCadViewCanvas(this);
    m_corner = new vcGuideRuler(this, vcGuideRuler::corner, m_canvas);
    m_left = new vcGuideRuler(this, vcGuideRuler::left, m_canvas);
    m_top = new vcGuideRuler(this, vcGuideRuler::top, m_canvas);
    m_canvas->onPainted = [this] {
        m_left->FollowView();
        m_top->FollowView();
    };
    Bind(wxEVT_SIZE, &vcCadViewWindow::OnSize, this);
    m_canvas->GetView().SetDocument(document);
    m_canvas->SetDropTarget(new vcCadViewDropTarget(*m_canvas));
    m_canvas->onDocumentChanged = [this] { DocumentChanged(); };
    m_canvas->onBringToFront = [this] { BringToFront(); };
    // The view's commands reach the main window (menus, toolbars, the frame's own posts); the
    // bindings go when this window goes.
    if (wxWindow* top = wxGetTopLevelParent(this); top && top != this)
        for (int id : std::initializer_list<int>{vcCadView::cmdSelectTool, vcCadView::cmdNodeEditTool,
                                                 vcCadView::cmdToggleNodeEditing, vcCadView::cmdZoomToExtents,
                                                 vcCadView::cmdZoomToExtentsMaximized,
                                                 vcCadView::cmdZoomToMachineBed, CmdPrint, CmdPrintPreview})
            top->Bind(wxEVT_MENU, &vcCadViewWindow::OnViewCommand, this, id);
    // Node editing on or off is on no menu of the main window: the context menus that post it ask
    // there whether it may run, and a command nobody answers for shows greyed.
    if (wxWindow* top = wxGetTopLevelParent(this); top && top != this)
        top->Bind(wxEVT_UPDATE_UI, &vcCadViewWindow::OnViewCommandState, this, vcCadView::cmdToggleNodeEditing);
}

void vcCadViewWindow::OnViewCommand(wxCommandEvent& event)
{
    if (event.GetId() == CmdPrint || event.GetId() == CmdPrintPreview) {
        if (!GetView().GetDocument()) {
            event.Skip();
            return;
        }
        if (event.GetId() == CmdPrint)
            vcPrintView(GetView(), wxGetTopLevelParent(this));
        else
            vcPrintPreviewView(GetView(), wxGetTopLevelParent(this));
        return;
    }
    if (GetView().GetDocument())
        GetView().OnCommand(event.GetId());
    event.Skip();  // others may follow the same command
}

void vcCadViewWindow::OnViewCommandState(wxUpdateUIEvent& event)
{
    // With a job the view runs it whatever is selected (node editing keeps one object of several).
    if (GetView().GetDocument())
        event.Enable(true);
    else
        event.Skip();
}

void vcCadViewWindow::SetFocus()
{
    if (m_canvas)
        m_canvas->SetFocus();
    else
        wxWindow::SetFocus();
}

vcCadView& vcCadViewWindow::GetView()
{
    return m_canvas->GetView();
}

void vcCadViewWindow::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    const int t = vcGuideRuler::thickness;
    m_corner->SetSize(0, 0, t, t);
    m_top->SetSize(t, 0, std::max(size.x - t, 0), t);
    m_left->SetSize(0, t, t, std::max(size.y - t, 0));
    m_canvas->SetSize(t, t, std::max(size.x - t, 0), std::max(size.y - t, 0));
    m_left->Refresh(false);
    m_top->Refresh(false);
    event.Skip();
}

void vcCadViewWindow::DocumentChanged()
{
    if (GetView().GetDocument())
        return;
    // The job closed: a notebook page goes with it, once the closing call has returned.
    if (!dynamic_cast<wxAuiNotebook*>(GetParent()))
        return;
    CallAfter([this] {
        if (auto* book = dynamic_cast<wxAuiNotebook*>(GetParent())) {
            const int page = book->GetPageIndex(this);
            if (page != wxNOT_FOUND && !GetView().GetDocument())
                book->DeletePage(page);
        }
    });
}

void vcCadViewWindow::BringToFront()
{
    // The page in front, titled with the job, and the main window raised and restored.
    if (auto* book = dynamic_cast<wxAuiNotebook*>(GetParent())) {
        const int page = book->GetPageIndex(this);
        if (page != wxNOT_FOUND) {
            if (vcDrawingHost* doc = GetView().GetDocument())
                book->SetPageText(page, wxString(doc->GetTitle()));
            book->SetSelection(page);
        }
    }
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this))) {
        if (top->IsIconized())
            top->Iconize(false);
        top->Raise();
    }
    m_canvas->SetFocus();
}
