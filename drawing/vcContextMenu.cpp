/*
 * Holds a menu's greyed and checked command ids, which the adders enter without duplicates, and
 * the one shared pointer to the host that shows menus. A contour handle fetches that host, has it
 * track a built menu and passes on the chosen command.
 */
#include "drawing/vcContextMenu.h"

#include <algorithm>
#include <utility>
#include "drawing/vcCommandIds.h"

namespace {
vcContextMenuHost* s_host = nullptr;
}  // namespace

bool vcContextMenu::IsDisabled(int id) const
{
    return std::find(disabled.begin(), disabled.end(), id) != disabled.end();
}

void vcContextMenu::Disable(int id)
{
    if (!IsDisabled(id))
        disabled.push_back(id);
}

bool vcContextMenu::IsChecked(int id) const
{
    return std::find(checked.begin(), checked.end(), id) != checked.end();
}

void vcContextMenu::Check(int id)
{
    if (!IsChecked(id))
        checked.push_back(id);
}

int vcContextMenu::PostedCommand(int id)
{
    switch (id) {
    case cmd::SelectAll:
    case cmd::SelectOpenVectors:
    case cmd::SelectDuplicateVectors:
    case cmd::DeselectAll:
    case cmd::Copy:
    case cmd::Cut:
    case cmd::Paste:
    case cmd::Undo:
    case cmd::Redo:
    case cmd::TracePicture: return id;
    case cmd::LeaveNodeEditing: return cmd::ToggleNodeEditing;
    default: return 0;
    }
}

vcContextMenuHost* vcSetContextMenuHost(vcContextMenuHost* host)
{
    // The old host goes back to the caller, who can put it back later. After null is installed, a
    // contour handle's OnContextMenu returns false.
    return std::exchange(s_host, host);
}

vcContextMenuHost* vcGetContextMenuHost()
{
    return s_host;
}
