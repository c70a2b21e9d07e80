/*
 * Keeps an application's item values, cell texts and column order beside a list view that shows
 * the rows. The view's own item value is a pointer to a heap record, which holds the caller's
 * value and one cell per column; GetItem, FindItem and SortItems translate between the two. Texts
 * of lists that do not sort themselves stay in the records, and the view fetches them through
 * OnListNotify. SetItem and the column calls change the view first and update the copies here only
 * once it has accepted. A record must have as many cells as there are columns, and at least one.
 */
#include "util/controls/CListBase.h"

#include <algorithm>

CListBase::CListBase(utListView& view) : m_view(view) { m_view.SetSink(this); }

// The rows go while the view can still be walked for their records; the sink is cleared last, so
// the view keeps no pointer to a destroyed object.
CListBase::~CListBase()
{
    DeleteAllItems();
    m_view.SetSink(nullptr);
}

// Asks the view directly, because this class's GetItem would hand back the caller's value in place
// of the record pointer. Null when the view has no such item.
CListBase::ITEM_DATA* CListBase::Record(int item)
{
    utLVItem it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    if (!m_view.GetItem(it))
        return nullptr;
    return reinterpret_cast<ITEM_DATA*>(it.lParam);
}

// Takes null, which is what a row holds once DeleteAllItems has cleared its value. The live count
// drops only for a real record.
void CListBase::FreeRecord(ITEM_DATA* record)
{
    if (!record)
        return;
    delete record;
    --m_liveRecords;
}

// Forgets the cell under the mouse, so the next move over a row counts as a new cell and asks for
// its tip again.
void CListBase::ResetToolTipCell()
{
    m_toolTipCell = ToolTipCell();
}

// ---- items ----

int CListBase::InsertItem(const utLVItem& item)
{
    // Returns the row the view chose, or a negative number on failure. The caller's value moves
    // into the record, since the view's value field is taken by the record pointer.
    if (item.iItem < 0)
        return -1;
    auto copy = std::make_unique<utLVItem>(item);
    auto record = std::make_unique<ITEM_DATA>();
    if (item.mask & LVIF_PARAM)
        record->value = item.lParam;
    utLVItem sent = item;
    sent.mask |= LVIF_PARAM;
    sent.lParam = reinterpret_cast<intptr_t>(record.get());
    // The list asks for texts when it needs them, unless it keeps them sorted itself.
    if ((item.mask & LVIF_TEXT) && !item.textCallback && !IsSortedList()) {
        sent.text.clear();
        sent.textCallback = true;
    }
    // Counted before the insert so that FreeRecord balances it if the view refuses the row. From
    // the release on, only the view's item value refers to the record, which is why the failure
    // path has to free it by hand.
    ++m_liveRecords;
    ITEM_DATA* raw = record.release();
    const int index = m_view.InsertItem(sent);
    if (index < 0) {
        FreeRecord(raw);
        return index;
    }
    // The view may place the row elsewhere than asked, so the cell copy takes the returned index.
    // Until the cells are filled here, a text request for this row finds none and goes to the
    // parent.
    copy->iItem = index;
    raw->cells.resize(std::max(1, GetColumnCount()));
    raw->cells[0] = std::move(copy);
    ResetToolTipCell();
    ToolTipCellReset();
    return index;
}

int CListBase::InsertItem(int item, const std::wstring& text, int image)
{
    utLVItem it;
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = item;
    it.text = text;
    it.iImage = image;
    return InsertItem(it);
}

