// Putting components under envelopes: choosing the one component a distortion bends, and making
// the distorted node with its envelope object on the drawing.
#include <memory>

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmGroupNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelManagerNotice.h"
#include "components/rlfDrawableRelief.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

namespace {
constexpr unsigned kAskStyle = MB_OKCANCEL | MB_USERICON;
}  // namespace

GUID BramlexModelManager::PrepareComponentsForDistortion(const std::vector<GUID>& components, bool showErrors)
{
    const GUID none{};
    if (components.empty() || !m_roles.selection)
        return none;
    for (const GUID& id : components) {
        cmObjectNode* node = FindNode(id);
        if (!node)
            return none;
        if (!node->IsVisible()) {
            if (showErrors)
                utMessageBoxId(IdsHiddenComponent, kNoticeStyle);
            return none;
        }
    }
    if (components.size() == 1) {
        cmInstanceNode* instance = PrepareForActivation(components.front(), true);
        return instance ? instance->GetGuid() : none;
    }
    // Several: grouped (one step with their previews), then the group baked into one. The user is
    // asked before anything changes, so a refusal leaves the components as they were.
    if (utMessageBoxId(IdsBakeBeforeEditing, kAskStyle) != IDOK)
        return none;
    m_roles.selection->BeginUndoBatch(KindGroupComponents);
    std::vector<GUID> order, previews;
    GetChildIds(order, GUID{});
    for (const GUID& id : components) {
        SetNodeSelected(id, false);
        previews.push_back(FindNode(id)->GetPreviewObjectId());
    }
    m_roles.selection->ClearSelection();
    GUID result = none;
    if (cmGroupNode* group = CreateGroup(components, nullptr, true, IdsMergedSuffix)) {
        UpdateCompositeModel(true, true);
        CreateComponentPreview(group, GUID{});
        m_roles.selection->PushComponentGroup(KindGroupComponents, group->GetPreviewObjectId(), group->GetGuid(), previews, order);
        // The user agreed to the baking above: asking again once grouped could leave a group behind.
        if (auto* instance = dynamic_cast<cmInstanceNode*>(BakeComponent(group->GetGuid(), false, true, true));
            instance && !dynamic_cast<cmDistortedInstanceNode*>(instance))
            result = instance->GetGuid();
    }
    m_roles.selection->EndUndoBatch(KindGroupComponents);
    return result;
}

bool BramlexModelManager::DistortComponent(const GUID& component, const GUID& layerId, const GUID& nodeId,
                                           const GUID& objectId, bool withUndo, bool select, const vdContour* curve,
                                           const vdContour* cornerHint, bool deleteSource)
{
    if (!(m_roles.previews && m_roles.selection))
        return false;
    rlfDrawableRelief* working = GetWorkingRelief();
    if (!working)
        return false;
    cmModelUpdateHold hold(this, true, true);
    cmObjectNode* node = FindNode(component);
    if (!node)
        return false;
    // A group is baked into one component when the user agrees; a distorted one without asking.
    if (node->AsGroup()) {
        if (utMessageBoxId(IdsBakeBeforeEditing, kAskStyle) != IDOK)
            return false;
        node = BakeComponent(component, false, withUndo, true);
    } else if (dynamic_cast<cmDistortedInstanceNode*>(node)) {
        node = BakeComponent(component, false, withUndo, true);
    }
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
    if (!m_roles.previews->PlaceComponentEnvelope(distorted, objectId, curve, cornerHint, layerId, select, objectMade)) {
        if (cmObjectNode* taken = RemoveNode(madeId)) {
            ReleaseMasterUse(distorted->GetMasterId(), false);
            taken->SetParent(nullptr);
            delete taken;
        }
        UpdateBounds();
        return false;
    }
    if (withUndo)
        m_roles.selection->RecordComponentDistortion(madeId, objectMade, sourceId);
    if (deleteSource) {
        DeleteComponents({sourceId}, withUndo);
        UpdateBounds();
    }
    if (!distorted->IsSelected())
        SetNodeSelected(madeId, true);
    m_roles.selection->SetModified();
    return true;
}
