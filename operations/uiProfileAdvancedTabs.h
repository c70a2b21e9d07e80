// The tab control of the profile form that can hold further option pages, each a task-panel form
// shown in the control's display area. The profile form forwards its data exchange, control
// updates and hosting group to it; it adds no page, so the forwarding has no effect.
#pragma once
#include <wx/notebook.h>

#include <memory>
#include <vector>

class utTaskPanelDlg;
class utTaskPanelGroup;

class uiProfileAdvancedTabs : public wxNotebook {
public:
    uiProfileAdvancedTabs();
    ~uiProfileAdvancedTabs() override;

    // Takes the page over; its window is created by the caller with this control as parent.
    void AddOptionPage(utTaskPanelDlg* page, const wxString& caption);
    int GetOptionPageCount() const { return static_cast<int>(m_pages.size()); }

    // saving: controls to values; otherwise values to controls. True.
    bool ExchangeAll(bool saving);
    // False when a page's update answers false.
    bool UpdateAll();
    void SetTaskPanelGroupAll(utTaskPanelGroup* group);
    void SetBackColour(const wxColour& colour);
    wxColour GetBackColour() const { return m_back; }

private:
    void OnChanging(wxBookCtrlEvent& event);
    void OnChanged(wxBookCtrlEvent& event);

    std::vector<utTaskPanelDlg*> m_pages;  // owned through their windows
    wxColour m_back;

    wxDECLARE_DYNAMIC_CLASS(uiProfileAdvancedTabs);
};
