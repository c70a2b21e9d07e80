/*
 * Lays out, paints and handles the mouse for one group of a task panel. The Add methods fill
 * m_items, LayoutFor then gives each item its rectangle and returns the group's height, and
 * painting and hit testing both read those rectangles. So a changed item list needs a new
 * LayoutFor before it is drawn or clicked correctly. m_hot and m_pressed are indexes into m_items,
 * with -1 for none. Colours and caption height come from the panel's theme, while pictures,
 * command state and clicks go through the panel itself.
 */
#include "app/BramlexTaskPanelGroup.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

#include "app/BramlexTaskPanel.h"

namespace {
constexpr int kItemPad = 4;      // around an icon in its cell
constexpr int kTextItemGap = 6;  // between an icon and its caption
}  // namespace

BramlexTaskPanelGroup::BramlexTaskPanelGroup(BramlexTaskPanel* panel, int id, const wxString& caption)
    : wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL),
      m_panel(panel), m_groupId(id), m_caption(caption)
{
    // wxAutoBufferedPaintDC in OnPaint needs this style, and with it the system does not erase the
    // background first, so OnPaint has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &BramlexTaskPanelGroup::OnPaint, this);
    Bind(wxEVT_MOTION, &BramlexTaskPanelGroup::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &BramlexTaskPanelGroup::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &BramlexTaskPanelGroup::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &BramlexTaskPanelGroup::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &BramlexTaskPanelGroup::OnLeftDClick, this);
}

bool BramlexTaskPanelGroup::IsFramedForm() const
{
    // The first item whose window is a utTaskPanelDlg decides; the cast yields null for items
    // without a window, so links and texts are passed over. Outside a form group the answer is
    // false even when the form asks for a frame.
    for (const Item& item : m_items)
        if (auto* form = dynamic_cast<utTaskPanelDlg*>(item.window))
            return m_formGroup && form->IsFramed();
    return false;
}

int BramlexTaskPanelGroup::GetFormWidth() const
{
    // Reads the window's current width rather than the laid-out rectangle, so it is right before
    // the first layout too. Without a control window the result is 0, which DrawCaption takes as
    // "use the full bar".
    for (const Item& item : m_items)
        if (item.kind == ItemKind::Control && item.window)
            return item.window->GetSize().x;
    return 0;
}

void BramlexTaskPanelGroup::AddLinkItem(int id, const wxString& caption, const wxString& tooltip, int picture)
{
    Item item;
    item.kind = ItemKind::Link;
    item.id = id;
    // An empty gap has neither caption nor picture.
    if (id != 0) {
        item.caption = caption;
        item.tooltip = tooltip;
        item.picture = picture;
    }
    m_items.push_back(item);
}

void BramlexTaskPanelGroup::AddTextItem(const wxString& text)
{
    Item item;
    item.kind = ItemKind::Text;
    item.caption = text;
    m_items.push_back(item);
}

void BramlexTaskPanelGroup::AddControlItem(wxWindow* window, int height)
{
    Item item;
    item.kind = ItemKind::Control;
    item.window = window;
    item.height = height;
    // The window must not be null here. Its position is relative to its parent, so it has to be a
    // child of the group before LayoutFor places it in group coordinates.
    if (window->GetParent() != this)
        window->Reparent(this);
    m_items.push_back(item);
}

void BramlexTaskPanelGroup::SetControlItemHeight(int height)
{
    // Just stores the height; the window is resized by the next LayoutFor.
    for (Item& item : m_items)
        if (item.kind == ItemKind::Control)
            item.height = height;
}

void BramlexTaskPanelGroup::RemoveControlItem()
{
    // Drops the list entry and leaves the window itself alone: it is neither destroyed nor hidden
    // here.
    std::erase_if(m_items, [](const Item& item) { return item.kind == ItemKind::Control; });
}

void BramlexTaskPanelGroup::RemoveAllItems()
{
    m_items.clear();
    // Both are indexes into the list just emptied, so they must not outlive it.
    m_hot = m_pressed = -1;
}

