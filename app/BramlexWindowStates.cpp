#include "app/BramlexWindowStates.h"

#include <wx/toplevel.h>

#include "app/Bramlex3dView.h"
#include "app/BramlexAppDefaults.h"
#include "app/MainFrame.h"
#include "app/bwmWindowLayoutList.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadViewWindow.h"
#include "forms/uiLayerPanelHost.h"
#include "operations/uiToolpathManagementDialog.h"
#include "view3d/windows/b3dGLView.h"

namespace {
constexpr const wchar_t* kToolpathDialog = L"ToolpathManagementDialog";
constexpr const wchar_t* kNoteDialog = L"NoteEditingDialog";

void SetRect(bwmState& state, const wxRect& rect)
{
    state.left = rect.GetLeft();
    state.top = rect.GetTop();
    state.right = rect.GetRight() + 1;
    state.bottom = rect.GetBottom() + 1;
}

wxRect RectOf(const bwmState& state)
{
    return wxRect(state.left, state.top, state.right - state.left, state.bottom - state.top);
}

bool HasSize(const bwmState& state)
{
    return state.right > state.left && state.bottom > state.top;
}

// A view's record: shown, and its place on the screen (it fills its tab of the client).
void RecordView(bwmWindowLayoutList& list, const wchar_t* name, const wxWindow* view)
{
    bwmState state;
    state.name = name;
    state.visible = view->IsShownOnScreen();
    SetRect(state, view->GetScreenRect());
    list.Set(state);
}
}  // namespace

void RecordJobWindowStates(BramlexCadDoc& doc, bwmWindowLayoutList& list)
{
    if (GetWindowPreserveDialogLayout()) {
        bwmState layers;
        layers.name = BramlexCadDoc::LayerPanelStateName;
        layers.dialog = true;
        uiPanelRect rect;
        if (doc.SaveLayerPanelState(layers.visible, rect)) {
            layers.left = rect.x;
            layers.top = rect.y;
            layers.right = rect.x + rect.width;
            layers.bottom = rect.y + rect.height;
        }
        list.Set(layers);

        bwmState toolpaths;
        toolpaths.name = kToolpathDialog;
        toolpaths.dialog = true;
        if (const uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog()) {
            toolpaths.visible = dialog->IsShown();
            SetRect(toolpaths, dialog->GetScreenRect());
        }
        list.Set(toolpaths);

        const std::array<int, 4>& note = doc.GetNoteDialogRect();
        if (note[2] - note[0] > 0 && note[3] - note[1] > 0) {
            bwmState notes;
            notes.name = kNoteDialog;
            notes.dialog = true;
            notes.left = note[0];
            notes.top = note[1];
            notes.right = note[2];
            notes.bottom = note[3];
            list.Set(notes);
        }
    }
    if (GetWindowPreserveViewLayout()) {
        if (MainFrame* frame = GetMainFrame()) {
            bwmState main;
            main.name = L"MainWindow";
            main.visible = frame->IsShown();
            main.maximised = frame->IsMaximized();
            SetRect(main, frame->GetScreenRect());
            list.Set(main);
            wxAuiNotebook* client = frame->GetClient();
            for (size_t i = 0; i < client->GetPageCount(); ++i)
                if (auto* view = dynamic_cast<vcCadViewWindow*>(client->GetPage(i)))
                    RecordView(list, L"2dView", view);
        }
        if (b3dGLView* view = BramlexGet3dView())
            RecordView(list, L"3dView", view);
    }
}

void RestoreJobWindowStates(BramlexCadDoc& doc, const bwmWindowLayoutList& list)
{
    if (!GetWindowPreserveDialogLayout())
        return;
    auto& states = const_cast<bwmWindowLayoutList&>(list);
    if (const bwmState* layers = states.Find(BramlexCadDoc::LayerPanelStateName); layers && HasSize(*layers)) {
        const uiPanelRect rect{layers->left, layers->top, layers->right - layers->left, layers->bottom - layers->top};
        doc.RestoreLayerPanelState(layers->visible, rect);
    }
    if (const bwmState* toolpaths = states.Find(kToolpathDialog); toolpaths && HasSize(*toolpaths)) {
        const wxRect rect = RectOf(*toolpaths);
        if (uiToolpathManagementDialog* dialog = uiGetToolpathManagementDialog())
            dialog->SetSize(rect);  // moved where it was, shown or hidden as it is
        else
            ShowToolpathManagementPanel(toolpaths->visible, &rect);
    }
    if (const bwmState* notes = states.Find(kNoteDialog); notes && HasSize(*notes))
        doc.GetNoteDialogRect() = {notes->left, notes->top, notes->right, notes->bottom};
}
