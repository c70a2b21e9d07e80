// The extended list control's row painting and the geometry under it: cell rectangles, where a
// cell's text really is, the check box's place, and the refined hit test.
#include <algorithm>

#include "util/controls/CListBase.h"

namespace {
bool Contains(const utLVRect& r, int x, int y) { return r.Contains(x, y); }
}  // namespace

// Passes on the three codes it knows. Any other code answers 0 and leaves rect untouched.
int CListBase::GetItemRect(int item, utLVRect& rect, int code) const
{
    if (code != LVIR_BOUNDS && code != LVIR_ICON && code != LVIR_LABEL)
        return 0;
    return m_view.GetItemRect(item, rect, code) ? 1 : 0;
}

// Answers 1 with rect filled, or 0. The icon and label cases build on the bounds case by calling
// back into this method, so the correction of the first cell's right edge reaches the icon
// clipping too.
int CListBase::GetSubItemRect(int item, int subItem, int code, utLVRect& rect) const
{
    // With no columns at all, the maximum with 1 still lets cell 0 through.
    if (subItem < 0 || subItem >= std::max(1, GetColumnCount()))
        return 0;
    const bool subItemImages = (m_extendedStyle & LVS_EX_SUBITEMIMAGES) != 0;
    switch (code) {
    case LVIR_BOUNDS: {
        if (!m_view.GetSubItemRect(item, subItem, LVIR_BOUNDS, rect))
            return 0;
        // The first cell ends where its label does, not at the row's end.
        utLVRect label;
        if (subItem == 0 && m_view.GetSubItemRect(item, 0, LVIR_LABEL, label))
            rect.right = label.right;
        return 1;
    }
    case LVIR_ICON: {
        if (subItem != 0 && !subItemImages)
            return 0;
        utLVRect icon, cell;
        if (!m_view.GetSubItemRect(item, subItem, LVIR_ICON, icon) || !GetSubItemRect(item, subItem, LVIR_BOUNDS, cell))
            return 0;
        // A column can be narrower than the indent before its icon: with the cell ending at 10 and
        // the icon starting at 16 there is no icon to report.
        if (cell.right < icon.left)
            return 0;
        // A partly covered icon is cut at the cell's edge, so its width is what really shows.
        icon.right = std::min(icon.right, cell.right);
        rect = icon;
        return 1;
    }
    case LVIR_LABEL: {
        if (subItem == 0)
            return m_view.GetSubItemRect(item, 0, LVIR_LABEL, rect) ? 1 : 0;
        if (!m_view.GetSubItemRect(item, subItem, LVIR_BOUNDS, rect))
            return 0;
        utLVRect icon;
        // The label starts after the icon's visible width: a cell from 100 to 200 with a 16 pixel
        // icon has its label from 116 to 200. Without sub-item images the label is the whole cell.
        if (subItemImages && GetSubItemRect(item, subItem, LVIR_ICON, icon))
            rect.left += icon.Width();
        return 1;
    }
    default:
        return 0;
    }
}

// The check box lies in the gap between the start of the first cell and the item's icon. Both
// drawing and HitTest use this rectangle, so the box is hit where it is painted.
utLVRect CListBase::GetStateIconRect(int item)
{
    utLVRect bounds, icon;
    GetSubItemRect(item, 0, LVIR_BOUNDS, bounds);
    m_view.GetItemRect(item, icon, LVIR_ICON);
    utLVRect rect = bounds;
    rect.right = icon.left - (icon.IsEmpty() ? 0 : 1);
    // The margin is worked out while m_marginComputed is false and then kept for all rows. It is
    // the room the state image leaves, capped at 4: a gap of 18 with a 16 pixel image gives 2, a
    // gap of 30 gives 4, and an image wider than the gap gives 0.
    if (!m_marginComputed) {
        m_marginComputed = true;
        if (const utListView::ImageList* states = m_view.GetImageList(LVSIL_STATE)) {
            const int spare = std::max(0, rect.Width() - states->cx);
            m_stateImageMargin = spare > 3 ? 4 : spare;
        } else {
            m_stateImageMargin = 4;
        }
    }
    rect.left += m_stateImageMargin;
    // In a narrow column the icon may start at or beyond the cell's end. The box then stops one
    // pixel before that end.
    if (rect.right >= bounds.right)
        rect.right = bounds.right - 1;
    return rect;
}

