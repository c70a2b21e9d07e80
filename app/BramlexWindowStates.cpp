/*
 * Copies window positions and visibility into named layout records and applies such records again.
 * Both public functions choose the window by the record's name: the toolpath window is handled
 * directly, and the two views are found through FindView. The reading side also knows the main
 * window, whereas PlaceJobWindow leaves a main window record without effect.
 */
#include "app/BramlexWindowStates.h"

#include <wx/toplevel.h>

#include "app/Bramlex3dView.h"
#include "app/MainFrame.h"
#include "app/bwmWindowLayoutList.h"
#include "drawing/windows/vcCadViewWindow.h"
#include "operations/uiToolpathManagementDialog.h"
#include "view3d/windows/b3dGLView.h"

namespace {
constexpr const wchar_t* kToolpathDialog = L"ToolpathManagementDialog";

void SetRect(bwmState& state, const wxRect& rect)
{
    state.left = rect.GetLeft();
    state.top = rect.GetTop();
    // The record's right and bottom lie one past the last pixel, while wxRect's are the last pixel
    // itself. A window at 100 with width 300 has GetRight 399 and is stored as 400, so RectOf gets
    // 300 back by subtraction.
    state.right = rect.GetRight() + 1;
    state.bottom = rect.GetBottom() + 1;
}

wxRect RectOf(const bwmState& state)
{
    return wxRect(state.left, state.top, state.right - state.left, state.bottom - state.top);
}

bool Named(const bwmState& state, const wchar_t* name)
{
    // Names compare without regard to case.
    return wxString(state.name).IsSameAs(name, false);
}

vcCadViewWindow* Find2dView(MainFrame& frame)
{
    wxAuiNotebook* client = frame.GetClient();
    // The first tab holding a 2D view wins when there are several.
    for (size_t i = 0; i < client->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<vcCadViewWindow*>(client->GetPage(i)))
            return view;
    return nullptr;
}

wxWindow* FindView(const bwmState& state)
{
    // Needed for both names: without a main frame no view is reported, the 3D view included.
    MainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    if (Named(state, L"2dView"))
        return Find2dView(*frame);
    if (Named(state, L"3dView"))
        return BramlexGet3dView();
    return nullptr;
}
}  // namespace

bool GetJobWindowState(bwmState& state)
{
    if (Named(state, kToolpathDialog)) {
        const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog();
        if (!dialog)
            return false;
        state.visible = dialog->IsShown();
        // Where its frame lies, as moving it back places the frame.
        SetRect(state, dialog->GetRect());
        return true;
    }
    if (Named(state, L"MainWindow")) {
        MainFrame* frame = GetMainFrame();
        if (!frame)
            return false;
        state.visible = frame->IsShown();
        state.maximised = frame->IsMaximized();
        SetRect(state, frame->GetRect());
        return true;
    }
    // A view fills its tab of the client: it is visible while its tab is in front.
    const wxWindow* view = FindView(state);
    // Nothing has been written to the record yet, so an unknown name or an absent view leaves it
    // as the caller passed it.
    if (!view)
        return false;
    // Asks about the window and its parents, so a view also counts as hidden while the main window
    // is.
    state.visible = view->IsShownOnScreen();
    state.maximised = false;
    SetRect(state, view->GetScreenRect());
    return true;
}

void PlaceJobWindow(const bwmState& state)
{
    if (Named(state, kToolpathDialog)) {
        const wxRect rect = RectOf(state);
        if (uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog())
            dialog->SetSize(rect);  // moved where it was, shown or hidden as it is
        else
            ShowToolpathManagementPanel(state.visible, &rect);
        return;
    }
    MainFrame* frame = GetMainFrame();
    wxWindow* view = FindView(state);
    // A view recorded as not visible is left alone: bringing another tab to the front is up to
    // that tab's own record.
    if (!frame || !view || !state.visible)
        return;
    const int page = frame->GetClient()->GetPageIndex(view);
    // Reached only for a window that is itself a page of the notebook; otherwise the selected tab
    // stays.
    if (page != wxNOT_FOUND)
        frame->GetClient()->SetSelection(static_cast<size_t>(page));
}