int BramlexTaskPanelGroup::CellSize() const
{
    // A square cell from the icon's longer side: 16 by 16 icons give 16 + 2 * 4 = 24.
    return std::max(m_iconSize.x, m_iconSize.y) + 2 * kItemPad;
}

const BramlexTaskPanelGroup::Item* BramlexTaskPanelGroup::HitItem(const wxPoint& point) const
{
    // Gaps, texts and the control are not hit. A link added since the last layout still has an
    // empty rectangle, so it cannot be hit either.
    for (const Item& item : m_items)
        if (item.kind == ItemKind::Link && item.id != 0 && item.id != -1 && item.rect.Contains(point))
            return &item;
    return nullptr;
}

int BramlexTaskPanelGroup::LayoutFor(int width)
{
    // y is the top of the next free row, starting under the caption bar. A collapsed group is just
    // its bar.
    int y = m_panel->GetTheme().CaptionHeight(*this);
    if (!m_expanded)
        return y;
    const int cell = CellSize();
    const int lineHeight = std::max(cell, GetCharHeight() + 2 * kItemPad);
    int x = 0;
    // While an icon row is open, its height is not yet in y. Whatever ends the row, be it a
    // control, a full-width item or the end of the list, must add it first.
    bool rowOpen = false;
    for (Item& item : m_items) {
        if (item.kind == ItemKind::Control) {
            if (rowOpen)
                y += cell;
            rowOpen = false;
            x = 0;
            int left = 0;
            if (item.window) {
                const int w = item.window->GetSize().x;
                // A form narrower than the group is centred: width 300 and form 200 give left 50.
                // A wider one starts at 0 instead of a negative position.
                left = m_formGroup ? std::max(0, (width - w) / 2) : 0;
                item.rect = wxRect(left, y, w, item.height);
                // Keeps the window's own width and gives it the item's height, which moves and
                // resizes the real window during layout.
                item.window->SetSize(item.rect);
            }
            y += item.height;
        } else if (item.kind == ItemKind::Link && m_iconsOnly) {
            // Wraps when the next cell would not fit: at width 100 with 24-pixel cells, four icons
            // end at 96 and the fifth starts a new row. The x > 0 test keeps a cell wider than the
            // group from leaving an empty row before it.
            if (x + cell > width && x > 0) {
                y += cell;
                x = 0;
            }
            item.rect = wxRect(x, y + 2, cell, cell);
            x += cell;
            rowOpen = true;
        } else {
            if (rowOpen)
                y += cell + 2;
            rowOpen = false;
            x = 0;
            // An empty gap is a short row.
            const int h = (item.kind == ItemKind::Link && (item.id == 0 || item.id == -1)) ? lineHeight / 2 : lineHeight;
            item.rect = wxRect(0, y, width, h);
            y += h;
        }
    }
    if (rowOpen)
        y += cell + 4;
    return y + 2;
}

wxColour BramlexTaskPanelGroup::GetBackColour() const
{
    return m_panel->GetTheme().GetClientColour();
}

