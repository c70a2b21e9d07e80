// The job's drawing and its view: the layers and the selection the tools work on, the view the
// window attaches, its redraw and the painting of the drawing.
#pragma once
#include <cstdint>

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"

class vcCadView;

class vcViewHost {
public:
    virtual ~vcViewHost() = default;
    virtual vcCadLayerManager& GetLayers() = 0;
    virtual vcSelectionList& GetSelectionList() = 0;
    // The view (not owned): the window attaches it; the view and its host know each other until
    // either goes.
    virtual vcCadView* GetView() const = 0;
    virtual void SetView(vcCadView* view) = 0;
    // Paints the drawing over the view's background (the host's Draw says in what order).
    virtual void Draw(vcCadView* view) = 0;
    virtual void RedrawView(bool erase = true) = 0;
    // The selection cleared, the shell's selection status told.
    void DeselectAll();
    // The selected objects that do not support the operation bit taken out of the selection (the
    // status told); how many.
    int DeselectUnsupported(uint32_t operation);
    // The objects of every layer but the system layer, as the layer manager bounds them.
    geBox2 GetObjectsBounds() { return GetLayers().GetObjectsBounds(); }
    // Some selected contour or group has a holding tab.
    bool SelectionHasTabs() { return GetSelectionList().HasTabs(); }
};
