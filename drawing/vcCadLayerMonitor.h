// Observer of a layer manager (the layer management form is one). Every monitor that exists is in
// one program-wide registry, so monitors made before a document was opened find its manager later
// through AttachLayerMonitors. Notifications come synchronously from inside the changing call.
#pragma once

class vcCadLayer;
class vcCadLayerManager;

class vcCadLayerMonitor {
public:
    explicit vcCadLayerMonitor(vcCadLayerManager* manager = nullptr);
    virtual ~vcCadLayerMonitor();
    vcCadLayerMonitor(const vcCadLayerMonitor&) = delete;
    vcCadLayerMonitor& operator=(const vcCadLayerMonitor&) = delete;

    virtual void LayerAdded(vcCadLayer* /*layer*/) {}
    virtual void LayerRemoved(vcCadLayer* /*layer*/) {}
    virtual void LayerChanged(vcCadLayer* /*layer*/) {}
    virtual void ActiveLayerChanged(vcCadLayer* /*layer*/) {}
    virtual void LayersReordered() {}

    vcCadLayerManager* GetManager() const { return m_manager; }
    // Leaves the manager it is attached to; true.
    bool Detach();

private:
    friend class vcCadLayerManager;
    vcCadLayerManager* m_manager = nullptr;
};

// Attaches every registered monitor without a manager to the manager (when given), then tells every
// registered monitor LayersReordered. True.
bool AttachLayerMonitors(vcCadLayerManager* manager);
