/*
 * Holds the rows, columns, selection, scroll position and geometry of a report list without
 * drawing it. The host passes in sizes, mouse clicks and keys, and m_sink receives notifications
 * and repaint requests. The input handlers find an item by hit test or by focus and change it
 * through ChangeState, which reports LVN_ITEMCHANGED. Rows and columns are addressed by position,
 * so m_anchor, the fixed end of a Shift selection, and m_order, the columns in display order, are
 * adjusted as entries come and go. A cell's text may be left to the host, which CellText then asks
 * for it.
 */
#include "util/controls/utListView.h"

#include <algorithm>
#include <cwctype>

namespace {
constexpr int kCheckBoxSize = 16;

// With whole set the lengths must be equal, which turns the prefix test into a comparison of the
// full text. An empty prefix matches every text unless whole is set.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix, bool whole)
{
    if (text.size() < prefix.size() || (whole && text.size() != prefix.size()))
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

// The first differing lower-case character decides; when one text begins with the other, the
// shorter comes first, so "Ab" against "abc" gives -1.
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t ca = std::towlower(a[i]), cb = std::towlower(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

utListView::utListView(uint32_t style) : m_style(style) {}

void utListView::SetFont(Measure measure, int textHeight)
{
    m_measure = std::move(measure);
    // A height of at least 1 keeps GetRowHeight at 5 or more; other methods divide by it.
    m_textHeight = std::max(1, textHeight);
    Invalidate(-1);
}

// Without a measuring function each character counts as 7 wide, so ten characters give 70.
int utListView::GetTextWidth(const std::wstring& text) const
{
    return m_measure ? m_measure(text) : static_cast<int>(text.size()) * 7;
}

// A list with no width or no height counts as none, so it takes no room in the rows.
void utListView::SetImageList(int kind, ImageList list)
{
    const bool has = list.cx > 0 && list.cy > 0;
    if (kind == LVSIL_SMALL) {
        m_small = list;
        m_hasSmall = has;
    } else if (kind == LVSIL_STATE) {
        m_state = list;
        m_hasState = has;
    }
    Invalidate(-1);
}

const utListView::ImageList* utListView::GetImageList(int kind) const
{
    if (kind == LVSIL_SMALL)
        return m_hasSmall ? &m_small : nullptr;
    if (kind == LVSIL_STATE)
        return m_hasState ? &m_state : nullptr;
    return nullptr;
}

// The tallest of text and images sets the height of all rows. A text height of 13 gives 17, and a
// small image 16 high raises that to 18.
int utListView::GetRowHeight() const
{
    int height = m_textHeight + 4;
    if (m_hasSmall)
        height = std::max(height, m_small.cy + 2);
    if (m_hasState)
        height = std::max(height, m_state.cy + 2);
    return height;
}

void utListView::SetClientSize(int width, int height)
{
    m_clientWidth = std::max(0, width);
    m_clientHeight = std::max(0, height);
}

// Only negative offsets are cut off here; the upper end of the range is left to the caller.
void utListView::SetScrollPos(int x, int y)
{
    m_scrollX = std::max(0, x);
    m_scrollY = std::max(0, y);
}

int utListView::GetTotalWidth() const
{
    int width = 0;
    for (const Column& c : m_columns)
        width += c.cx;
    return width;
}

// A row partly scrolled out at the top still counts as the top one: offset 25 with rows of 18
// gives 1.
int utListView::GetTopIndex() const { return m_scrollY / GetRowHeight(); }

// Counts whole rows only, but at least one, so that the page keys still move in a very low window.
int utListView::GetCountPerPage() const { return std::max(1, m_clientHeight / GetRowHeight()); }

// Scrolls no further than needed. With rows of 18, a height of 100 and offset 0, item 9 ends at
// 180, so the offset becomes 80. A row above the view is brought to its top edge.
bool utListView::EnsureVisible(int item)
{
    if (!ValidItem(item))
        return false;
    const int h = GetRowHeight();
    const int top = item * h;
    if (top < m_scrollY)
        m_scrollY = top;
    else if (top + h > m_scrollY + m_clientHeight)
        m_scrollY = std::max(0, top + h - m_clientHeight);
    Invalidate(-1);
    return true;
}

intptr_t utListView::Notify(utLVNotify& notify) { return m_sink ? m_sink->OnListNotify(notify) : 0; }

void utListView::Invalidate(int item)
{
    if (m_sink)
        m_sink->OnListInvalidate(item);
}

// Expects the rows to be in order already. The walk stops only at a strictly later text, so equal
// texts keep their order of insertion: "b" put into a, b, b, c lands at 3.
int utListView::SortedPosition(const std::wstring& text)
{
    const bool descending = (m_style & LVS_SORTDESCENDING) != 0;
    int pos = 0;
    for (; pos < GetItemCount(); ++pos) {
        const int c = CompareNoCase(text, CellText(pos, 0));
        if (descending ? c > 0 : c < 0)
            break;
    }
    return pos;
}

// Answers the index the row really got, which may differ from iItem, or -1 when the request is
// refused. Callers should go on with the answer.
int utListView::InsertItem(const utLVItem& item)
{
    if (item.iItem < 0 || item.iSubItem != 0)
        return -1;
    Row row;
    // A row has one cell per column, and cell 0 even when there are no columns yet.
    row.cells.resize(std::max<size_t>(1, m_columns.size()));
    if (item.mask & LVIF_TEXT) {
        row.cells[0].text = item.textCallback ? std::wstring() : item.text;
        row.cells[0].callback = item.textCallback;
    }
    if (item.mask & LVIF_IMAGE)
        row.cells[0].image = item.iImage;
    if (item.mask & LVIF_PARAM)
        row.param = item.lParam;
    if (item.mask & LVIF_INDENT)
        row.indent = std::max(0, item.iIndent);
    if (item.mask & LVIF_STATE)
        row.state = item.state & item.stateMask;
    // With check boxes, state image 1 means unchecked and 2 checked; a new row without a state
    // image starts unchecked.
    if (HasCheckBoxes() && (row.state & LVIS_STATEIMAGEMASK) == 0)
        row.state |= INDEXTOSTATEIMAGEMASK(1);
    // An index past the end appends. In a sorted list the text then decides the place, except for
    // a row whose text comes from the host, which keeps the requested one.
    int index = std::min(item.iItem, GetItemCount());
    if ((m_style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !row.cells[0].callback)
        index = SortedPosition(row.cells[0].text);
    // The other rows lose their selection directly, without an LVN_ITEMCHANGED for each.
    if ((m_style & LVS_SINGLESEL) && (row.state & LVIS_SELECTED))
        for (Row& other : m_rows)
            other.state &= ~LVIS_SELECTED;
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // Keeps the anchor on the same row: anchor 3 becomes 4 after an insertion at 3 or before. An
    // anchor of -1 stays as it is.
    if (m_anchor >= index)
        ++m_anchor;
    utLVNotify n;
    n.code = LVN_INSERTITEM;
    n.iItem = index;
    n.lParam = m_rows[index].param;
    Notify(n);
    Invalidate(-1);
    return index;
}

// Changes only the bits in mask and does nothing, not even notify, when the result equals the old
// state. The index must be valid. Because the new state is stored first, notifications for other
// rows losing focus or selection arrive before this row's own, but already find it changed.
void utListView::ChangeState(int item, unsigned state, unsigned mask)
{
    Row& row = m_rows[item];
    const unsigned old = row.state;
    const unsigned now = (old & ~mask) | (state & mask);
    if (now == old)
        return;
    row.state = now;
    // Only one item has the focus, and a single-selection list selects one at most.
    if (now & ~old & LVIS_FOCUSED)
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item && (m_rows[i].state & LVIS_FOCUSED))
                ChangeState(i, 0, LVIS_FOCUSED);
    if ((m_style & LVS_SINGLESEL) && (now & ~old & LVIS_SELECTED))
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != item && (m_rows[i].state & LVIS_SELECTED))
                ChangeState(i, 0, LVIS_SELECTED);
    utLVNotify n;
    n.code = LVN_ITEMCHANGED;
    n.iItem = item;
    n.uOldState = old;
    n.uNewState = now;
    n.uChanged = LVIF_STATE;
    n.lParam = m_rows[item].param;
    Invalidate(item);
    Notify(n);
}

bool utListView::SetItem(const utLVItem& item)
{
    // The limit is at least 1 because cell 0 exists even in a list without columns.
    if (!ValidItem(item.iItem) || item.iSubItem < 0 || item.iSubItem >= std::max(1, GetColumnCount()))
        return false;
    Row& row = m_rows[item.iItem];
    Cell& cell = row.cells[item.iSubItem];
    if (item.mask & LVIF_TEXT) {
        cell.text = item.textCallback ? std::wstring() : item.text;
        cell.callback = item.textCallback;
    }
    if (item.mask & LVIF_IMAGE)
        cell.image = item.iImage;
    // Indent and parameter belong to the whole row, so they are taken only through subitem 0.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_INDENT)
            row.indent = std::max(0, item.iIndent);
        if (item.mask & LVIF_PARAM)
            row.param = item.lParam;
    }
    Invalidate(item.iItem);
    // The state comes last, so a handler of LVN_ITEMCHANGED already sees the new text, image and
    // parameter.
    if ((item.mask & LVIF_STATE) && item.iSubItem == 0)
        ChangeState(item.iItem, item.state, item.stateMask);
    return true;
}

// The indexes must be valid. Text left to the host is asked for at each call and not stored, so
// the host can change it freely; without a sink it is empty.
std::wstring utListView::CellText(int item, int subItem)
{
    const Cell& cell = m_rows[item].cells[subItem];
    if (!cell.callback)
        return cell.text;
    utLVNotify n;
    n.code = LVN_GETDISPINFO;
    n.iItem = item;
    n.iSubItem = subItem;
    n.lParam = m_rows[item].param;
    n.item.mask = LVIF_TEXT;
    n.item.iItem = item;
    n.item.iSubItem = subItem;
    n.item.lParam = m_rows[item].param;
    Notify(n);
    return n.item.text;
}

// Fills only the fields named in the mask and leaves the others as the caller set them.
bool utListView::GetItem(utLVItem& item)
{
    if (!ValidItem(item.iItem) || item.iSubItem < 0 || item.iSubItem >= std::max(1, GetColumnCount()))
        return false;
    const Row& row = m_rows[item.iItem];
    if (item.mask & LVIF_TEXT) {
        item.text = CellText(item.iItem, item.iSubItem);
        // The caller receives the real text, even when it came from the host.
        item.textCallback = false;
    }
    if (item.mask & LVIF_IMAGE)
        item.iImage = row.cells[item.iSubItem].image;
    if (item.mask & LVIF_PARAM)
        item.lParam = row.param;
    if (item.mask & LVIF_INDENT)
        item.iIndent = row.indent;
    if (item.mask & LVIF_STATE)
        item.state = row.state & item.stateMask;
    return true;
}

std::wstring utListView::GetItemText(int item, int subItem)
{
    utLVItem it;
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.iSubItem = subItem;
    return GetItem(it) ? it.text : std::wstring();
}

bool utListView::DeleteItem(int item)
{
    if (!ValidItem(item))
        return false;
    // The host hears of the deletion while the row still exists, so it can look the row up and
    // release what lParam refers to.
    utLVNotify n;
    n.code = LVN_DELETEITEM;
    n.iItem = item;
    n.lParam = m_rows[item].param;
    Notify(n);
    m_rows.erase(m_rows.begin() + item);
    // Deleting the anchor's row drops the anchor; deleting an earlier one shifts it, so anchor 5
    // becomes 4 when row 2 goes.
    if (m_anchor == item)
        m_anchor = -1;
    else if (m_anchor > item)
        --m_anchor;
    Invalidate(-1);
    return true;
}

// Sends one notification for the whole list and none per row, so a host that releases data by row
// must handle LVN_DELETEALLITEMS too.
bool utListView::DeleteAllItems()
{
    utLVNotify n;
    n.code = LVN_DELETEALLITEMS;
    Notify(n);
    m_rows.clear();
    m_anchor = -1;
    m_scrollY = 0;
    Invalidate(-1);
    return true;
}

// The search begins after start, so -1 covers the whole list. A search by parameter ignores the
// text. With LVFI_WRAP it goes on from the top and tries start itself last: among 10 items, start
// 6 means 7 to 9, then 0 to 6.
int utListView::FindItem(const utLVFindInfo& find, int start)
{
    const int count = GetItemCount();
    auto matches = [&](int i) {
        if (find.flags & LVFI_PARAM)
            return m_rows[i].param == find.lParam;
        if (find.flags & (LVFI_STRING | LVFI_PARTIAL))
            return StartsWithNoCase(CellText(i, 0), find.text, (find.flags & LVFI_PARTIAL) == 0);
        return false;
    };
    for (int i = std::max(0, start + 1); i < count; ++i)
        if (matches(i))
            return i;
    if ((find.flags & LVFI_WRAP) && start >= 0)
        for (int i = 0; i <= std::min(start, count - 1); ++i)
            if (matches(i))
                return i;
    return -1;
}

bool utListView::SortItems(utLVCompare compare, intptr_t sortData)
{
    if (!compare)
        return false;
    // The comparison sees only the parameters of the rows, never their texts. Rows that compare
    // equal keep their order, and each row takes its state along.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const Row& a, const Row& b) { return compare(a.param, b.param, sortData) < 0; });
    // The anchor is a position, which may now belong to another row.
    m_anchor = -1;
    Invalidate(-1);
    return true;
}

unsigned utListView::GetItemState(int item, unsigned mask) const
{
    return ValidItem(item) ? m_rows[item].state & mask : 0;
}

// Going through SetItem gives the same index check and the same notification as any other change.
bool utListView::SetItemState(int item, unsigned state, unsigned mask)
{
    utLVItem it;
    it.mask = LVIF_STATE;
    it.iItem = item;
    it.state = state;
    it.stateMask = mask;
    return SetItem(it);
}

// Looks after start, so -1 begins at the first row. When both flags are given a row must meet
// both; with neither, the next row is the answer.
int utListView::GetNextItem(int start, unsigned flags) const
{
    for (int i = std::max(0, start + 1); i < GetItemCount(); ++i) {
        const unsigned s = m_rows[i].state;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED))
            continue;
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED))
            continue;
        return i;
    }
    return -1;
}

