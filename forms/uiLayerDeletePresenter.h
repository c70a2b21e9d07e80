// The delete-layer dialog without its window: where the objects of a layer about to be deleted
// go. The targets are the other layers that are not system layers, in the manager's order; the
// one proposed first is the layer listed just before the one to delete.
#pragma once
#include <vector>

class vcCadLayer;
class vcCadLayerManager;

class uiLayerDeletePresenter {
public:
    static constexpr int TemplateId = 421;

    uiLayerDeletePresenter(vcCadLayer* layer, vcCadLayerManager* layers);

    // Without a layer manager or a layer the dialog does not open.
    bool CanOpen() const { return m_layer && m_layers; }
    vcCadLayer* GetLayer() const { return m_layer; }
    const std::vector<vcCadLayer*>& GetTargets() const { return m_targets; }
    // The target index selected when the dialog opens (-1: there is none).
    int GetProposedTarget() const { return m_proposed; }

    // The dialog's controls: move the objects (else delete them) and the selected target index.
    bool moveObjects = true;
    int selectedTarget = -1;

    // False (the dialog stays open) when moving is chosen without a target.
    bool OnOK();
    // After OK: the target layer, or null when the objects are to be deleted.
    vcCadLayer* GetResult() const { return m_result; }

private:
    vcCadLayer* m_layer;
    vcCadLayerManager* m_layers;
    std::vector<vcCadLayer*> m_targets;
    int m_proposed = -1;
    vcCadLayer* m_result = nullptr;
};
