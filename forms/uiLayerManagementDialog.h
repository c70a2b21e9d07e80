// The floating layer management panel (layout 422): the layer list with visibility check boxes and
// pictures, show or hide all, the move buttons, and the name, visibility, lock and colour of the
// selected layer with rename, new and delete. There is at most one; Escape and Close hide it. Its
// logic and its watch over the layer manager live in the presenter; the window only shows the
// presenter's state and hands it the user's actions.
#pragma once
#include <wx/dialog.h>

#include <memory>

#include "forms/uiLayerManagementPresenter.h"
#include "util/controls/uiAnchoredLayout.h"

class utTaskPanelDlg;
class wxImageList;
class wxListCtrl;

class uiLayerManagementDialog : public wxDialog {
public:
    static constexpr int TemplateId = 422;
    static constexpr int MinWidth = 180, MinHeight = 380;
    enum : int {
        IdList = 1190,
        IdToggleAll = 1001,
        IdUp = 1024,
        IdDown = 1025,
        IdNameLabel = 1407,
        IdName = 1408,
        IdRename = 1417,
        IdVisible = 1000,
        IdLocked = 1404,
        IdColour = 1402,
        IdNew = 1406,
        IdDelete = 1405,
        IdHeading = 1415,
        IdMoveLabel = 1416,
        IdAddRemoveLabel = 1419,
        IdSelectedLabel = 1420,
        IdColourLabel = 1421,
        IdClose = 2
    };

    // Replaces (deletes) an earlier panel as the one panel; shows the job's layers.
    uiLayerManagementDialog(wxWindow* parent, BramlexCadDoc& job);
    ~uiLayerManagementDialog() override;
    // False when the layout could not be loaded.
    bool IsReady() const { return m_ready; }

    uiLayerManagementPresenter& GetPresenter() { return m_presenter; }
    wxListCtrl* GetList() const { return m_list; }
    utTaskPanelDlg* GetBody() const { return m_body; }
    wxWindow* Control(int id) const;
    // Hides the panel (Escape, Close).
    void OnCancel() { Hide(); }

private:
    // Brings the controls in line with the presenter's state for the changed parts.
    void Sync(unsigned parts);
    void SyncItems();
    void SyncSelection();
    void SyncDetails();
    void LayoutControls();

    uiLayerManagementPresenter m_presenter;
    utTaskPanelDlg* m_body = nullptr;
    wxListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    uiAnchoredLayout m_layout;
    bool m_ready = false;
};

// The one panel, or null.
uiLayerManagementDialog* uiGetLayerManagementDialog();