int utListView::GetSelectedCount() const
{
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; }));
}

// The index is the column's permanent number for cells and calls; where it appears on screen is
// kept apart in m_order.
int utListView::InsertColumn(int index, const utLVColumn& column)
{
    if (index < 0)
        return -1;
    index = std::min(index, GetColumnCount());
    Column c;
    if (column.mask & LVCF_FMT)
        c.fmt = column.fmt;
    if (column.mask & LVCF_WIDTH)
        c.cx = std::max(0, column.cx);
    if (column.mask & LVCF_TEXT)
        c.text = column.text;
    if (column.mask & LVCF_IMAGE)
        c.image = column.iImage;
    m_columns.insert(m_columns.begin() + index, c);
    // Columns from index on get a number higher by one, so their entries in m_order must follow.
    // Order {1, 0} with a new column 1 becomes {2, 0}, then {2, 1, 0} once the new one takes its
    // default position.
    for (int& o : m_order)
        if (o >= index)
            ++o;
    int position = index;
    if (column.mask & LVCF_ORDER)
        position = std::clamp(column.iOrder, 0, static_cast<int>(m_order.size()));
    m_order.insert(m_order.begin() + std::min(position, static_cast<int>(m_order.size())), index);
    // The first column is the item itself, which every row already has.
    if (GetColumnCount() > 1)
        for (Row& r : m_rows)
            r.cells.insert(r.cells.begin() + index, Cell());
    Invalidate(-1);
    return index;
}

