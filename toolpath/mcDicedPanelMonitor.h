// Observer of the tiling: the machine-file output and the panel chooser watch the panel manager
// through it. Monitors are kept in one list, the most recently constructed first.
#pragma once
#include <vector>

class mcDicedPanelManager;

class mcDicedPanelMonitor {
public:
    mcDicedPanelMonitor();
    virtual ~mcDicedPanelMonitor();
    mcDicedPanelMonitor(const mcDicedPanelMonitor&) = delete;
    mcDicedPanelMonitor& operator=(const mcDicedPanelMonitor&) = delete;

    virtual void OnPanelManagerCreated(mcDicedPanelManager*) {}
    virtual void OnPanelManagerDestroyed(mcDicedPanelManager*) {}
    virtual void OnPanelsRebuilt(mcDicedPanelManager*) {}
    virtual void OnCurrentPanelChanged(mcDicedPanelManager*) {}
    virtual void OnTilingEnabledChanged(mcDicedPanelManager*) {}
    virtual void OnReserved(mcDicedPanelManager*) {}

    // Calls the notification on every monitor in list order.
    static void NotifyAll(void (mcDicedPanelMonitor::*notification)(mcDicedPanelManager*), mcDicedPanelManager* manager);
};
