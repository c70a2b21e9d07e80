/*
 * Connects the component model to the drawing: it reads the selected vectors as contours, and
 * swaps a component's picture for a marker while the component is open. Opening puts the marker in
 * the picture's place and hands back the marker's and layer's ids; closing can pass these to the
 * delete and placing methods. The document's layers and selection list are the shared state, so an
 * object leaves both before it is destroyed.
 */
#include <memory>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "document/bcdModelManagerHost.h"
#include "drawing/vcActiveComponentPreview.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentObjects.h"
#include "geometry/vdContourGroup.h"

namespace {
// Takes a marker off its layer and out of the selection, and destroys it.
void DestroyMarker(BramlexCadDoc& document, vcCadLayer& layer, vcCadObject* marker)
{
    // The selection goes first, while the object still exists; otherwise the list would keep a
    // pointer to freed memory.
    if (marker->TestState(vcStateSelected))
        document.GetSelectionList().Remove(marker, true);
    layer.RemoveObject(marker);
    delete marker;
}
}  // namespace

double bcdModelManagerHost::GetDefaultTolerance() const { return m_document.GetDefaultTolerance(); }

std::unique_ptr<vdContourGroup> bcdModelManagerHost::GetSelectionContours(double tolerance)
{
    // The vectors only: the component's own picture (selected beside them) gives no contour.
    auto group = std::make_unique<vdContourGroup>(true);
    for (vcCadLayer* layer : m_document.GetLayers().GetLayers()) {
        // Selected objects on hidden or locked layers give no contours.
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        for (vcCadObject* object : layer->GetObjects())
            if (object->TestState(vcStateSelected) && !IsComponentObject(object) && !IsActiveComponentPreview(object))
                object->AppendContours(*group, tolerance, nullptr);
    }
    // Callers get null, not an empty group, when nothing usable is selected.
    if (group->IsEmpty())
        return nullptr;
    return group;
}

bool bcdModelManagerHost::AddActiveComponentPreview(const GUID& sourcePreview, GUID& marker, GUID& layerId)
{
    vcCadLayerManager& layers = m_document.GetLayers();
    vcCadObject* old = utIsNilUuid(sourcePreview) ? nullptr : layers.FindObjectByGuid(sourcePreview);
    vcCadLayer* layer = old ? layers.FindLayerByGuid(old->GetLayerId()) : nullptr;
    // The source counts only if its layer really holds it; otherwise the marker goes to the active
    // layer, as with a nil id.
    if (!layer || !layer->FindObject(sourcePreview))
        old = nullptr;
    if (!old)
        layer = layers.GetActiveLayer();
    // Leaves before anything is allocated, with marker and layerId unwritten.
    if (!layer)
        return false;
    auto* preview = new vcActiveComponentPreview;
    // In the source's place, so that closing the component puts its preview back where it was.
    if (old)
        layer->InsertObjectAfter(preview, sourcePreview, false);
    else
        layer->AddObject(preview, false);
    // Deleted only now, because the insertion above needs the source as its anchor.
    if (old)
        DeleteComponentObject(sourcePreview);
    marker = preview->GetGuid();
    layerId = layer->GetGuid();
    layer->NotifyChanged();
    return true;
}

// The count is kept by the marker class, not taken from this document's layers.
int bcdModelManagerHost::CountActiveComponentPreviews() const { return vcActiveComponentPreview::GetLiveCount(); }

bool bcdModelManagerHost::DeleteActiveComponentPreview(const GUID& marker)
{
    // An object with this id that is no marker is left alone.
    for (vcCadLayer* layer : m_document.GetLayers().GetLayers())
        if (vcCadObject* object = layer->FindObject(marker); object && IsActiveComponentPreview(object)) {
            DestroyMarker(m_document, *layer, object);
            layer->NotifyChanged();
            return true;
        }
    return false;
}

int bcdModelManagerHost::DeleteActiveComponentPreviews()
{
    int count = 0;
    for (vcCadLayer* layer : m_document.GetLayers().GetLayers()) {
        // Gathered first, so that the layer's list is not changed while it is walked.
        std::vector<vcCadObject*> markers;
        for (vcCadObject* object : layer->GetObjects())
            if (IsActiveComponentPreview(object))
                markers.push_back(object);
        for (vcCadObject* object : markers)
            DestroyMarker(m_document, *layer, object);
        if (!markers.empty())
            layer->NotifyChanged();
        count += static_cast<int>(markers.size());
    }
    return count;
}

bool bcdModelManagerHost::PlaceComponentPreview(cmObjectNode* node, const GUID& previewId, const GUID& layerId,
                                                const GUID& after)
{
    vcCadLayerManager& layers = m_document.GetLayers();
    vcCadLayer* layer = LayerOrActive(layerId);
    if (!node || !layer)
        return false;
    auto preview = std::make_unique<vcCadModelPreview>(node);
    if (!preview->GetImage()) {
        preview->ClearComponentId();
        return false;
    }
    // An id already in use is not taken again; the preview then keeps its own.
    if (!utIsNilUuid(previewId) && !layers.FindObjectByGuid(previewId))
        preview->SetGuid(previewId);
    if (!layer->IsVisible())
        layer->SetVisible(true);
    // Must follow SetGuid, or the node would record an id the preview no longer has.
    node->SetPreviewObjectId(preview->GetGuid());
    vcCadModelPreview* placed = preview.release();
    if (utIsNilUuid(after) || !layer->InsertObjectAfter(placed, after, false)) {
        // InsertObjectAfter appended it already when it did not find after.
        if (utIsNilUuid(after))
            layer->AddObject(placed, false);
    }
    layer->NotifyChanged();
    return true;
}