// Narrows the label rectangle to the part the text takes up. HitTest uses it to tell text from
// blank space, and DrawItem takes the highlight's width from it.
bool CListBase::GetLabelExtent(int item, int subItem, utLVRect& rect)
{
    if (!GetSubItemRect(item, subItem, LVIR_LABEL, rect))
        return false;
    // The padding equals the insets DrawItem gives the text: 2 pixels on both sides in the first
    // column, 6 on both sides in the others. Change them together, or the hit area and the drawn
    // text drift apart.
    const int width = m_view.GetTextWidth(GetItemText(item, subItem)) + (subItem == 0 ? 4 : 12);
    const int spare = rect.Width() - width;
    // Text as wide as the label or wider keeps the whole label. Otherwise, for a label from 100 to
    // 200 and a padded width of 50, right alignment gives 150 to 200, centre 125 to 175 and left
    // 100 to 150.
    if (spare > 0) {
        utLVColumn column;
        column.mask = LVCF_FMT;
        m_view.GetColumn(subItem, column);
        switch (column.fmt & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT:
            rect.left = rect.right - width;
            break;
        case LVCFMT_CENTER:
            rect.left += spare / 2;
            rect.right = rect.left + width;
            break;
        default:
            rect.right = rect.left + width;
            break;
        }
    }
    return true;
}

// The view finds the row, then the cell and the flags are worked out again from this class's
// rectangles. The row is returned even when the flags end up as LVHT_NOWHERE, so callers must look
// at info.flags and not just at the result.
int CListBase::HitTest(utLVHitTestInfo& info)
{
    const int item = m_view.SubItemHitTest(info);
    if (item < 0 || !(info.flags & LVHT_ONITEM))
        return item;
    const int x = info.x, y = info.y;
    int subItem = -1;
    // Goes from the highest column index down, so where two cell rectangles overlap the higher
    // index wins.
    for (int c = GetColumnCount() - 1; c >= 0; --c) {
        utLVRect cell;
        if (GetSubItemRect(item, c, LVIR_BOUNDS, cell) && Contains(cell, x, y)) {
            subItem = c;
            break;
        }
    }
    unsigned flags = 0;
    // The point is in the row but in no cell: iSubItem stays -1.
    if (subItem < 0) {
        flags = LVHT_NOWHERE;
    } else {
        utLVRect label, icon;
        if (GetLabelExtent(item, subItem, label) && Contains(label, x, y))
            flags = LVHT_ONITEMLABEL;
        else if (GetSubItemRect(item, subItem, LVIR_ICON, icon) && Contains(icon, x, y))
            flags = LVHT_ONITEMICON;
        else if (Contains(GetStateIconRect(item), x, y))
            flags = LVHT_ONITEMSTATEICON;
        else {
            utLVRect bounds;
            if (!m_view.GetItemRect(item, bounds, LVIR_BOUNDS))
                flags = LVHT_ONITEM;
            else if (!Contains(bounds, x, y))
                flags = LVHT_NOWHERE;
            else {
                // Left of the check box's margin is outside the item.
                const int limit = bounds.left >= 0 ? m_stateImageMargin : bounds.left + m_stateImageMargin;
                // With a margin of 4, x = 3 is outside and x = 4 is on the item. Scrolled 30
                // pixels to the right, bounds.left is -30 and the limit moves to -26, so the
                // margin scrolls away with the row.
                flags = x < limit ? LVHT_NOWHERE : LVHT_ONITEM;
            }
        }
    }
    info.iItem = item;
    info.iSubItem = subItem;
    info.flags = flags;
    return item;
}

// Reads a cell through the view, with all state bits asked for. Answers nullopt when the view has
// no such cell, which ends the drawing in DrawItem.
std::optional<utLVItem> CListBase::GetItemWithText(int item, int subItem)
{
    utLVItem data;
    data.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
    data.iItem = item;
    data.iSubItem = subItem;
    data.stateMask = ~0u;
    if (!m_view.GetItem(data))
        return std::nullopt;
    // Cells after the first carry their item's state: selection belongs to the row.
    if (subItem != 0)
        data.state = m_view.GetItemState(item, ~0u);
    return data;
}