bool utListView::DeleteColumn(int index)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    m_columns.erase(m_columns.begin() + index);
    m_order.erase(std::find(m_order.begin(), m_order.end(), index));
    // Closes the gap in the numbering: deleting column 0 from order {2, 0, 1} leaves {2, 1}, which
    // becomes {1, 0}.
    for (int& o : m_order)
        if (o > index)
            --o;
    // The last cell of a row is kept, as the item itself lives in cell 0 even without columns.
    for (Row& r : m_rows)
        if (r.cells.size() > 1)
            r.cells.erase(r.cells.begin() + index);
    Invalidate(-1);
    return true;
}

bool utListView::SetColumn(int index, const utLVColumn& column)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    Column& c = m_columns[index];
    if (column.mask & LVCF_FMT)
        c.fmt = column.fmt;
    if (column.mask & LVCF_WIDTH)
        c.cx = std::max(0, column.cx);
    if (column.mask & LVCF_TEXT)
        c.text = column.text;
    if (column.mask & LVCF_IMAGE)
        c.image = column.iImage;
    // The column is taken out before the new position is counted. Moving column 0 to position 2 in
    // {0, 1, 2} gives {1, 2} first, then {1, 2, 0}.
    if (column.mask & LVCF_ORDER) {
        m_order.erase(std::find(m_order.begin(), m_order.end(), index));
        m_order.insert(m_order.begin() + std::clamp(column.iOrder, 0, static_cast<int>(m_order.size())), index);
    }
    Invalidate(-1);
    return true;
}

