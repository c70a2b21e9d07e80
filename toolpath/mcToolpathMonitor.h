// Observer of the toolpath manager: told of added, removed and changed toolpaths, of a new current
// toolpath and of a changed list, in the order in which the monitors attached.
#pragma once

class mcToolpath;
class mcToolpathManager;

class mcToolpathMonitor {
public:
    // Attaches to manager when one is given.
    explicit mcToolpathMonitor(mcToolpathManager* manager = nullptr);
    virtual ~mcToolpathMonitor();
    mcToolpathMonitor(const mcToolpathMonitor&) = delete;
    mcToolpathMonitor& operator=(const mcToolpathMonitor&) = delete;

    // Detaches from the current manager first.
    virtual bool Attach(mcToolpathManager* manager);
    virtual bool Detach();
    virtual void OnToolpathAdded(mcToolpath*) {}
    virtual void OnToolpathRemoved(mcToolpath*) {}
    virtual void OnToolpathChanged(mcToolpath*) {}
    // toolpath null: no toolpath is current.
    virtual void OnCurrentToolpathChanged(mcToolpath*) {}
    virtual void OnToolpathsChanged() {}

    mcToolpathManager* GetManager() const { return m_manager; }

private:
    friend class mcToolpathManager;
    mcToolpathManager* m_manager = nullptr;
};
