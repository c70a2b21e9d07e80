#include "drawing/vcContextMenu.h"

#include <algorithm>
#include <utility>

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
    case 32981:
    case 32995:
    case 33002:
    case 33082:
    case 57634:
    case 57635:
    case 57637:
    case 57643:
    case 57644: return id;
    case 33098: return 33076;
    default: return 0;
    }
}

vcContextMenuHost* vcSetContextMenuHost(vcContextMenuHost* host)
{
    return std::exchange(s_host, host);
}

vcContextMenuHost* vcGetContextMenuHost()
{
    return s_host;
}
