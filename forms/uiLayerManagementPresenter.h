// The layer management panel without its window: a mirror of the open job's layer list (one row
// per layer that is not a system layer, in the manager's order) with the selected row, the
// toggle-all state, the move buttons and the details of the selected layer, and every operation
// of the panel on the job it is shown for. It watches that job's layer manager, so changes from
// anywhere (undo, import, other commands) show at once. The window reads this state after each
// change.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/bcdDocumentRef.h"
#include "drawing/vcCadLayerMonitor.h"

class BramlexCadDoc;
class uiLayerDeletePresenter;
class uiLayerNewPresenter;

class uiLayerManagementPresenter : public vcCadLayerMonitor {
public:
    static constexpr unsigned IdsOnlyLayer = 456;
    static constexpr int KindDelete = 458;
    static constexpr unsigned IdsColumn = 478;
    // Pictures of the rows: visible, hidden, locked and visible, locked and hidden.
    enum Image { ImageVisible = 1, ImageHidden = 2, ImageLockedVisible = 3, ImageLockedHidden = 4 };
    enum ToggleAll { NoneVisible = 0, AllVisible = 1, SomeVisible = 2 };
    // What changed since the window last looked, as bits.
    enum Part : unsigned { Items = 1, Selection = 2, ToggleAllState = 4, MoveButtons = 8, Details = 16, Rename = 32 };

    struct Row {
        vcCadLayer* layer = nullptr;
        std::wstring text;
        int image = ImageVisible;
        bool checked = true;
    };
    struct LayerDetails {
        bool enabled = false;
        std::wstring name;
        bool visible = false;
        bool locked = false;
        uint32_t colour = 0;
    };

    // Watches the job's layers (none: waits for a job, listing nothing).
    explicit uiLayerManagementPresenter(BramlexCadDoc* job);
    ~uiLayerManagementPresenter() override;
    // The panel is shown for another job: it watches that job's layers and lists them.
    void SetJob(BramlexCadDoc& job);

    // Called with the changed parts after every change, while the refill flag is set (the
    // window's own list notifications are then ignored).
    void SetChangeHandler(std::function<void(unsigned parts)> handler) { m_changed = std::move(handler); }
    // How the modal dialogs run (the window shows them; tests answer them): true for OK.
    void SetNewLayerRunner(std::function<bool(uiLayerNewPresenter&)> runner) { m_runNew = std::move(runner); }
    void SetDeleteLayerRunner(std::function<bool(uiLayerDeletePresenter&)> runner) { m_runDelete = std::move(runner); }

    // The mirror.
    const std::vector<Row>& GetRows() const { return m_rows; }
    int GetSelectedIndex() const { return m_selected; }
    vcCadLayer* GetSelectedLayer() const;
    int GetToggleAllState() const { return m_toggleAll; }
    bool CanMoveUp() const { return m_canUp; }
    bool CanMoveDown() const { return m_canDown; }
    const LayerDetails& GetDetails() const { return m_details; }
    bool IsRenameEnabled() const { return m_renameEnabled; }
    bool IsRefilling() const { return m_refilling; }

    // Rebuilds the rows from the layer manager (no rows once the panel's job has gone).
    void RefreshList();
    void UpdateDetails();
    void UpdateMoveButtons();
    void UpdateToggleAllCheck();

    // Commands.
    void OnToggleAll();
    void ToggleLayerVisibility(vcCadLayer* layer);
    // Check box 1000: the selected layer's visibility.
    void OnLayerVisible();
    void OnLayerLocked(bool locked);
    void OnLayerColour(uint32_t colour);
    void OnMoveUp();
    void OnMoveDown();
    void OnNewLayer();
    void OnDeleteLayer();
    // The name box's text: renames the selected layer when the name is new. Answers the text the
    // box shows afterwards.
    std::wstring OnRename(const std::wstring& text);
    void OnNameChanged(const std::wstring& text);
    void OnNameKillFocus(const std::wstring& text);

    // List notifications (ignored while refilling and for rows that do not exist).
    void OnItemSelected(int index);
    void OnItemCheckChanged(int index, bool checked);
    void OnListClick();
    void OnListDoubleClick(int index);

    // The layer manager's notifications.
    void OnLayerChanged(vcCadLayer* layer);
    void OnActiveLayerChanged(vcCadLayer* layer);
    void OnLayersChanged();
    void LayerChanged(vcCadLayer* layer) override { OnLayerChanged(layer); }
    void ActiveLayerChanged(vcCadLayer* layer) override { OnActiveLayerChanged(layer); }
    void LayersReordered() override { OnLayersChanged(); }

private:
    // The panel's job while it is the open job and the panel watches its layers; else null.
    BramlexCadDoc* Document() const;
    int IndexOf(const vcCadLayer* layer) const;
    void UpdateLayerItem(int index, vcCadLayer* layer, bool insert);
    // The active layer one place up or down, with its undo step.
    void MoveActiveLayer(bool up);
    void SelectItem(int index);
    bool NameInUse(const std::wstring& name) const;
    void Publish(unsigned parts);
    void MarkModified(bool redraw);

    bcdDocumentRef m_job;
    std::vector<Row> m_rows;
    int m_selected = -1;
    int m_toggleAll = NoneVisible;
    bool m_canUp = false;
    bool m_canDown = false;
    LayerDetails m_details;
    bool m_renameEnabled = false;
    bool m_refilling = false;
    std::function<void(unsigned)> m_changed;
    std::function<bool(uiLayerNewPresenter&)> m_runNew;
    std::function<bool(uiLayerDeletePresenter&)> m_runDelete;
};
