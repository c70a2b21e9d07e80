/*
 * Works out where a doomed layer's objects could go, proposes one target, and turns the user's
 * choice into a layer or null.
 */
#include "forms/uiLayerDeletePresenter.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"

uiLayerDeletePresenter::uiLayerDeletePresenter(vcCadLayer* layer, vcCadLayerManager* layers)
    : m_layer(layer), m_layers(layers)
{
    if (!CanOpen())
        return;
    // With layers A, B, C and C to be deleted, two targets are stored when C is met, so before is
    // 1 and B is proposed. Deleting A gives -1, which falls back to target 0, B.
    int before = -1;
    for (vcCadLayer* other : m_layers->GetLayers()) {
        if (other == m_layer) {
            before = static_cast<int>(m_targets.size()) - 1;
            continue;
        }
        if (!other->IsSystemLayer())
            m_targets.push_back(other);
    }
    if (!m_targets.empty())
        m_proposed = before >= 0 ? before : 0;
    selectedTarget = m_proposed;
}

bool uiLayerDeletePresenter::OnOK()
{
    if (!CanOpen())
        return false;
    // Null also means that the objects are deleted, so callers look at GetResult only after OnOK
    // returned true.
    m_result = nullptr;
    if (moveObjects) {
        if (selectedTarget < 0 || selectedTarget >= static_cast<int>(m_targets.size()))
            return false;
        m_result = m_targets[static_cast<size_t>(selectedTarget)];
    }
    return true;
}
