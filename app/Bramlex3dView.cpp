/*
 * Keeps at most one 3D view in use, as a page of the main frame's client, and routes menu commands
 * to it. Showing the view either brings the existing page to the front or creates the view,
 * registers it with theDrawableList and adds its page. No pointer is stored here: each function
 * looks the view up again through the drawable list, so a view that has gone is simply not found.
 * The frame's handlers are bound once and stay bound whether or not a view exists.
 */
#include "app/Bramlex3dView.h"

#include <wx/aui/auibook.h>

#include <algorithm>
#include <iterator>

#include "app/BramlexAppDefaults.h"
#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "util/utStringTable.h"
#include "geometry/b3dDrawableList.h"
#include "view3d/windows/b3dGLView.h"
#include "util/controls/utCommandIds.h"

namespace {

// The view's own commands, posted to the main frame by the menus and the button strip.
constexpr int kViewCommands[] = {cmd::ZoomToExtentsMaximized,
                                 cmd::ZoomToExtents,
                                 cmd::IsometricView,
                                 cmd::TopView,
                                 cmd::SideView,
                                 cmd::FrontView,
                                 cmd::Surfaces,
                                 cmd::ShadedBackground,
                                 cmd::LightOnTheModel,
                                 cmd::RapidMoves,
                                 cmd::PlungeMoves,
                                 cmd::RetractMoves,
                                 cmd::OriginAxes,
                                 cmd::FlatView,
                                 cmd::WrappedAlongY,
                                 cmd::WrappedAlongX};

void ForwardCommand(wxCommandEvent& event)
{
    if (b3dGLView* view = BramlexGet3dView(); view && view->OnCommand(event.GetId()))
        return;
    // A skipped event goes on to the frame's other handlers, so a command the view does not take,
    // or one that comes while there is no view, is not swallowed here.
    event.Skip();
}

void ForwardCommandState(wxUpdateUIEvent& event)
{
    bool checked = false;
    b3dGLView* view = BramlexGet3dView();
    // False means the view has no state for this command. The item is then left to other handlers
    // instead of being enabled with an unchecked mark.
    if (!view || !view->GetCommandCheck(event.GetId(), checked)) {
        event.Skip();
        return;
    }
    event.Enable(true);
    event.Check(checked);
}

// The options dialog changed the background colours.
void FollowBackgroundOptions(unsigned, unsigned)
{
    if (b3dGLView* view = BramlexGet3dView())
        view->ApplyBackgroundColours();
}

}  // namespace

void BramlexBind3dViewCommands(wxWindow* frame)
{
    // The frame hands the view's commands on while the view exists. (Bound by each frame when it
    // is made: a frame made later at a former frame's address must not be taken for it.)
    for (int id : kViewCommands) {
        frame->Bind(wxEVT_MENU, &ForwardCommand, id);
        frame->Bind(wxEVT_UPDATE_UI, &ForwardCommandState, id);
    }
}

bool BramlexIs3dViewCommand(int id)
{
    return std::find(std::begin(kViewCommands), std::end(kViewCommands), id) != std::end(kViewCommands);
}

b3dGLView* BramlexGet3dView()
{
    // The drawable list holds its view under a more general type. The cast gives null both when no
    // view is set and when the one set is of another kind.
    return dynamic_cast<b3dGLView*>(theDrawableList.GetView());
}

bool BramlexIsActiveView3d()
{
    MainFrame* frame = GetMainFrame();
    b3dGLView* view = BramlexGet3dView();
    // Both pointers are tested first, because without a view a frame with no active page would
    // otherwise compare null with null and answer true.
    return frame && view && frame->GetActiveMdiView() == view;
}

void BramlexClose3dView()
{
    b3dGLView* view = BramlexGet3dView();
    MainFrame* frame = GetMainFrame();
    if (!view || !frame)
        return;
    const int page = frame->GetClient()->GetPageIndex(view);
    // DeletePage also destroys the view window, so the pointer must not be used after this call.
    if (page != wxNOT_FOUND)
        frame->GetClient()->DeletePage(static_cast<size_t>(page));
}

void BramlexLeaveRotaryDisplay()
{
    if (b3dGLView* view = BramlexGet3dView()) {
        view->SetRotaryDisplayMode(0);
        view->Redraw(true);
    } else if (BramlexCadDoc* doc = GetActiveCadDoc()) {
        // Without a view there is no display mode to leave, so the job is asked directly to bring
        // its material up to date.
        doc->UpdateWrappedMaterialDisplay();
    }
}

void BramlexRedraw3dView()
{
    theDrawableList.Redraw();
}

b3dGLView* BramlexShow3dView()
{
    MainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    wxAuiNotebook* client = frame->GetClient();
    if (b3dGLView* view = BramlexGet3dView()) {
        const int page = client->GetPageIndex(view);
        if (page != wxNOT_FOUND)
            client->SetSelection(static_cast<size_t>(page));
        return view;
    }
    b3dGLView* view = b3dGLView::Create(client, &theDrawableList);
    if (!view)
        return nullptr;
    view->InstallButtonStrip();
    // Registered before the calls below, so that whatever they set off already finds this view
    // through BramlexGet3dView.
    theDrawableList.SetView(view);
    // The job has its two views now: its 3D view's double-clicks pick components.
    if (BramlexCadDoc* doc = GetActiveCadDoc())
        doc->OnChangedViewList();
    // The hook holds no view pointer. It looks the view up when the colours change, so it may stay
    // installed after the view is closed, and setting it again for a later view does no harm.
    SetBackgroundColourHook(FollowBackgroundOptions);
    frame->AddViewPage(view, wxString(utGetString(111)), MainFrame::TabColour3d);
    return view;
}