bool utListView::GetColumn(int index, utLVColumn& column) const
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    const Column& c = m_columns[index];
    if (column.mask & LVCF_FMT)
        column.fmt = c.fmt;
    if (column.mask & LVCF_WIDTH)
        column.cx = c.cx;
    if (column.mask & LVCF_TEXT)
        column.text = c.text;
    if (column.mask & LVCF_IMAGE)
        column.iImage = c.image;
    if (column.mask & LVCF_ORDER)
        column.iOrder = static_cast<int>(std::find(m_order.begin(), m_order.end(), index) - m_order.begin());
    if (column.mask & LVCF_SUBITEM)
        column.iSubItem = index;
    return true;
}

int utListView::GetColumnWidth(int index) const
{
    return index >= 0 && index < GetColumnCount() ? m_columns[index].cx : 0;
}

bool utListView::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    m_columns[index].cx = std::max(0, width);
    Invalidate(-1);
    return true;
}

// The array may be larger than needed; only as many entries as there are columns are written.
bool utListView::GetColumnOrderArray(int* order, int count) const
{
    if (!order || count < GetColumnCount())
        return false;
    std::copy(m_order.begin(), m_order.end(), order);
    return true;
}

bool utListView::SetColumnOrderArray(int count, const int* order)
{
    if (!order || count != GetColumnCount())
        return false;
    std::vector<int> next(order, order + count);
    // Sorted, a valid order must read 0, 1, 2 and so on. {0, 2, 2} is refused, because a column
    // missing from m_order could no longer be found when it is moved or deleted.
    std::vector<int> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[i] != i)
            return false;
    m_order = std::move(next);
    Invalidate(-1);
    return true;
}

