/*
 * Routes attaching and detaching through the list; destruction detaches too, so the list is asked
 * to drop a dying monitor.
 */
#include "drawing/vcSelectionMonitor.h"

#include "drawing/vcSelectionList.h"

vcSelectionMonitor::~vcSelectionMonitor()
{
    Detach();
}

bool vcSelectionMonitor::Attach(vcSelectionList* selection)
{
    if (!selection || !selection->AddMonitor(this))
        return false;
    return true;
}

void vcSelectionMonitor::Detach()
{
    if (m_selection)
        m_selection->RemoveMonitor(this);
    m_selection = nullptr;
}
