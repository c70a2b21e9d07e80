/*
 * Pops up a menu kept as an XRC entry of the current language bundle and turns the item picked
 * into a command number. BuildMenu loads the entry, takes the first menu out of its menu bar,
 * drops unwanted items and fills a map from item id to command. TrackMenu shows that menu while a
 * vcContextMenuStates object, bound to the window, answers update requests from the same map; it
 * holds the map and the menu description by reference, so both must outlive it.
 */
#include "drawing/windows/vcWxContextMenuHost.h"

#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/window.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "util/controls/utLanguageBundle.h"

namespace {
// Loads menus/<id>.xrc of the current bundle into the resource system once per bundle file.
bool LoadMenuResource(int id)
{
    auto bundle = utLanguageBundle::Current();
    if (!bundle)
        return false;
    const std::wstring entry = L"menus/" + std::to_wstring(id) + L".xrc";
    std::string bytes;
    if (!bundle->ReadEntry(entry, bytes))
        return false;
    // Handlers are added once per process and belong to the resource system from then on; adding
    // them on each call would pile up duplicates.
    static const bool handlers = [] {
        wxXmlResource::Get()->AddHandler(new wxMenuBarXmlHandler);
        wxXmlResource::Get()->AddHandler(new wxMenuXmlHandler);
        return true;
    }();
    (void)handlers;
    static std::set<std::wstring> loaded;
    // The key is the location and not the id, so the same id in another bundle is loaded as well.
    // A failed load is not recorded and is tried again next time.
    const std::wstring location = bundle->EntryLocation(entry);
    if (loaded.count(location))
        return true;
    if (!wxXmlResource::Get()->Load(location))
        return false;
    loaded.insert(location);
    return true;
}

// Reads the command from the item's resource name: "cmd32801" gives 32801. Zero means the item
// carries no command.
int CommandOf(int itemId)
{
    const wxString name = wxXmlResource::FindXRCIDById(itemId);
    if (!name.StartsWith("cmd"))
        return 0;
    return std::atoi(name.Mid(3).utf8_str());
}

// No separator first, last or twice in a row once items have gone.
void TidyPopupSeparators(wxMenu& menu)
{
    // Starting as true makes a leading separator count as a repeat: sep A sep sep B sep becomes A
    // sep B sep here, and the loop below drops the last.
    bool previousSeparator = true;
    for (size_t i = 0; i < menu.GetMenuItemCount();) {
        wxMenuItem* item = menu.FindItemByPosition(i);
        if (item->IsSeparator() && previousSeparator) {
            menu.Destroy(item);
            continue;
        }
        previousSeparator = item->IsSeparator();
        ++i;
    }
    while (menu.GetMenuItemCount() > 0 && menu.FindItemByPosition(menu.GetMenuItemCount() - 1)->IsSeparator())
        menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
}
}  // namespace

std::unique_ptr<wxMenu> vcWxContextMenuHost::BuildMenu(const vcContextMenu& menu, std::map<int, int>& commands)
{
    commands.clear();
    if (!LoadMenuResource(menu.menuId))
        return nullptr;
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(nullptr, wxString::Format("%d", menu.menuId)));
    if (!bar || bar->GetMenuCount() == 0)
        return nullptr;
    // Remove passes ownership of the menu to the caller, so it outlives the bar deleted next.
    std::unique_ptr<wxMenu> popup(bar->Remove(0));
    bar.reset();

    for (int command : menu.removed)
        for (size_t i = 0; i < popup->GetMenuItemCount(); ++i)
            if (wxMenuItem* item = popup->FindItemByPosition(i); CommandOf(item->GetId()) == command) {
                popup->Destroy(item);
                break;
            }
    if (menu.removeLastThree)
        for (int n = 0; n < 3 && popup->GetMenuItemCount() > 0; ++n)
            popup->Destroy(popup->FindItemByPosition(popup->GetMenuItemCount() - 1));
    TidyPopupSeparators(*popup);

    for (wxMenuItem* item : popup->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const int command = CommandOf(item->GetId());
        if (command == 0)
            continue;
        commands[item->GetId()] = command;
        item->Enable(!menu.IsDisabled(command));
        if (item->IsCheckable())
            item->Check(menu.IsChecked(command));
    }
    return popup;
}

int vcWxContextMenuHost::TrackMenu(const vcContextMenu& menu, const vcPixel& clientPixel)
{
    if (!m_window)
        return 0;
    std::map<int, int> commands;
    std::unique_ptr<wxMenu> popup = BuildMenu(menu, commands);
    if (!popup)
        return 0;
    // Declared after commands and popup, so it is destroyed first and unbinds before the map it
    // refers to goes away.
    vcContextMenuStates states(m_window, commands, menu);
    popup->UpdateUI(m_window->GetEventHandler());
    const int chosen = m_window->GetPopupMenuSelectionFromUser(*popup, wxPoint(clientPixel.x, clientPixel.y));
    // A dismissed menu returns an id that is not in the map and so gives 0.
    const auto it = commands.find(chosen);
    return it == commands.end() ? 0 : it->second;
}

vcContextMenuStates::vcContextMenuStates(wxWindow* window, const std::map<int, int>& commands,
                                         const vcContextMenu& menu)
    : m_window(window), m_commands(commands), m_menu(menu)
{
    if (m_window)
        m_window->Bind(wxEVT_UPDATE_UI, &vcContextMenuStates::OnUpdate, this);
}

vcContextMenuStates::~vcContextMenuStates()
{
    // Unbind must name the same event, method and object as Bind, or the window would go on
    // calling a destroyed object.
    if (m_window)
        m_window->Unbind(wxEVT_UPDATE_UI, &vcContextMenuStates::OnUpdate, this);
}

bool vcContextMenuStates::IsEnabled(int command) const
{
    if (m_menu.IsDisabled(command))
        return false;
    const int posted = vcContextMenu::PostedCommand(command);
    wxWindow* top = m_window ? wxGetTopLevelParent(m_window) : nullptr;
    if (posted == 0 || !top)
        return true;
    // Asked as the main window's menus ask: an update request for the command, from a menu.
    wxMenu asker;
    wxUpdateUIEvent probe(posted);
    probe.SetEventObject(&asker);
    // The answer counts when a handler took the request and set an enabled state; otherwise the
    // item stays enabled.
    if (top->GetEventHandler()->ProcessEvent(probe) && probe.GetSetEnabled())
        return probe.GetEnabled();
    return true;
}

void vcContextMenuStates::OnUpdate(wxUpdateUIEvent& event)
{
    const auto it = m_commands.find(event.GetId());
    if (it == m_commands.end()) {
        event.Skip();
        return;
    }
    // Answered here: the request goes no further up, where the item's id means nothing.
    event.Enable(IsEnabled(it->second));
}

vcWindowContextMenuScope::vcWindowContextMenuScope(wxWindow* window) : m_host(window)
{
    if (!vcGetContextMenuHost()) {
        vcSetContextMenuHost(&m_host);
        m_installed = true;
    }
}

vcWindowContextMenuScope::~vcWindowContextMenuScope()
{
    // A host registered by someone else in the meantime is left in place.
    if (m_installed && vcGetContextMenuHost() == &m_host)
        vcSetContextMenuHost(nullptr);
}