void CListBase::DrawSmallIcon(CListPainter& dc, const utLVItem& item, const utLVRect& rect)
{
    const utListView::ImageList* images = m_view.GetImageList(LVSIL_SMALL);
    // Image 0 means no icon here, so the first image of the small list is never drawn by this
    // method.
    if (item.iImage <= 0 || !images || item.iImage >= images->count)
        return;
    const bool selected = (item.state & LVIS_SELECTED) && m_view.HasFocus();
    // The size is the smaller of image and rectangle, which keeps the icon inside a narrow cell.
    // The overlay number sits in bits 8 to 11 of the state: 0x0200 gives overlay 2.
    dc.DrawImage(LVSIL_SMALL, item.iImage, rect.left, rect.top, std::min(images->cx, rect.Width()),
                 std::min(images->cy, rect.Height()), static_cast<int>((item.state & LVIS_OVERLAYMASK) >> 8), selected);
}

void CListBase::DrawStateIcon(CListPainter& dc, const utLVItem& item, const utLVRect& rect)
{
    // State images count from 1 in bits 12 to 15, with 0 for none: 0x2000 gives index 2, which is
    // image 1 of the list.
    const int index = static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12);
    const utListView::ImageList* images = m_view.GetImageList(LVSIL_STATE);
    if (index == 0 || !images || index - 1 >= images->count)
        return;
    const bool selected = (item.state & LVIS_SELECTED) && m_view.HasFocus();
    dc.DrawImage(LVSIL_STATE, index - 1, rect.left, rect.top, std::min(images->cx, rect.Width()),
                 std::min(images->cy, rect.Height()), 0, selected);
}

void CListBase::DrawSubItemText(CListPainter& dc, const utLVItem& item, const utLVColumn& column, const utLVRect& rect)
{
    // The insets can use up a narrow column: a width of 10 less 6 on both sides is -2, and nothing
    // is drawn.
    if (item.text.empty() || rect.Width() <= 0)
        return;
    CListPainter::Align align = CListPainter::AlignLeft;
    if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        align = CListPainter::AlignCentre;
    else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = CListPainter::AlignRight;
    dc.DrawText(item.text, rect, align);
}

