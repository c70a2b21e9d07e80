// The main frame's command routing: menus, the toolbar and keys reach the active view, the open
// job's document, the frame's own handlers and the application's commands, in that order (see
// MainFrameRouting.h).
#include "app/MainFrameRouting.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include <memory>

#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"

bool IsMenuOrToolbarCommand(const wxEvent& event)
{
    const wxObject* object = event.GetEventObject();
    if (dynamic_cast<const wxMenu*>(object))
        return true;
    const auto* bar = dynamic_cast<const wxWindow*>(object);
    return bar && (dynamic_cast<const wxAuiToolBar*>(bar) || dynamic_cast<const wxMenuBar*>(bar)) &&
           event.GetId() != bar->GetId();
}

wxString MenuLabelWithAccelerator(const wxString& label, const wxMenuItem* item)
{
    if (!item || label.Contains('\t'))
        return label;
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    return accel ? label + "\t" + accel->ToString() : label;
}

void MainFrame::FollowUndoLabels()
{
    // The undo and redo items are named after the step before their menu opens: GTK sizes a menu
    // when it opens, and a label changed then is cut to the old width.
    wxMenuBar* bar = GetMenuBar();
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!bar || !doc)
        return;
    for (const auto& [itemId, command] : m_menuCommands) {
        if (command != CmdUndo && command != CmdRedo)
            continue;
        wxMenuItem* item = bar->FindItem(itemId);
        MainFrameCommandState state;
        if (!item || !doc->OnUpdateCommand(command, state) || state.text.empty())
            continue;
        const wxString label = MenuLabelWithAccelerator(wxString(state.text), item);
        if (item->GetItemLabel() != label)
            item->SetItemLabel(label);
    }
}

bool MainFrame::TryBefore(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    const int itemId = event.GetId();
    // Menu items carry stand-in ids: from here on the event names its command.
    if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)
        if (auto it = m_menuCommands.find(event.GetId()); it != m_menuCommands.end())
            event.SetId(it->second);
    if ((type == wxEVT_MENU || type == wxEVT_UPDATE_UI) && !m_routing) {
        m_routing = true;
        bool handled = false;
        // The active view first, then the open job's document.
        wxWindow* view = GetActiveMdiView();
        if (view && view != event.GetEventObject())
            handled = view->GetEventHandler()->ProcessEventLocally(event);
        if (!handled)
            if (BramlexCadDoc* doc = GetActiveCadDoc()) {
                if (type == wxEVT_MENU) {
                    handled = doc->OnCommand(event.GetId());
                } else {
                    MainFrameCommandState state;
                    if (doc->OnUpdateCommand(event.GetId(), state)) {
                        auto& update = static_cast<wxUpdateUIEvent&>(event);
                        update.Enable(state.enabled);
                        update.Check(state.checked);
                        if (!state.text.empty()) {
                            wxMenuBar* bar = GetMenuBar();
                            const wxMenuItem* item = bar ? bar->FindItem(itemId) : nullptr;
                            update.SetText(MenuLabelWithAccelerator(wxString(state.text), item));
                        }
                        handled = true;
                    }
                }
            }
        m_routing = false;
        if (handled)
            return true;
    }
    return wxFrame::TryBefore(event);
}

bool MainFrame::TryAfter(wxEvent& event)
{
    // The application last.
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU) {
        if (m_commands.Dispatch(event.GetId(), IsAppWorking()))
            return true;
    } else if (type == wxEVT_UPDATE_UI && IsMenuOrToolbarCommand(event)) {
        auto& update = static_cast<wxUpdateUIEvent&>(event);
        // The item that opens a submenu is no command: it stays enabled, its items answer for
        // themselves.
        if (const auto* menu = dynamic_cast<const wxMenu*>(event.GetEventObject()))
            if (const wxMenuItem* item = menu->FindItem(event.GetId()); item && item->GetSubMenu()) {
                update.Enable(true);
                return true;
            }
        // A command nobody offers shows disabled.
        update.Enable(m_commands.IsEnabled(event.GetId()));
        // A command with a check rule is checked or unchecked by it (a toggle's mark follows its
        // window however that was closed).
        if (const BramlexCommandTable::Entry* entry = m_commands.Find(event.GetId()); entry && entry->checked)
            update.Check(entry->checked(event.GetId()));
        return true;
    }
    return wxFrame::TryAfter(event);
}

bool MainFrame::IsCommandEnabled(int id) const
{
    // Asked as the toolbar asks about its buttons, through the whole routing: the active view,
    // the document, the frame's own handlers (the 3D view's commands) and the application.
    if (m_toolbar && !m_routing) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_toolbar);
        const_cast<MainFrame*>(this)->ProcessWindowEvent(event);
        return event.GetSetEnabled() && event.GetEnabled();
    }
    if (BramlexCadDoc* doc = GetActiveCadDoc()) {
        MainFrameCommandState state;
        if (doc->OnUpdateCommand(id, state))
            return state.enabled;
    }
    return m_commands.IsEnabled(id);
}

bool MainFrame::RouteCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    return ProcessWindowEvent(event);
}
