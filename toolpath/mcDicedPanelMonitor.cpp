#include "toolpath/mcDicedPanelMonitor.h"

#include <algorithm>

namespace {
std::vector<mcDicedPanelMonitor*>& Monitors()
{
    static std::vector<mcDicedPanelMonitor*> monitors;
    return monitors;
}
}  // namespace

mcDicedPanelMonitor::mcDicedPanelMonitor()
{
    Monitors().insert(Monitors().begin(), this);
}

mcDicedPanelMonitor::~mcDicedPanelMonitor()
{
    auto& list = Monitors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void mcDicedPanelMonitor::NotifyAll(void (mcDicedPanelMonitor::*notification)(mcDicedPanelManager*),
                                    mcDicedPanelManager* manager)
{
    // A monitor may go while it is told; walk a copy and skip the ones that left.
    const std::vector<mcDicedPanelMonitor*> copy = Monitors();
    for (mcDicedPanelMonitor* m : copy)
        if (std::find(Monitors().begin(), Monitors().end(), m) != Monitors().end())
            (m->*notification)(manager);
}
