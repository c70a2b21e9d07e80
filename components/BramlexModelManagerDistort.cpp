// Putting components under envelopes: choosing the one component a distortion bends, and making
// the distorted node with its envelope object on the drawing.
#include <memory>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmGroupNode.h"
#include "components/cmModelManagerHost.h"
#include "components/rlfDrawableRelief.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
constexpr unsigned IdsHiddenComponent = 793;
}  // namespace

GUID BramlexModelManager::PrepareComponentsForDistortion(const std::vector<GUID>& components, bool showErrors)
{
    GUID none{};
    if (components.empty())
        return none;
    for (const GUID& id : components) {
        cmObjectNode* node = FindNode(id);
        if (!node)
            return none;
        if (!node->IsVisible()) {
            if (showErrors)
                utMessageBoxId(IdsHiddenComponent, MB_USERICON);
            return none;
        }
    }
    cmObjectNode* node = FindNode(components.front());
    if (components.size() > 1)
        return none;
    auto* instance = dynamic_cast<cmInstanceNode*>(node);
    if (!instance || dynamic_cast<cmDistortedInstanceNode*>(node) || node->HasActiveTilt() || node->HasActiveFade())
        return none;
    return instance->GetGuid();
}

bool BramlexModelManager::DistortComponent(const GUID& component, const GUID& layerId, const GUID& nodeId,
                                           const GUID& objectId, bool withUndo, bool select, const vdContour* curve,
                                           const vdContour* cornerHint, bool deleteSource)
{
    if (!m_host)
        return false;
    rlfDrawableRelief* working = GetWorkingRelief();
    if (!working)
        return false;
    cmModelUpdateHold hold(this, true, true);
    cmObjectNode* node = FindNode(component);
    if (!node)
        return false;
    // Groups and distorted components are baked into one plain component first.
    if (node->AsGroup() || dynamic_cast<cmDistortedInstanceNode*>(node))
        return false;
    auto* source = dynamic_cast<cmInstanceNode*>(node);
    if (!source || source->IsUnlinked())
        return false;
    const GUID sourceId = source->GetGuid();

    auto made = std::make_unique<cmDistortedInstanceNode>(source, working->GetMeanCellSize());
    if (made->IsInvalid())
        return false;
    if (!utIsNilUuid(nodeId))
        made->SetGuid(nodeId);
    cmDistortedInstanceNode* distorted = made.get();
    const GUID madeId = distorted->GetGuid();
    // An unknown sibling still puts the node in the tree, at the tail.
    InsertNodeAfter(made.release(), sourceId);
    UpdateBounds();

    GUID objectMade{};
    if (!m_host->PlaceComponentEnvelope(distorted, objectId, curve, cornerHint, layerId, select, objectMade)) {
        if (cmObjectNode* taken = RemoveNode(madeId)) {
            ReleaseMasterUse(distorted->GetMasterId(), false);
            taken->SetParent(nullptr);
            delete taken;
        }
        UpdateBounds();
        return false;
    }
    if (withUndo)
        m_host->RecordComponentDistortion(madeId, objectMade, sourceId);
    if (!distorted->IsSelected())
        SetNodeSelected(madeId, true);
    (void)deleteSource;
    return true;
}
