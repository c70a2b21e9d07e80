/*
 * Ties a monitor to at most one manager at a time, joining its list on attachment and leaving it
 * on re-attachment or destruction.
 */
#include "toolpath/mcToolpathMonitor.h"

#include "toolpath/mcToolpathManager.h"

mcToolpathMonitor::mcToolpathMonitor(mcToolpathManager* manager)
{
    if (manager)
        mcToolpathMonitor::Attach(manager);
}

mcToolpathMonitor::~mcToolpathMonitor()
{
    // Named explicitly: overrides no longer apply during destruction.
    mcToolpathMonitor::Detach();
}

bool mcToolpathMonitor::Attach(mcToolpathManager* manager)
{
    mcToolpathMonitor::Detach();
    m_manager = manager;
    if (manager)
        manager->AddMonitor(this);
    return true;
}

bool mcToolpathMonitor::Detach()
{
    if (m_manager)
        m_manager->RemoveMonitor(this);
    m_manager = nullptr;
    return true;
}
