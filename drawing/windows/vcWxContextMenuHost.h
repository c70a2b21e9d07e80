// The context menus of the 2D view on the desktop: the menu resource of the language bundle
// (menus/<id>.xrc, its first menu), with the items the tool takes out removed and the ones it
// greys disabled, popped up on the view window; the chosen item answers its command id.
#pragma once
#include <map>
#include <memory>

#include <wx/event.h>

#include "drawing/vcContextMenu.h"

class wxMenu;
class wxWindow;

class vcWxContextMenuHost : public vcContextMenuHost {
public:
    explicit vcWxContextMenuHost(wxWindow* window) : m_window(window) {}

    int TrackMenu(const vcContextMenu& menu, const vcPixel& clientPixel) override;

    // The menu as it will show, or null when the bundle has no such menu. commands maps each
    // item's id to its command (menu items cannot carry ids above 32767, so the items are named
    // "cmd" and their command in the bundle).
    static std::unique_ptr<wxMenu> BuildMenu(const vcContextMenu& menu, std::map<int, int>& commands);

private:
    wxWindow* m_window;
};

// While it lives, the menu's update requests (sent through the window as a menu opens) are
// answered here: the items the tool greyed stay grey, and an item whose command is posted to the
// main window is enabled as the main window's rules for that command say, as for its own menus.
class vcContextMenuStates {
public:
    vcContextMenuStates(wxWindow* window, const std::map<int, int>& commands, const vcContextMenu& menu);
    ~vcContextMenuStates();
    vcContextMenuStates(const vcContextMenuStates&) = delete;
    vcContextMenuStates& operator=(const vcContextMenuStates&) = delete;

    // Whether the item of command shows enabled now.
    bool IsEnabled(int command) const;

private:
    void OnUpdate(wxUpdateUIEvent& event);

    wxWindow* m_window;
    const std::map<int, int>& m_commands;
    const vcContextMenu& m_menu;
};

// Installs a host for the window while it lives, unless a host is installed already (a test's or
// another window's in the middle of its menu).
class vcWindowContextMenuScope {
public:
    explicit vcWindowContextMenuScope(wxWindow* window);
    ~vcWindowContextMenuScope();
    vcWindowContextMenuScope(const vcWindowContextMenuScope&) = delete;
    vcWindowContextMenuScope& operator=(const vcWindowContextMenuScope&) = delete;

private:
    vcWxContextMenuHost m_host;
    bool m_installed = false;
};
