/*
 * Stacks two windows with a draggable bar between them and draws a one-pixel border round both.
 * Attach installs the rows, and until it succeeds the calls that show or hide a row do nothing.
 * Those calls switch between the split view and a single row, sharing m_upperHeight so that the
 * list returns at its remembered height. SizeWindows keeps the rows off the border that OnPaint
 * draws.
 */
#include "app/uiBramlexSplitterWnd.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "app/uiBramlexInfoTaskPanelPaintManager.h"

uiBramlexSplitterWnd::uiBramlexSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH)
{
    // The bar keeps its distance from both edges; the toolbox row takes what the pane gains.
    SetMinimumPaneSize(EdgeDistance);
    SetSashGravity(0.0);
    // OnPaint does not skip the event, so it replaces the splitter's own painting and has to draw
    // the sash itself.
    Bind(wxEVT_PAINT, &uiBramlexSplitterWnd::OnPaint, this);
}

wxColour uiBramlexSplitterWnd::GetBorderTopLeft()
{
    // The toolboxes' theme, so that the border runs on from their background.
    static uiBramlexInfoTaskPanelPaintManager theme(1, true, 1, false);
    return theme.GetClientColour();
}

void uiBramlexSplitterWnd::SizeWindows()
{
    wxSplitterWindow::SizeWindows();
    const wxSize client = GetClientSize();
    for (wxWindow* window : {GetWindow1(), GetWindow2()}) {
        if (!window)
            continue;
        const wxRect r = window->GetRect();
        const int left = std::max(r.GetLeft(), BorderWidth), top = std::max(r.GetTop(), BorderWidth);
        // GetRight is the last pixel inside, hence the + 1: in a client 300 wide, a row over 0 to
        // 299 gets left 1, right 299 and width 298.
        const int right = std::min(r.GetRight() + 1, client.x - BorderWidth);
        const int bottom = std::min(r.GetBottom() + 1, client.y - BorderWidth);
        if (right > left && bottom > top)
            window->SetSize(left, top, right - left, bottom - top);
    }
}

void uiBramlexSplitterWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawSash(dc);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // A raised rectangle of one pixel round the rows.
    dc.SetPen(wxPen(GetBorderTopLeft()));
    dc.DrawLine(0, 0, size.x - 1, 0);
    dc.DrawLine(0, 0, 0, size.y - 1);
    // DrawLine leaves out its end point, so the first pair stops short of the top-right and
    // bottom-left corners and this pair fills them.
    dc.SetPen(wxPen(BorderBottomRight));
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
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
    // Unsplit can leave the toolbox alone in the pane only if both rows are there, so a list shown
    // by itself is split again first.
    ShowLowerRow();
    // Read before Unsplit, which discards the sash position.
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
    // When the toolbox is the only window it is already visible, and splitting would bring back
    // the hidden list.
    if (!m_upper || !m_lower || IsSplit() || GetWindow1() == m_lower)
        return;
    // Only the list is shown: bring the toolbox back under it.
    m_lower->Show();
    SplitHorizontally(m_upper, m_lower, m_upperHeight);
}
