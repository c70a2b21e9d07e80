// The part the toolpath list panel and the toolpath management window share: their toolpath list
// control made in place of the layout's placeholder, with the tool icons and the one column, kept
// filled from the list model, and the list's notifications (selection, check boxes, double click,
// the show/hide menu) handed to the model.
#pragma once
#include <wx/imaglist.h>

#include <functional>
#include <memory>

#include "operations/CToolListCtrlEx.h"
#include "operations/uiToolpathListModel.h"
#include "util/controls/uiButtonIcon.h"

class CListCtrlExEvent;

class uiToolpathListBinder {
public:
    // Makes the list with id listId where the window placeholderId lies in owner (the placeholder
    // goes); answers false when the layout has no placeholder.
    uiToolpathListBinder(uiToolpathListModel& model, wxWindow* owner, int listId);
    ~uiToolpathListBinder();
    bool Create(int placeholderId);

    CToolListCtrlEx* GetList() const { return m_list; }
    uiToolpathListModel& GetModel() const { return m_model; }

    // Rewrites all rows, then selects the current one.
    void Fill();
    // Rewrites the row of the toolpath at index.
    void UpdateRow(int index);
    // Selects and shows the row unless the model is busy or index is negative.
    void SelectRow(int index);
    // The column as wide as the list's client area.
    void FitColumn();

    // Called after a list notification changed something (selection, visibility).
    void SetAfterChange(std::function<void()> after) { m_after = std::move(after); }

    // Whether the left mouse button is down now (tests replace it); answers the one it replaces.
    using ButtonSource = std::function<bool()>;
    static ButtonSource SetLeftButtonSource(ButtonSource source);
    // How the show/hide menu is shown at a point of the list's rows (tests replace it): the
    // chosen command or 0.
    using MenuRunner = std::function<int(wxWindow* rows, const wxPoint& at)>;
    static MenuRunner SetMenuRunner(MenuRunner runner);

private:
    void OnNotify(CListCtrlExEvent& event);
    static int RunMenu(wxWindow* rows, const wxPoint& at);

    uiToolpathListModel& m_model;
    wxWindow* m_owner;
    int m_listId;
    CToolListCtrlEx* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    std::function<void()> m_after;
};

