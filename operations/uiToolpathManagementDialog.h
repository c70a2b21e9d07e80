// The floating toolpath management window (layout 423): the toolpath list with its visibility
// check boxes, a check box that shows or hides all toolpaths, the move buttons, and the name and
// notes of the current toolpath with Apply. There is at most one; it is made on first use and
// hidden, not destroyed, when closed. It follows the toolpath manager as one of its monitors.
#pragma once
#include <wx/dialog.h>

#include "util/controls/uiAnchoredLayout.h"
#include "operations/uiToolpathListBinder.h"
#include "toolpath/mcToolpathMonitor.h"
#include "util/controls/utTaskPanelDlg.h"

class uiToolpathManagementDialog : public wxDialog, public mcToolpathMonitor {
public:
    static constexpr int TemplateId = 423;
    static constexpr int MinWidth = 180, MinHeight = 380;
    enum : int {
        IdList = 1422,
        IdAllVisible = 1423,
        IdUp = 1024,
        IdDown = 1025,
        IdName = 1426,
        IdNameLabel = 1425,
        IdNotes = 1893,
        IdNotesLabel = 1427,
        IdApply = 1417,
        IdHeading = 1067,
        IdLabel1424 = 1424,
        IdLabel1420 = 1420,
        IdClose = 2
    };

    // Replaces (deletes) an earlier window as the one window.
    uiToolpathManagementDialog(wxWindow* parent, mcToolpathManager& manager);
    ~uiToolpathManagementDialog() override;
    // False when the layout could not be loaded.
    bool IsReady() const { return m_ready; }

    void OnToolpathChanged(mcToolpath* toolpath) override;
    void OnCurrentToolpathChanged(mcToolpath* toolpath) override;
    void OnToolpathsChanged() override;

    // Check box 1423: all visible, none, or some.
    void UpdateAllVisibleBox();
    void UpdateMoveButtons();
    // Name, notes and Apply for the current toolpath.
    void UpdateDetails();
    void ToggleAllVisible();
    void RenameToolpath();

    uiToolpathListModel& GetModel() { return m_model; }
    utTaskPanelDlg* GetBody() const { return m_body; }
    CToolListCtrlEx* GetList() const { return m_binder ? m_binder->GetList() : nullptr; }
    wxWindow* Control(int id) const;

private:
    void OnNameTyped();
    void OnNotesTyped();
    void Conceal();

    uiToolpathListModel m_model;
    utTaskPanelDlg* m_body = nullptr;
    std::unique_ptr<uiToolpathListBinder> m_binder;
    uiAnchoredLayout m_layout;
    bool m_ready = false;
};

// The one window, or null before its first use.
uiToolpathManagementDialog* uiGetToolpathManagementDialog();
// Makes the window on first use (over the program's main window, on the global toolpath
// manager); with a rectangle, places it there without raising it; then shows or hides it.
void ShowToolpathManagementPanel(bool show, const wxRect* rect);
