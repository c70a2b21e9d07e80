#include "document/bcdComponentSelection.h"

#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "drawing/vcSelectionList.h"
#include "util/utMessageBox.h"

namespace {
vcComponentPreview* ComponentOf(vcCadObject* object)
{
    return IsComponentObject(object) ? dynamic_cast<vcComponentPreview*>(object) : nullptr;
}
}  // namespace

std::vector<GUID> bcdComponentSelection::GetIds(const vcSelectionList& selection)
{
    std::vector<GUID> ids;
    for (vcCadObject* object : selection)
        if (vcComponentPreview* preview = ComponentOf(object); preview && preview->HasComponent())
            ids.push_back(preview->GetComponentId());
    return ids;
}

void bcdComponentSelection::DeselectAllButComponents()
{
    for (vcCadObject* object : m_selection.ToVector())
        if (!IsComponentObject(object))
            m_selection.Remove(object, false);
}

bool bcdComponentSelection::Group(bool& handled)
{
    handled = false;
    const int n = m_selection.GetCount();
    int components = 0;
    bool linked = true;
    for (vcCadObject* object : m_selection) {
        if (!IsComponentObject(object))
            continue;
        vcComponentPreview* preview = ComponentOf(object);
        cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
        linked = linked && node;
        if (node && node->GetParent() == &m_manager.GetRoot())
            ++components;
    }
    if (components == 1 && n == 1) {
        handled = true;
        return false;
    }
    if (components < 2 || components < n - components || n < 2 || !linked)
        return false;
    handled = true;
    const int others = n - components;
    if (others > 0 && others < components)
        utMessageBoxId(BramlexCadDoc::IdsOnlyComponentsGrouped, MB_USERICON);
    // The other objects stay as they are, out of the selection.
    DeselectAllButComponents();
    return m_manager.GroupSelectedComponents(BramlexModelManager::IdsGroupSuffix) != nullptr;
}

bool bcdComponentSelection::Ungroup(bool& handled)
{
    handled = false;
    bool any = false;
    for (vcCadObject* object : m_selection) {
        if (!IsComponentObject(object))
            continue;
        any = true;
        vcComponentPreview* preview = ComponentOf(object);
        cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
        if (!node || !node->AsGroup())
            return false;
    }
    if (!any)
        return false;
    handled = true;
    DeselectAllButComponents();
    return m_manager.UngroupSelectedComponents();
}