// Replaces the whole set of extended styles and answers the previous one. Rows are given check
// marks only when the check box style is newly switched on; switching it off leaves their states
// alone.
uint32_t utListView::SetExtendedStyle(uint32_t style)
{
    const uint32_t previous = m_exStyle;
    m_exStyle = style;
    if ((style & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES)) {
        // The list's own check boxes: unchecked, checked.
        if (!m_hasState)
            SetImageList(LVSIL_STATE, {kCheckBoxSize, kCheckBoxSize, 2});
        // Rows that already carry a state image keep it; the others become unchecked without a
        // notification.
        for (Row& r : m_rows)
            if ((r.state & LVIS_STATEIMAGEMASK) == 0)
                r.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    Invalidate(-1);
    return previous;
}

bool utListView::SetBkColor(uint32_t colour)
{
    m_bkColour = colour;
    Invalidate(-1);
    return true;
}

// Adds up the widths of the columns shown before this one. With widths 100, 50 and 30, order {2,
// 0, 1} and a scroll offset of 10, column 0 starts at 20. A column that is not in the order gets
// the right end of them all.
int utListView::ColumnLeft(int column) const
{
    int x = -m_scrollX;
    for (int c : m_order) {
        if (c == column)
            return x;
        x += m_columns[c].cx;
    }
    return x;
}

// The header scrolls sideways with the columns but not up and down with the rows.
bool utListView::GetHeaderItemRect(int column, utLVRect& rect) const
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    rect.left = ColumnLeft(column);
    rect.right = rect.left + m_columns[column].cx;
    rect.top = 0;
    rect.bottom = GetRowHeight();
    return true;
}

