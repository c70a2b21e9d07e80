// The permanent toolpath list at the top of the toolpath pane (layout 200): the job's toolpaths
// in their order, each with its tool's icon, a visibility check box and a swatch of its own
// colour. A click makes a toolpath current, the check box shows or hides it, a double click
// reopens it in its form, the right button offers the show/hide menu, and the buttons move the
// current toolpath up or down. Below the list, a check box shows or hides the 2D toolpath
// previews. It follows the toolpath manager as one of its monitors.
#pragma once
#include <memory>

#include "util/controls/uiAnchoredLayout.h"
#include "operations/uiToolpathListBinder.h"
#include "toolpath/mcToolpathMonitor.h"
#include "util/controls/utTaskPanelDlg.h"

class CToolpathListDialog : public utTaskPanelDlg, public mcToolpathMonitor {
public:
    static constexpr int TemplateId = 200;
    enum : int {
        IdHeading = 1965,
        IdList = 1190,
        IdUp = 1024,
        IdDown = 1025,
        IdManagement = 1427,
        IdPreviews = 1000,
        IdCutWidth = 1566
    };
    static constexpr int IconUp = 218, IconDown = 217, IconManagement = 425;
    static constexpr unsigned TipUp = 481, TipDown = 482, TipManagement = 483;

    explicit CToolpathListDialog(mcToolpathManager& manager);
    ~CToolpathListDialog() override;

    bool OnInitDialog() override;

    void OnToolpathChanged(mcToolpath* toolpath) override;
    void OnCurrentToolpathChanged(mcToolpath* toolpath) override;
    void OnToolpathsChanged() override;

    // The move buttons by the model's rule.
    bool UpdateControls() override;
    // The previews check box from the open job's system layer (indeterminate without one).
    void UpdateCheckBoxes();

    uiToolpathListModel& GetModel() { return m_model; }
    CToolListCtrlEx* GetList() const { return m_binder.GetList(); }

private:
    void OnCommand(int id);
    void OnPreviewsClicked();
    void OnCutWidthClicked();

    uiToolpathListModel m_model;
    uiToolpathListBinder m_binder;
    uiAnchoredLayout m_layout;
    bool m_ready = false;
};
