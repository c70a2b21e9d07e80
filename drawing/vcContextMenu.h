// The select tool's context menu as the tool decides it: which menu of the language bundle, which
// of its items go and which are greyed. The window shows it at the cursor through the installed
// host and answers the chosen command.
#pragma once
#include <vector>

#include "drawing/vcCanvas.h"

struct vcContextMenu {
    static constexpr int selectionMenu = 221;
    static constexpr int componentMenu = 318;

    int menuId = selectionMenu;
    // Items taken out by command id; then, with removeLastThree, the last three items by position.
    std::vector<int> removed;
    bool removeLastThree = true;
    std::vector<int> disabled;
    // Items shown with a check mark.
    std::vector<int> checked;

    bool IsDisabled(int id) const;
    void Disable(int id);
    bool IsChecked(int id) const;
    void Check(int id);

    // The command an item posts to the main window for its normal routing (node editing posts
    // the node-editing switch), or 0 for the items the tool runs itself.
    static int PostedCommand(int id);
};

class vcContextMenuHost {
public:
    virtual ~vcContextMenuHost() = default;
    // Shows the first submenu of the menu resource at a client pixel of the view; the chosen
    // command, or 0 when the menu was dismissed.
    virtual int TrackMenu(const vcContextMenu& menu, const vcPixel& clientPixel) = 0;
};

// The host the window installs (not owned); answers the one it replaces. Without one no menu shows.
vcContextMenuHost* vcSetContextMenuHost(vcContextMenuHost* host);
vcContextMenuHost* vcGetContextMenuHost();
