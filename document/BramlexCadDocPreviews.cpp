// The toolpath previews on the system layer: one per toolpath, replaced when the toolpath is
// calculated again and removed with it.
#include <memory>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/mcToolpathManager.h"

// Each preview is an object on the system layer, tied to its toolpath by id. Adding one takes over
// the contour group: an empty group or a missing system layer deletes it, otherwise the new
// preview receives it. Earlier previews with the same id go first, without a redraw, so the view
// is drawn once. Removal searches all layers, while finding looks only on a visible system layer.
// Editing turns the id into an index for the toolpath manager.
void BramlexCadDoc::AddToolpathPreview(vdContourGroup* paths, const UUID& toolpathId, int kind, double toolDiameter,
                                       bool millimetres, bool startMarkers)
{
    if (!paths)
        return;
    if (paths->IsEmpty()) {
        delete paths;
        return;
    }
    RemoveToolpathPreview(toolpathId, false);
    vcCadLayer* layer = m_layers.GetSystemLayer(true);
    if (!layer) {
        delete paths;
        return;
    }
    auto* preview = new vcCadToolpathPreview(paths, toolpathId, kind, toolDiameter, millimetres, startMarkers);
    layer->AddObject(preview, false);
    layer->NotifyChanged();
    RedrawView(true);
}

bool BramlexCadDoc::RemoveToolpathPreview(const UUID& toolpathId, bool redraw)
{
    bool removed = false;
    for (auto* layer : m_layers.GetLayers()) {
        // Gathered first, because RemoveObject changes the list that the inner loop walks.
        std::vector<vcCadToolpathPreview*> found;
        for (auto* object : layer->GetObjects())
            if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(object);
                preview && preview->GetToolpathId() == toolpathId)
                found.push_back(preview);
        for (auto* preview : found) {
            // The preview leaves the layer and the selection before it is deleted, so neither
            // keeps a dangling pointer.
            layer->RemoveObject(preview);
            if (preview->IsSelected())
                m_selection.Remove(preview, false);
            delete preview;
            removed = true;
        }
    }
    if (removed && redraw)
        RedrawView(true);
    return removed;
}

vcCadToolpathPreview* BramlexCadDoc::FindToolpathPreview(const UUID& toolpathId) const
{
    // A hidden system layer gives null even when it holds the preview.
    const vcCadLayer* layer = nullptr;
    for (auto* l : m_layers.GetLayers())
        if (l->IsSystemLayer())
            layer = l;
    if (!layer || !layer->IsVisible())
        return nullptr;
    for (auto* object : layer->GetObjects())
        if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(object); preview && preview->GetToolpathId() == toolpathId)
            return preview;
    return nullptr;
}

bool BramlexCadDoc::EditToolpathOfPreview(const UUID& toolpathId)
{
    const int index = GetToolpaths().GetToolpathIndex(toolpathId);
    if (index < 0)
        return false;
    GetShell().PrepareToolpathPane();
    GetToolpaths().EditToolpath(index);
    return true;
}
