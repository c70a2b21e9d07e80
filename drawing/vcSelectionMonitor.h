// Observer of the selection (the drawing and machining forms, the node-editing tool). Attached
// monitors are told of every change synchronously, the one attached last first.
#pragma once

class vcCadObject;
class vcSelectionList;

class vcSelectionMonitor {
public:
    vcSelectionMonitor() = default;
    virtual ~vcSelectionMonitor();
    vcSelectionMonitor(const vcSelectionMonitor&) = delete;
    vcSelectionMonitor& operator=(const vcSelectionMonitor&) = delete;

    // Any monitor answering false keeps the object out of the selection.
    virtual bool CanAdd(vcCadObject* /*object*/) { return true; }
    virtual void ObjectAdded(vcCadObject* /*object*/) {}
    virtual void ObjectRemoved(vcCadObject* /*object*/) {}
    virtual void SelectionChanged() {}
    virtual void SelectionTransformed() {}
    virtual void SelectionCleared() {}
    virtual void SelectionEdited() {}

    // False for no list or when the list already has this monitor.
    bool Attach(vcSelectionList* selection);
    void Detach();
    vcSelectionList* GetSelection() const { return m_selection; }

private:
    friend class vcSelectionList;
    vcSelectionList* m_selection = nullptr;
};