int CListBase::SetItem(const utLVItem& item)
{
    // The upper bound keeps the cell index below inside the record; with no columns at all,
    // subitem 0 is still accepted.
    if (item.iItem < 0 || item.iSubItem < 0 || item.iSubItem >= std::max(1, GetColumnCount()))
        return 0;
    ITEM_DATA* record = Record(item.iItem);
    if (!record)
        return 0;
    int result = 1;
    // The list keeps the record as the item's value; only other fields reach it.
    if (item.mask & ~static_cast<unsigned>(LVIF_PARAM)) {
        // A change of the value alone skips this block and never reaches the view. If the view
        // refuses the other fields, the record stays as it was.
        utLVItem sent = item;
        sent.mask &= ~static_cast<unsigned>(LVIF_PARAM);
        if ((item.mask & LVIF_TEXT) && !item.textCallback && !IsSortedList()) {
            sent.text.clear();
            sent.textCallback = true;
        }
        result = m_view.SetItem(sent) ? 1 : 0;
        if (!result)
            return 0;
    }
    if (item.mask & LVIF_PARAM)
        record->value = item.lParam;
    // An existing cell takes only the fields named in the mask, so a new image leaves the old text
    // alone. A cell not set before is null and becomes a copy of the whole item.
    auto& cell = record->cells[item.iSubItem];
    if (cell) {
        if (item.mask & LVIF_IMAGE)
            cell->iImage = item.iImage;
        if (item.mask & LVIF_INDENT)
            cell->iIndent = item.iIndent;
        if (item.mask & LVIF_TEXT) {
            cell->text = item.text;
            cell->textCallback = item.textCallback;
        }
        cell->mask |= item.mask;
    } else {
        cell = std::make_unique<utLVItem>(item);
    }
    ResetToolTipCell();
    ToolTipCellReset();
    return result;
}

int CListBase::SetItemText(int item, int subItem, const std::wstring& text)
{
    utLVItem it;
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.iSubItem = subItem;
    it.text = text;
    return SetItem(it);
}

int CListBase::GetItem(utLVItem& item)
{
    if (item.iItem < 0 || item.iSubItem < 0 || item.iSubItem >= std::max(1, GetColumnCount()))
        return 0;
    if (!m_view.GetItem(item))
        return 0;
    // The view has just written the record pointer here; the caller must get its own value, or 0
    // for a row without a record.
    if (item.mask & LVIF_PARAM) {
        const ITEM_DATA* record = reinterpret_cast<const ITEM_DATA*>(item.lParam);
        item.lParam = record ? record->value : 0;
    }
    return 1;
}

std::wstring CListBase::GetItemText(int item, int subItem) { return m_view.GetItemText(item, subItem); }

int CListBase::DeleteItem(int item)
{
    ITEM_DATA* record = Record(item);
    if (!record || !m_view.DeleteItem(item))
        return 0;
    // Freed only after the view has dropped the row, so a refused deletion leaves the record in
    // use and a notification during it still finds a valid pointer.
    FreeRecord(record);
    return 1;
}

int CListBase::DeleteAllItems()
{
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        utLVItem it;
        it.mask = LVIF_PARAM;
        it.iItem = i;
        if (!m_view.GetItem(it))
            return 0;
        FreeRecord(reinterpret_cast<ITEM_DATA*>(it.lParam));
        // The row outlives its record until the view is emptied below, so its value is cleared to
        // keep a notification in between from following a freed pointer.
        it.lParam = 0;
        m_view.SetItem(it);
    }
    m_view.DeleteAllItems();
    return 1;
}