bool utListView::GetItemRect(int item, utLVRect& rect, int code) const
{
    if (!ValidItem(item))
        return false;
    const int h = GetRowHeight();
    // Rectangles are in client coordinates, so they may lie outside the view. Item 3 with rows of
    // 18 and a vertical offset of 20 runs from 34 to 52.
    utLVRect bounds{-m_scrollX, item * h - m_scrollY, -m_scrollX + GetTotalWidth(), item * h - m_scrollY + h};
    if (code == LVIR_BOUNDS) {
        rect = bounds;
        return true;
    }
    // The first column holds, left to right: the indent, the state image, the icon and the label.
    const int left = ColumnLeft(0);
    const int right = left + (m_columns.empty() ? 0 : m_columns[0].cx);
    utLVRect icon = bounds;
    // One indent step is as wide as a small image, so without small images the indent has no
    // effect. With column 0 at 0, indent 1 and both images 16 wide, the icon starts at 32 plus
    // m_stateGap.
    icon.left = left + m_rows[item].indent * (m_hasSmall ? m_small.cx : 0) + (m_hasState ? m_state.cx + m_stateGap : 0);
    icon.right = icon.left + (m_hasSmall ? m_small.cx : 0);
    utLVRect label = bounds;
    label.left = icon.right;
    // In a column too narrow for the icon the label becomes empty instead of getting a negative
    // width.
    label.right = std::max(label.left, right);
    switch (code) {
    case LVIR_ICON:
        rect = icon;
        return true;
    case LVIR_LABEL:
        rect = label;
        return true;
    // The icon and the label together, without the indent and the state image.
    case LVIR_SELECTBOUNDS:
        rect = label;
        rect.left = icon.left;
        return true;
    default:
        return false;
    }
}

bool utListView::GetSubItemRect(int item, int subItem, int code, utLVRect& rect) const
{
    if (subItem == 0)
        return GetItemRect(item, rect, code);
    if (!ValidItem(item) || subItem < 0 || subItem >= GetColumnCount())
        return false;
    utLVRect bounds;
    // Top and bottom come from the row; only the left and right edges are replaced by the
    // column's.
    GetItemRect(item, bounds, LVIR_BOUNDS);
    bounds.left = ColumnLeft(subItem);
    bounds.right = bounds.left + m_columns[subItem].cx;
    switch (code) {
    case LVIR_BOUNDS:
        rect = bounds;
        return true;
    case LVIR_ICON:
        rect = bounds;
        rect.right = rect.left + (m_hasSmall ? m_small.cx : 0);
        return true;
    // In these columns the label is the whole cell, icon included, unlike column 0 where it starts
    // after the icon.
    case LVIR_LABEL:
        rect = bounds;
        return true;
    default:
        return false;
    }
}

