/*
 * Keeps the added pages in a vector in tab order, so a tab index from a notebook event also
 * indexes the vector. Leaving a tab stores its controls in its values; entering one loads the
 * values and refreshes its controls. The bulk calls pass the same work to each page in turn.
 */
#include "operations/uiProfileAdvancedTabs.h"

#include <wx/settings.h>

#include "util/controls/utTaskPanelDlg.h"

wxIMPLEMENT_DYNAMIC_CLASS(uiProfileAdvancedTabs, wxNotebook);

uiProfileAdvancedTabs::uiProfileAdvancedTabs() : m_back(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
{
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &uiProfileAdvancedTabs::OnChanging, this);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &uiProfileAdvancedTabs::OnChanged, this);
}

uiProfileAdvancedTabs::~uiProfileAdvancedTabs() = default;

void uiProfileAdvancedTabs::AddOptionPage(utTaskPanelDlg* page, const wxString& caption)
{
    if (!page)
        return;
    m_pages.push_back(page);
    wxNotebook::AddPage(page, caption);
}

bool uiProfileAdvancedTabs::ExchangeAll(bool saving)
{
    for (utTaskPanelDlg* page : m_pages)
        saving ? page->TransferDataFromWindow() : page->TransferDataToWindow();
    return true;
}

bool uiProfileAdvancedTabs::UpdateAll()
{
    bool ok = true;
    // The loop goes on after a page answers false, so the later pages are still updated.
    for (utTaskPanelDlg* page : m_pages)
        if (!page->UpdateControls())
            ok = false;
    return ok;
}

void uiProfileAdvancedTabs::SetTaskPanelGroupAll(utTaskPanelGroup* group)
{
    for (utTaskPanelDlg* page : m_pages)
        page->SetTaskPanelGroup(group);
}

void uiProfileAdvancedTabs::SetBackColour(const wxColour& colour)
{
    m_back = colour;
    SetBackgroundColour(colour);
}

void uiProfileAdvancedTabs::OnChanging(wxBookCtrlEvent& event)
{
    const int old = event.GetOldSelection();
    // The old selection is -1 when no tab was selected before; cast to size_t it would become a
    // huge index.
    if (old >= 0 && old < GetOptionPageCount())
        m_pages[static_cast<size_t>(old)]->TransferDataFromWindow();
    // Skip lets the event travel on to further handlers; the change is not vetoed here.
    event.Skip();
}

void uiProfileAdvancedTabs::OnChanged(wxBookCtrlEvent& event)
{
    const int i = event.GetSelection();
    if (i >= 0 && i < GetOptionPageCount()) {
        utTaskPanelDlg* page = m_pages[static_cast<size_t>(i)];
        page->TransferDataToWindow();
        page->UpdateControls();
    }
    event.Skip();
}
