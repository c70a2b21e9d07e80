#include "app/uiBramlexSplitterWnd.h"

uiBramlexSplitterWnd::uiBramlexSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH)
{
    // The bar keeps its distance from both edges; the toolbox row takes what the pane gains.
    SetMinimumPaneSize(EdgeDistance);
    SetSashGravity(0.0);
}

bool uiBramlexSplitterWnd::Attach(wxWindow* list, BramlexAppToolbox* toolbox, const wxString& title)
{
    if (!list || !toolbox)
        return false;
    SetLabel(title);
    SetName(title);
    m_upper = list;
    m_lower = toolbox;
    if (list->GetParent() != this)
        list->Reparent(this);
    if (toolbox->GetParent() != this)
        toolbox->Reparent(this);
    list->Show();
    toolbox->Show();
    SplitHorizontally(list, toolbox, EdgeDistance);
    toolbox->SetRowHost(this);
    return true;
}

void uiBramlexSplitterWnd::HideUpperRow()
{
    if (!m_upper || !m_lower || m_upperHidden)
        return;
    ShowLowerRow();
    if (IsSplit())
        m_upperHeight = GetSashPosition();
    Unsplit(m_upper);
    m_upperHidden = true;
}

void uiBramlexSplitterWnd::ShowUpperRow()
{
    if (!m_upper || !m_lower || !m_upperHidden)
        return;
    m_upperHidden = false;
    m_upper->Show();
    SplitHorizontally(m_upper, m_lower, m_upperHeight);
}

void uiBramlexSplitterWnd::ShowLowerRow()
{
    if (!m_upper || !m_lower || IsSplit() || GetWindow1() == m_lower)
        return;
    // Only the list is shown: bring the toolbox back under it.
    m_lower->Show();
    SplitHorizontally(m_upper, m_lower, m_upperHeight);
}
