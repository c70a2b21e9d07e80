/*
 * Add records a control's rectangle and its gaps to the right and bottom edges; Apply starts from
 * that record and not from the current place, so repeated resizes add up no error.
 */
#include "util/controls/uiAnchoredLayout.h"

bool uiAnchoredLayout::Add(wxWindow* owner, int id, unsigned anchors)
{
    wxWindow* control = owner->FindWindow(id);
    if (!control)
        return false;
    const wxSize client = owner->GetClientSize();
    const wxRect rect = control->GetRect();
    m_entries.push_back({id, anchors, rect, client.x - rect.GetRight() - 1, client.y - rect.GetBottom() - 1});
    return true;
}

void uiAnchoredLayout::Apply(wxWindow* owner) const
{
    const wxSize client = owner->GetClientSize();
    for (const Entry& e : m_entries) {
        wxWindow* control = owner->FindWindow(e.id);
        if (!control)
            continue;
        wxRect r = e.rect;
        // Recorded at x 200 and 90 wide in a client 300 wide, the right gap is 10; at 400 the
        // width becomes 190 with both anchors, or x becomes 300 with Right alone.
        if ((e.anchors & Left) && (e.anchors & Right))
            r.width = std::max(0, client.x - e.right - r.x);
        else if (e.anchors & Right)
            r.x = client.x - e.right - r.width;
        if ((e.anchors & Top) && (e.anchors & Bottom))
            r.height = std::max(0, client.y - e.bottom - r.y);
        else if (e.anchors & Bottom)
            r.y = client.y - e.bottom - r.height;
        if (r != control->GetRect())
            control->SetSize(r);
    }
}