int utListView::SubItemHitTest(utLVHitTestInfo& info) const
{
    // The result is reset first, so any early return reports a miss.
    info.flags = LVHT_NOWHERE;
    info.iItem = -1;
    info.iSubItem = -1;
    if (info.y < 0 || info.x < 0 || info.x >= m_clientWidth || info.y >= m_clientHeight) {
        return -1;
    }
    const int item = (info.y + m_scrollY) / GetRowHeight();
    if (!ValidItem(item))
        return -1;
    for (int c = 0; c < GetColumnCount(); ++c) {
        utLVRect cell;
        GetSubItemRect(item, c, LVIR_BOUNDS, cell);
        // The bounds of subitem 0 span the whole row and would claim clicks meant for other
        // columns, so its cell is narrowed here to run from the column's left edge to the label's
        // end.
        if (c == 0) {
            utLVRect label;
            GetItemRect(item, label, LVIR_LABEL);
            cell.left = ColumnLeft(0);
            cell.right = label.right;
        }
        if (!cell.Contains(info.x, info.y))
            continue;
        if (c > 0) {
            info.flags = LVHT_ONITEMLABEL;
        } else {
            utLVRect icon, label;
            GetItemRect(item, icon, LVIR_ICON);
            GetItemRect(item, label, LVIR_LABEL);
            const int stateLeft = icon.left - (m_hasState ? m_state.cx + m_stateGap : 0);
            // The parts are tested from right to left, so each test needs only a left edge.
            if (info.x >= label.left)
                info.flags = LVHT_ONITEMLABEL;
            else if (info.x >= icon.left)
                info.flags = LVHT_ONITEMICON;
            else if (m_hasState && info.x >= stateLeft)
                info.flags = LVHT_ONITEMSTATEICON;
            else
                return -1;  // the indent
        }
        info.iItem = item;
        info.iSubItem = c;
        return item;
    }
    return -1;
}

// Reports the row whichever column was hit, always with subitem 0.
int utListView::HitTest(utLVHitTestInfo& info) const
{
    const int item = SubItemHitTest(info);
    info.iSubItem = item >= 0 ? 0 : -1;
    return item;
}

// An item of -1 clears the selection and leaves the focus where it is. The old selection goes
// before the new one is set, so the host hears of the losses first.
void utListView::SelectOnly(int item)
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (i != item && (m_rows[i].state & LVIS_SELECTED))
            ChangeState(i, 0, LVIS_SELECTED);
    if (ValidItem(item))
        ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The ends may come in either order. Rows outside the range are deselected, and rows already right
// cause no notification.
void utListView::SelectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int i = 0; i < GetItemCount(); ++i)
        ChangeState(i, i >= from && i <= to ? static_cast<unsigned>(LVIS_SELECTED) : 0u, LVIS_SELECTED);
}