// Paints one row cell by cell in display order. Within a cell the background comes first, then the
// icons, then the text, since a later fill would cover them. Selection colours just the first
// column's label; other cells keep the plain background.
void CListBase::DrawItem(CListPainter& dc, int item)
{
    const std::optional<utLVItem> first = GetItemWithText(item, 0);
    if (!first)
        return;
    const bool hasFocus = m_view.HasFocus();
    const bool selected = (first->state & LVIS_SELECTED) != 0;
    const bool activeSelection = selected && hasFocus;
    // Without the focus, a selection shows only if the list has LVS_SHOWSELALWAYS, and then in the
    // button face colour.
    const bool inactiveSelection = selected && !activeSelection && (m_view.GetStyle() & LVS_SHOWSELALWAYS);
    const bool focusFrame = (first->state & LVIS_FOCUSED) && hasFocus;
    const bool subItemImages = (m_extendedStyle & LVS_EX_SUBITEMIMAGES) != 0;

    utLVRect bounds, label;
    if (!m_view.GetItemRect(item, bounds, LVIR_BOUNDS) || !m_view.GetItemRect(item, label, LVIR_LABEL))
        return;
    const uint32_t windowText = dc.GetSysColour(CListPainter::COLOR_WINDOWTEXT);
    const uint32_t selection = activeSelection ? dc.GetSysColour(CListPainter::COLOR_HIGHLIGHT)
                                               : dc.GetSysColour(CListPainter::COLOR_BTNFACE);
    uint32_t background = m_view.GetBkColor();
    if (background == CLR_DEFAULT)
        background = dc.GetSysColour(CListPainter::COLOR_WINDOW);

    // Maps display position to column index. Column 0 may stand anywhere after the user drags
    // headers, so the tests below go by index, not by position.
    std::vector<int> order(GetColumnCount());
    m_view.GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
    utLVRect highlight = label;
    int right = bounds.left;
    for (size_t position = 0; position < order.size(); ++position) {
        const int column = order[position];
        utLVColumn def;
        def.mask = LVCF_FMT | LVCF_WIDTH;
        if (!m_view.GetColumn(column, def))
            break;
        std::optional<utLVItem> cell = column == 0 ? first : GetItemWithText(item, column);
        if (!cell)
            break;
        // Cells are laid end to end from the row's left edge: with bounds.left at -20 and widths
        // of 100 and 50 they span -20 to 80 and 80 to 130.
        utLVRect cellRect{right, bounds.top, right + def.cx, bounds.bottom};
        right = cellRect.right;

        utLVRect textRect;
        if (column == 0) {
            textRect = label;
            textRect.right -= 2;
            if (label.left > 2)
                textRect.left += 2;
        } else {
            textRect = cellRect;
            textRect.left += 6;
            textRect.right -= 6;
            utLVRect icon;
            if (subItemImages && cell->iImage != 0 && GetSubItemRect(item, column, LVIR_ICON, icon))
                textRect.left += icon.Width();
        }

        if (column == 0) {
            utLVRect extent;
            if (GetLabelExtent(item, 0, extent)) {
                // Just the width of the extent is used; m_firstColumnFormat decides which edge of
                // the label the highlight hangs on.
                const int width = extent.Width();
                switch (m_firstColumnFormat) {
                case LVCFMT_LEFT:
                    highlight.right = highlight.left + width;
                    break;
                case LVCFMT_RIGHT:
                    highlight.left = highlight.right - width;
                    break;
                case LVCFMT_CENTER: {
                    const int spare = label.Width() - width;
                    highlight.left = label.left + spare / 2;
                    highlight.right = highlight.left + width;
                    break;
                }
                default:
                    break;
                }
            }
            highlight.left = std::max(highlight.left, label.left);
            highlight.right = std::min(highlight.right, label.right);
            if (activeSelection || inactiveSelection) {
                // The two strips and the highlight fill the cell side by side: for a cell from 0
                // to 100 and a highlight from 20 to 60, the strips are 0 to 20 and 60 to 100.
                dc.FillSolidRect({cellRect.left, cellRect.top, highlight.left, cellRect.bottom}, background);
                dc.FillSolidRect({highlight.right, cellRect.top, cellRect.right, cellRect.bottom}, background);
                dc.FillSolidRect(highlight, selection);
                dc.SetTextBkColour(selection);
                dc.SetTextColour(activeSelection ? dc.GetSysColour(CListPainter::COLOR_HIGHLIGHTTEXT) : windowText);
            } else {
                dc.FillSolidRect(cellRect, background);
                dc.SetTextBkColour(background);
                dc.SetTextColour(windowText);
            }
            DrawStateIcon(dc, *cell, GetStateIconRect(item));
        } else {
            dc.FillSolidRect(cellRect, background);
            dc.SetTextBkColour(background);
            dc.SetTextColour(windowText);
        }

        if (column == 0 || (subItemImages && cell->iImage > 0)) {
            utLVRect icon;
            if (GetSubItemRect(item, column, LVIR_ICON, icon)) {
                utLVItem iconData = *cell;
                // The icon takes the row's state, which carries the selection and overlay bits
                // DrawSmallIcon reads.
                iconData.state = first->state;
                if (m_view.GetStyle() & LVS_OWNERDATA) {
                    // Owner-data lists keep their images with the parent.
                    utLVNotify ask;
                    ask.code = LVN_GETDISPINFO;
                    ask.iItem = item;
                    ask.iSubItem = column;
                    ask.item.mask = LVIF_IMAGE;
                    ask.item.iItem = item;
                    ask.item.iSubItem = column;
                    // Goes straight to the parent, which puts the image index into ask.item.
                    NotifyParent(ask);
                    iconData.iImage = ask.item.iImage;
                } else if (const ITEM_DATA* record = reinterpret_cast<const ITEM_DATA*>(first->lParam);
                           record && column < static_cast<int>(record->cells.size())) {
                    // In a list that is not owner-data, the view's lParam is the pointer to our
                    // own record. A cell never set, or set without an image, counts as image 0 and
                    // draws no icon.
                    const utLVItem* stored = record->cells[column].get();
                    iconData.iImage = stored && (stored->mask & LVIF_IMAGE) ? stored->iImage : 0;
                }
                DrawSmallIcon(dc, iconData, icon);
            }
        }
        DrawSubItemText(dc, *cell, def, textRect);
    }
    // Drawn after the loop, because the highlight is settled only when column 0 has had its turn
    // and later cells would paint over the frame.
    if (focusFrame) {
        dc.SetTextColour(windowText);
        dc.DrawFocusRect(highlight);
    }
}