void BramlexTaskPanelGroup::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    BramlexTaskPanelPaintManager& theme = m_panel->GetTheme();
    const wxSize size = GetClientSize();
    // Behind the group: the panel's fill colour at this height, then the client colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(theme.GetBackgroundTop()));
    dc.DrawRectangle(wxRect(size));
    const int captionHeight = theme.CaptionHeight(*this);
    // For a framed form the client colour is left out, so the panel's colour shows around the
    // form.
    if (theme.PaintsGroupClient(*this)) {
        dc.SetBrush(wxBrush(theme.GetClientColour()));
        dc.DrawRectangle(0, captionHeight, size.x, size.y - captionHeight);
    }
    if (captionHeight > 0)
        theme.DrawCaption(dc, *this, wxRect(0, 0, size.x, captionHeight), false);
    if (!m_expanded)
        return;
    // DrawCaption leaves its bold font set in the DC, so the group's own font must be selected
    // again before the items are drawn.
    dc.SetFont(GetFont());
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.kind == ItemKind::Control)
            continue;
        // Texts follow the group's enabled state alone; links also depend on their command. A
        // disabled link gets a grey icon and caption and no highlight, though HitItem still finds
        // it.
        const bool enabled = IsEnabled() && (item.kind != ItemKind::Link || m_panel->IsCommandShownEnabled(item.id));
        const bool hot = static_cast<int>(i) == m_hot && enabled;
        if (hot) {
            dc.SetBrush(wxBrush(theme.GetHotColour()));
            dc.SetPen(wxPen(theme.GetHotColour().ChangeLightness(80)));
            dc.DrawRoundedRectangle(item.rect, 3);
        }
        int textLeft = item.rect.x + kItemPad;
        if (item.kind == ItemKind::Link && item.picture != 0) {
            if (const wxBitmap* icon = m_panel->GetPicture(item.picture); icon && icon->IsOk()) {
                wxBitmap shown = enabled ? *icon : icon->ConvertToDisabled();
                const int iy = item.rect.y + (item.rect.height - shown.GetHeight()) / 2;
                const int ix = m_iconsOnly ? item.rect.x + (item.rect.width - shown.GetWidth()) / 2 : item.rect.x + kItemPad;
                dc.DrawBitmap(shown, ix, iy, true);
                // Uses the configured icon width, not the bitmap's, so captions line up: 4 + 16 +
                // 6 puts the text 26 pixels in. An item without a usable icon keeps its text at 4.
                textLeft = item.rect.x + kItemPad + m_iconSize.x + kTextItemGap;
            }
        }
        if (!m_iconsOnly && !item.caption.empty()) {
            dc.SetTextForeground(!enabled ? wxColour(140, 140, 140)
                                 : item.kind == ItemKind::Link ? wxColour(20, 40, 120) : wxColour(40, 40, 40));
            const wxRect text(textLeft, item.rect.y, item.rect.GetRight() - textLeft, item.rect.height);
            dc.DrawLabel(item.caption, text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        }
    }
}

void BramlexTaskPanelGroup::OnMotion(wxMouseEvent& event)
{
    const Item* item = HitItem(event.GetPosition());
    // Items lie contiguously in the vector, so the pointer difference is the index.
    const int index = item ? static_cast<int>(item - m_items.data()) : -1;
    // Cursor, tooltip and repaint change only when the mouse passes to another item, not on each
    // movement.
    if (index != m_hot) {
        m_hot = index;
        SetCursor(item ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
        wxString tip;
        // Falls back to the caption, which is the sole place to read it when the group shows icons
        // only.
        if (item)
            tip = !item->tooltip.empty() ? item->tooltip : item->caption;
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(tip);
        Refresh(false);
    }
    event.Skip();
}

void BramlexTaskPanelGroup::OnLeave(wxMouseEvent& event)
{
    if (m_hot != -1) {
        m_hot = -1;
        Refresh(false);
    }
    event.Skip();
}

void BramlexTaskPanelGroup::OnLeftDown(wxMouseEvent& event)
{
    const Item* item = HitItem(event.GetPosition());
    // Remembers where the press began; OnLeftUp compares it with the item under the release.
    m_pressed = item ? static_cast<int>(item - m_items.data()) : -1;
    event.Skip();
}

void BramlexTaskPanelGroup::OnLeftUp(wxMouseEvent& event)
{
    const Item* item = HitItem(event.GetPosition());
    const int index = item ? static_cast<int>(item - m_items.data()) : -1;
    // Copied and cleared before the click is reported, because that call may rebuild the group. A
    // press on one link released over another, or over no link, does nothing but pass the event
    // on.
    const int pressed = m_pressed;
    m_pressed = -1;
    if (item && index == pressed)
        m_panel->OnItemClicked(item->id);  // may rebuild this group: nothing of it is used after
    else
        event.Skip();
}

void BramlexTaskPanelGroup::OnLeftDClick(wxMouseEvent& event)
{
    // The caption or the space between items counts as the background.
    if (!HitItem(event.GetPosition()))
        m_panel->OnBackgroundDoubleClick();
    event.Skip();
}
