/*
 * Keeps the list of living monitors and ties them to a layer manager. A monitor enters the list
 * when constructed and leaves it when destroyed, after detaching. AttachLayerMonitors first hands
 * the unattached ones to the manager, then notifies them all.
 */
#include "drawing/vcCadLayerMonitor.h"

#include <algorithm>
#include <vector>

#include "drawing/vcCadLayerManager.h"

namespace {

std::vector<vcCadLayerMonitor*>& Registry()
{
    // Being local to the function, the list is constructed on first use, so even a monitor with
    // static storage can register.
    static std::vector<vcCadLayerMonitor*> monitors;
    return monitors;
}

}  // namespace

vcCadLayerMonitor::vcCadLayerMonitor(vcCadLayerManager* manager)
{
    Registry().push_back(this);
    if (manager)
        manager->AddMonitor(this);
}

vcCadLayerMonitor::~vcCadLayerMonitor()
{
    Detach();
    auto& registry = Registry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

bool vcCadLayerMonitor::Detach()
{
    if (m_manager)
        m_manager->RemoveMonitor(this);
    m_manager = nullptr;
    return true;
}

bool AttachLayerMonitors(vcCadLayerManager* manager)
{
    // A monitor may attach or detach others while it rebuilds; walk a copy.
    const std::vector<vcCadLayerMonitor*> monitors = Registry();
    if (manager)
        for (vcCadLayerMonitor* monitor : monitors)
            if (!monitor->GetManager())
                manager->AddMonitor(monitor);
    for (vcCadLayerMonitor* monitor : monitors)
        monitor->LayersReordered();
    return true;
}