int CListBase::FindItem(const utLVFindInfo& find, int start)
{
    // A search by value cannot be left to the view, which would compare record pointers. The row
    // at start is tried last and only when wrapping: with 5 rows and start 2 the order is 3, 4, 0,
    // 1, 2. A start of -1 covers all rows in the first loop.
    if (!(find.flags & LVFI_PARAM))
        return m_view.FindItem(find, start);
    const int count = GetItemCount();
    auto matches = [&](int i) {
        const ITEM_DATA* record = Record(i);
        return record && record->value == find.lParam;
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

// The view passes record pointers; the caller's compare function gets the values stored in them,
// and the list itself travels as the view's sort data.
int CListBase::SortThunk(intptr_t record1, intptr_t record2, intptr_t self)
{
    auto* base = reinterpret_cast<CListBase*>(self);
    const auto* a = reinterpret_cast<const ITEM_DATA*>(record1);
    const auto* b = reinterpret_cast<const ITEM_DATA*>(record2);
    return base->m_sortCompare(a ? a->value : 0, b ? b->value : 0, base->m_sortData);
}

int CListBase::SortItems(utLVCompare compare, intptr_t sortData)
{
    if (!compare)
        return 0;
    m_sortCompare = compare;
    m_sortData = sortData;
    // Lowered while the view sorts, so that OnMouseMove leaves the tooltip alone while rows are
    // changing places.
    m_notSorting = false;
    const bool sorted = m_view.SortItems(&CListBase::SortThunk, reinterpret_cast<intptr_t>(this));
    m_notSorting = true;
    if (!sorted)
        return 0;
    ResetToolTipCell();
    ToolTipCellReset();
    return 1;
}

int CListBase::SetItemState(int item, unsigned state, unsigned mask)
{
    utLVItem it;
    it.mask = LVIF_STATE;
    it.iItem = item;
    it.state = state;
    it.stateMask = mask;
    return SetItem(it);
}

intptr_t CListBase::GetItemData(int item)
{
    const ITEM_DATA* record = Record(item);
    return record ? record->value : 0;
}

int CListBase::SetItemData(int item, intptr_t value)
{
    utLVItem it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = value;
    return SetItem(it);
}

bool CListBase::GetCheck(int item) const
{
    // State image 2 is the ticked box and 1 the empty one; SetCheck writes the same pair.
    return m_view.GetItemState(item, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

int CListBase::SetCheck(int item, bool checked)
{
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// ---- columns ----

void CListBase::MoveColumnOrder(int column, int order)
{
    // Keeps the orders a permutation of 0 to n-1 by shifting the columns between the old and new
    // place by one. With orders 0, 1, 2, 3, moving the first column to 2 gives 2, 0, 1, 3. The
    // column index must be valid.
    const int old = m_columns[column]->order;
    if (old == order)
        return;
    for (auto& c : m_columns) {
        if (old < order && c->order > old && c->order <= order)
            --c->order;
        else if (old > order && c->order >= order && c->order < old)
            ++c->order;
    }
    m_columns[column]->order = order;
}

int CListBase::InsertColumn(int index, const utLVColumn& column)
{
    if (index < 0 || index > GetColumnCount())
        return -1;
    utLVColumn copy = column;
    // The subitem number is not passed on: a column's subitem is its index, which is also its
    // cell's place in the records, and GetColumn answers with that.
    copy.mask &= ~static_cast<unsigned>(LVCF_SUBITEM);
    const int result = m_view.InsertColumn(index, copy);
    if (result < 0)
        return -1;
    if (result == 0)
        m_firstColumnFormat = column.fmt;
    auto data = std::make_unique<COLUMN_DATA>();
    // Without an order of its own the column is shown at its index. Columns at or after that place
    // move up: inserting at order 1 among 0, 1, 2 turns the old ones into 0, 2, 3.
    data->order = (column.mask & LVCF_ORDER) ? std::clamp(column.iOrder, 0, static_cast<int>(m_columns.size())) : result;
    for (auto& c : m_columns)
        if (c->order >= data->order)
            ++c->order;
    data->savedColumn = copy;
    data->savedColumn.mask |= LVCF_WIDTH;
    data->savedColumn.cx = 0;
    m_columns.insert(m_columns.begin() + result, std::move(data));
    // A record made before the first column already holds the first cell.
    if (GetColumnCount() > 1) {
        // An empty cell goes into each record at the new column's index, or the later cells would
        // belong to the wrong columns.
        for (int i = 0; i < GetItemCount(); ++i)
            if (ITEM_DATA* record = Record(i))
                record->cells.insert(record->cells.begin() + result, nullptr);
    }
    return result;
}

int CListBase::InsertColumn(int index, const std::wstring& heading, int format, int width)
{
    utLVColumn c;
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.text = heading;
    c.fmt = format;
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    return InsertColumn(index, c);
}

int CListBase::DeleteColumn(int index)
{
    if (index < 0 || index >= GetColumnCount() || !m_view.DeleteColumn(index))
        return 0;
    // Closes the gap the column leaves in the display order.
    const int order = m_columns[index]->order;
    for (auto& c : m_columns)
        if (c->order > order)
            --c->order;
    m_columns.erase(m_columns.begin() + index);
    // A record's last cell stays even when the last column goes, which keeps the minimum of one
    // cell that SetItem and InsertColumn count on.
    for (int i = 0; i < GetItemCount(); ++i)
        if (ITEM_DATA* record = Record(i); record && record->cells.size() > 1)
            record->cells.erase(record->cells.begin() + index);
    return 1;
}

int CListBase::SetColumn(int index, const utLVColumn& column)
{
    if (index < 0 || index >= GetColumnCount())
        return 0;
    utLVColumn copy = column;
    copy.mask &= ~static_cast<unsigned>(LVCF_SUBITEM);
    if (!m_view.SetColumn(index, copy))
        return 0;
    COLUMN_DATA& data = *m_columns[index];
    utLVColumn& saved = data.savedColumn;
    if (column.mask & LVCF_FMT)
        saved.fmt = column.fmt;
    if (column.mask & LVCF_IMAGE)
        saved.iImage = column.iImage;
    if (column.mask & LVCF_TEXT)
        saved.text = column.text;
    if (column.mask & LVCF_ORDER) {
        // Clamped to the existing places, since MoveColumnOrder stores the order as given.
        const int order = std::clamp(column.iOrder, 0, GetColumnCount() - 1);
        saved.iOrder = order;
        MoveColumnOrder(index, order);
    }
    saved.mask |= copy.mask;
    return 1;
}

int CListBase::GetColumn(int index, utLVColumn& column) const
{
    if (!m_view.GetColumn(index, column))
        return 0;
    if (column.mask & LVCF_ORDER)
        column.iOrder = m_columns[index]->order;
    if (column.mask & LVCF_SUBITEM)
        column.iSubItem = index;
    return 1;
}

const CListBase::COLUMN_DATA* CListBase::GetColumnData(int index) const
{
    return index >= 0 && index < static_cast<int>(m_columns.size()) ? m_columns[index].get() : nullptr;
}

int CListBase::GetColumnOrderArray(int* order, int count) const
{
    if (!order)
        return 0;
    // Turns the stored column-to-place numbers round into place-to-column: orders 2, 0, 1 give the
    // array 1, 2, 0. A negative count writes nothing and returns 0.
    const int n = std::min(count, static_cast<int>(m_columns.size()));
    for (int position = 0; position < n; ++position) {
        order[position] = -1;
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
            if (m_columns[c]->order == position)
                order[position] = c;
    }
    return std::max(0, n);
}

int CListBase::SetColumnOrderArray(int count, const int* order)
{
    if (count < 1 || !order)
        return 0;
    // Each index is checked before anything changes, because it is used on the column list
    // unchecked below.
    for (int i = 0; i < count; ++i)
        if (order[i] < 0 || order[i] >= GetColumnCount())
            return 0;
    if (!m_view.SetColumnOrderArray(count, order))
        return 0;
    // Works from the left, so a column already placed is not shifted by the later moves as long as
    // the array names each column once.
    for (int position = 0; position < count; ++position)
        MoveColumnOrder(order[position], position);
    return 1;
}

uint32_t CListBase::SetExtendedStyle(uint32_t style, uint32_t mask)
{
    const uint32_t previous = m_extendedStyle;
    // A mask of 0 replaces the whole style; otherwise only the masked bits change: 5 with style 2
    // and mask 3 becomes 6. The return value is the style before the call.
    m_extendedStyle = mask == 0 ? style : (m_extendedStyle & ~mask) | (style & mask);
    // Label tips are ours: the list never sees that bit.
    m_view.SetExtendedStyle(m_extendedStyle & ~static_cast<uint32_t>(LVS_EX_LABELTIP));
    return previous;
}

// ---- the text request ----

intptr_t CListBase::OnListNotify(utLVNotify& notify)
{
    if (notify.code != LVN_GETDISPINFO)
        return NotifyParent(notify);
    // A parent that reads the item's text while answering would bring the same request back here;
    // the nested one is turned away instead of recursing.
    if (m_inTextRequest)
        return 0;
    m_inTextRequest = true;
    const auto* record = reinterpret_cast<const ITEM_DATA*>(notify.item.lParam);
    const utLVItem* cell = nullptr;
    if (record && notify.item.iSubItem >= 0 && notify.item.iSubItem < static_cast<int>(record->cells.size()))
        cell = record->cells[notify.item.iSubItem].get();
    // The stored text answers only if the cell has one and was not itself set up as a callback;
    // those cells, and lists whose data the owner keeps, are left to the parent.
    if (!(m_view.GetStyle() & LVS_OWNERDATA) && (notify.item.mask & LVIF_TEXT) && cell && (cell->mask & LVIF_TEXT) &&
        !cell->textCallback) {
        notify.item.text = cell->text;
    } else {
        NotifyParent(notify);
    }
    m_inTextRequest = false;
    return 1;
}

// ---- input ----

void CListBase::CheckFromItem(int item, bool allSelected)
{
    // Read once before the loop, which may change this very item. The selected rows all get this
    // one state rather than each being flipped: clicking an empty box in a mixed selection ticks
    // them all.
    const bool checked = !GetCheck(item);
    if (allSelected) {
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            SetCheck(i, checked);
    }
    SetCheck(item, checked);
}

void CListBase::OnLButtonDown(int x, int y, unsigned keys)
{
    utLVHitTestInfo hit{x, y};
    const int item = SubItemHitTest(hit);
    // A click on the box is not passed to the view, so it leaves the selection alone. The other
    // selected rows follow only if the clicked row is selected too.
    if ((m_extendedStyle & LVS_EX_CHECKBOXES) && item >= 0 && hit.flags == LVHT_ONITEMSTATEICON) {
        CheckFromItem(item, GetItemState(item, LVIS_SELECTED) != 0);
        return;
    }
    m_view.OnLButtonDown(x, y, keys);
}

void CListBase::OnLButtonDblClk(int x, int y, unsigned keys)
{
    utLVHitTestInfo hit{x, y};
    const int item = SubItemHitTest(hit);
    // The second of two quick clicks arrives as a double click; handled like a single one, it
    // flips the box again.
    if ((m_extendedStyle & LVS_EX_CHECKBOXES) && item >= 0 && hit.flags == LVHT_ONITEMSTATEICON) {
        CheckFromItem(item, GetItemState(item, LVIS_SELECTED) != 0);
        return;
    }
    m_view.OnLButtonDblClk(x, y, keys);
}

void CListBase::OnKeyDown(int key, unsigned keys)
{
    // Space acts on the focused row and all selected ones, even if the focused row is not
    // selected, and the view does not see the key.
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (key == LVKEY_SPACE && (m_extendedStyle & LVS_EX_CHECKBOXES) && focused >= 0) {
        CheckFromItem(focused, true);
        return;
    }
    m_view.OnKeyDown(key, keys);
}

void CListBase::OnSetFocus()
{
    m_view.OnSetFocus();
    // After the view's own handling, the focus mark goes to the first selected row; OnKillFocus
    // takes it off again.
    const int selected = GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0)
        SetItemState(selected, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListBase::OnKillFocus()
{
    m_view.OnKillFocus();
    const int selected = GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0)
        SetItemState(selected, 0, LVIS_FOCUSED);
}

// Frees the records while the rows can still be read; the destructor's own call then finds no rows
// left.
void CListBase::OnDestroy() { DeleteAllItems(); }

// ---- tooltips ----

std::wstring CListBase::GetToolTipText(int, int, unsigned, bool&) { return {}; }

std::wstring CListBase::GetItemToolTipText(int) { return {}; }

CListBase::ToolTipAction CListBase::OnMouseMove(int x, int y, bool applicationActive)
{
    if (!applicationActive) {
        ResetToolTipCell();
        return ToolTipAction::None;
    }
    utLVHitTestInfo hit{x, y};
    int item = SubItemHitTest(hit);
    if (!m_notSorting)
        return ToolTipAction::None;
    // With tips per cell, a point in a row but outside its columns counts as off the rows.
    if (m_cellToolTips && hit.iSubItem < 0)
        item = -1;
    if (item < 0) {
        const bool wasShown = m_toolTipCell.item >= 0;
        ResetToolTipCell();
        return wasShown ? ToolTipAction::Pop : ToolTipAction::None;
    }
    const ToolTipCell cell{item, hit.iSubItem, hit.flags};
    // The hit flags are part of the cell, so moving from the icon to the label of one cell asks
    // again, while staying on the same part does nothing.
    if (cell == m_toolTipCell)
        return ToolTipAction::None;
    const bool sameItem = item == m_toolTipCell.item;
    m_toolTipCell = cell;
    if (m_cellToolTips) {
        m_labelTip = false;
        m_toolTipText = GetToolTipText(item, hit.iSubItem, hit.flags, m_labelTip);
    } else if (!sameItem) {
        m_toolTipText = GetItemToolTipText(item);
    } else {
        return ToolTipAction::None;
    }
    return m_toolTipText.empty() ? ToolTipAction::Pop : ToolTipAction::Show;
}

void CListBase::OnToolTipHidden(bool applicationActive, bool mouseOverRows)
{
    // With the mouse still over the rows the cell is remembered, so a tip that has gone does not
    // come straight back for the same cell.
    if (!applicationActive || !mouseOverRows)
        ResetToolTipCell();
}