void utListView::OnLButtonDown(int x, int y, unsigned keys)
{
    utLVHitTestInfo hit{x, y};
    const int item = SubItemHitTest(hit);
    const bool multi = !(m_style & LVS_SINGLESEL);
    if (item < 0) {
        if (!(keys & LVK_CONTROL))
            SelectOnly(-1);
    } else if (multi && (keys & LVK_SHIFT) && ValidItem(m_anchor)) {
        // The anchor stays put, so a further Shift click stretches or shrinks the range from the
        // same row.
        SelectRange(m_anchor, item);
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (multi && (keys & LVK_CONTROL)) {
        // Toggles the selection of this row alone, but gives it the focus either way.
        ChangeState(item, (m_rows[item].state & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                    LVIS_SELECTED | LVIS_FOCUSED);
        m_anchor = item;
    } else {
        // A plain click on the box toggles the check mark and then selects the row like any other
        // plain click.
        if (HasCheckBoxes() && hit.flags == LVHT_ONITEMSTATEICON) {
            const unsigned checked = (m_rows[item].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
            ChangeState(item, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
        }
        SelectOnly(item);
        m_anchor = item;
    }
    // The click is reported after the selection has changed, and also for empty space, with item
    // -1.
    utLVNotify n;
    n.code = NM_CLICK;
    n.iItem = item;
    n.iSubItem = hit.iSubItem;
    n.x = x;
    n.y = y;
    Notify(n);
}

void utListView::OnLButtonDblClk(int x, int y, unsigned /*keys*/)
{
    utLVHitTestInfo hit{x, y};
    const int item = SubItemHitTest(hit);
    utLVNotify n;
    n.code = NM_DBLCLK;
    n.iItem = item;
    n.iSubItem = hit.iSubItem;
    n.x = x;
    n.y = y;
    Notify(n);
    // Only a double click on an item activates it; the same record is sent again under the second
    // code.
    if (item >= 0) {
        n.code = LVN_ITEMACTIVATE;
        Notify(n);
    }
}

void utListView::OnRButtonDown(int x, int y, unsigned /*keys*/)
{
    utLVHitTestInfo hit{x, y};
    const int item = SubItemHitTest(hit);
    // A right click on a selected row keeps a multiple selection, so a command for all of it can
    // follow; on another row it selects that one alone.
    if (item >= 0 && !(m_rows[item].state & LVIS_SELECTED)) {
        SelectOnly(item);
        m_anchor = item;
    } else if (item >= 0) {
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    utLVNotify n;
    n.code = NM_RCLICK;
    n.iItem = item;
    n.iSubItem = hit.iSubItem;
    n.x = x;
    n.y = y;
    Notify(n);
}

// Needs at least one row, as the clamp has no valid range otherwise; OnKeyDown returns early on an
// empty list. The callers may pass positions outside the list.
void utListView::MoveFocus(int item, unsigned keys)
{
    item = std::clamp(item, 0, GetItemCount() - 1);
    const bool multi = !(m_style & LVS_SINGLESEL);
    if (multi && (keys & LVK_SHIFT)) {
        // Without an anchor from a click the range starts at the focused item.
        if (!ValidItem(m_anchor)) {
            const int focused = GetNextItem(-1, LVNI_FOCUSED);
            m_anchor = focused >= 0 ? focused : item;
        }
        SelectRange(m_anchor, item);
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (multi && (keys & LVK_CONTROL)) {
        // With Control only the focus moves, and Space can then change the selection at the new
        // place.
        ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(item);
        m_anchor = item;
    }
    EnsureVisible(item);
}

void utListView::OnKeyDown(int key, unsigned keys)
{
    if (GetItemCount() == 0)
        return;
    // Without a focused row the arrow and page keys go to the first one. Positions past either end
    // are cut by MoveFocus: row 3 less a page of 5 gives -2, which becomes 0.
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    const int page = GetCountPerPage();
    switch (key) {
    case LVKEY_UP:
        MoveFocus(focused < 0 ? 0 : focused - 1, keys);
        break;
    case LVKEY_DOWN:
        MoveFocus(focused < 0 ? 0 : focused + 1, keys);
        break;
    case LVKEY_HOME:
        MoveFocus(0, keys);
        break;
    case LVKEY_END:
        MoveFocus(GetItemCount() - 1, keys);
        break;
    case LVKEY_PAGEUP:
        MoveFocus(focused < 0 ? 0 : focused - page, keys);
        break;
    case LVKEY_PAGEDOWN:
        MoveFocus(focused < 0 ? 0 : focused + page, keys);
        break;
    case LVKEY_SELECTALL:
        if (!(m_style & LVS_SINGLESEL))
            for (int i = 0; i < GetItemCount(); ++i)
                ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
        break;
    case LVKEY_RETURN:
        if (focused >= 0) {
            utLVNotify n;
            n.code = LVN_ITEMACTIVATE;
            n.iItem = focused;
            n.lParam = m_rows[focused].param;
            Notify(n);
        }
        break;
    // Space toggles the check mark when there are check boxes. Otherwise it selects the focused
    // row, or toggles its selection with Control, and in a multiple selection the other rows stay
    // selected.
    case LVKEY_SPACE:
        if (focused < 0)
            break;
        if (HasCheckBoxes()) {
            const unsigned checked = (m_rows[focused].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
            ChangeState(focused, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
        } else if (keys & LVK_CONTROL) {
            ChangeState(focused, (m_rows[focused].state & LVIS_SELECTED) ? 0u : static_cast<unsigned>(LVIS_SELECTED), LVIS_SELECTED);
        } else {
            ChangeState(focused, LVIS_SELECTED, LVIS_SELECTED);
        }
        break;
    default:
        break;
    }
}

void utListView::OnSetFocus()
{
    m_hasFocus = true;
    Invalidate(-1);
}

void utListView::OnKillFocus()
{
    m_hasFocus = false;
    Invalidate(-1);
}
