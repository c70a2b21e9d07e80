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

vcContextMenuHost* vcSetContextMenuHost(vcContextMenuHost* host)
{
    return std::exchange(s_host, host);
}

vcContextMenuHost* vcGetContextMenuHost()
{
    return s_host;
}
