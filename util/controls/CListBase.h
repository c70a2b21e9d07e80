// The extended list control's logic, between its callers and the list underneath
// (utListView): it keeps its own copy of every item and cell (the list asks it for texts on
// demand), one record per column, toggles the check boxes of all selected items together, hands
// sorting the owners' values, decides which cell tooltip to show, draws rows, and refines the hit
// test so that a point counts as on a cell's label only where its text really is.
// The requests keep the list's names; the window (CListCtrlEx) only routes input to it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/controls/CListPainter.h"
#include "util/controls/utListView.h"

class CListBase : public utListViewSink {
public:
    struct COLUMN_DATA {
        bool listed = true;
        bool switchable = false;
        bool shown = true;
        int savedWidth = 0;
        int order = 0;             // the column's position among all columns
        utLVColumn savedColumn;    // the caller's definition, with its own text
    };
    struct ITEM_DATA {
        intptr_t value = 0;                            // the owner's item value
        std::vector<std::unique_ptr<utLVItem>> cells;  // one per column; empty until first set
    };

    explicit CListBase(utListView& view);
    ~CListBase() override;
    CListBase(const CListBase&) = delete;
    CListBase& operator=(const CListBase&) = delete;

    utListView& GetView() { return m_view; }
    const utListView& GetView() const { return m_view; }

    // List requests.
    int InsertItem(const utLVItem& item);
    int InsertItem(int item, const std::wstring& text, int image = 0);
    int SetItem(const utLVItem& item);
    int SetItemText(int item, int subItem, const std::wstring& text);
    int GetItem(utLVItem& item);
    std::wstring GetItemText(int item, int subItem);
    int DeleteItem(int item);
    int DeleteAllItems();
    int FindItem(const utLVFindInfo& find, int start = -1);
    int SortItems(utLVCompare compare, intptr_t sortData);
    int InsertColumn(int index, const utLVColumn& column);
    int InsertColumn(int index, const std::wstring& heading, int format = LVCFMT_LEFT, int width = -1);
    int DeleteColumn(int index);
    int SetColumn(int index, const utLVColumn& column);
    int GetColumn(int index, utLVColumn& column) const;
    int GetColumnWidth(int index) const { return m_view.GetColumnWidth(index); }
    int SetColumnWidth(int index, int width) { return m_view.SetColumnWidth(index, width) ? 1 : 0; }
    int GetColumnOrderArray(int* order, int count) const;
    int SetColumnOrderArray(int count, const int* order);
    // A zero mask sets every bit; otherwise only the masked bits change. Answers the previous style.
    uint32_t SetExtendedStyle(uint32_t style, uint32_t mask = 0);
    uint32_t GetExtendedStyle() const { return m_extendedStyle; }
    int SetBkColor(uint32_t colour) { return m_view.SetBkColor(colour) ? 1 : 0; }
    int GetItemRect(int item, utLVRect& rect, int code) const;
    int GetSubItemRect(int item, int subItem, int code, utLVRect& rect) const;
    int HitTest(utLVHitTestInfo& info);
    int SubItemHitTest(utLVHitTestInfo& info) { return HitTest(info); }

    // Plain conveniences over the requests above.
    int GetItemCount() const { return m_view.GetItemCount(); }
    int GetColumnCount() const { return m_view.GetColumnCount(); }
    unsigned GetItemState(int item, unsigned mask) const { return m_view.GetItemState(item, mask); }
    int SetItemState(int item, unsigned state, unsigned mask);
    intptr_t GetItemData(int item);
    int SetItemData(int item, intptr_t value);
    bool GetCheck(int item) const;
    int SetCheck(int item, bool checked);
    int GetNextItem(int start, unsigned flags) const { return m_view.GetNextItem(start, flags); }
    int GetSelectedCount() const { return m_view.GetSelectedCount(); }
    bool EnsureVisible(int item) { return m_view.EnsureVisible(item); }
    const COLUMN_DATA* GetColumnData(int index) const;
    // Records alive; every item has one.
    size_t GetRecordCount() const { return m_liveRecords; }

    // Cell tooltips: the text comes from GetToolTipText per cell instead of per item.
    void SetCellToolTips(bool on) { m_cellToolTips = on; }
    bool HasCellToolTips() const { return m_cellToolTips; }

    // Window messages, as the window hands them on: check-box clicks and the space bar are
    // handled here, everything else goes on to the list's own handling.
    void OnLButtonDown(int x, int y, unsigned keys);
    void OnLButtonDblClk(int x, int y, unsigned keys);
    void OnKeyDown(int key, unsigned keys);
    void OnSetFocus();
    void OnKillFocus();
    void OnDestroy();

    // Tooltip of the cell under the mouse.
    struct ToolTipCell {
        int item = -1, subItem = -1;
        unsigned flags = 0;
        bool operator==(const ToolTipCell&) const = default;
    };
    enum class ToolTipAction { None, Pop, Show };
    ToolTipAction OnMouseMove(int x, int y, bool applicationActive);
    // The tooltip hid itself: the cell stays only while the mouse is still over the rows.
    void OnToolTipHidden(bool applicationActive, bool mouseOverRows);
    const std::wstring& GetCurrentToolTipText() const { return m_toolTipText; }
    const ToolTipCell& GetToolTipCell() const { return m_toolTipCell; }
    bool IsLabelTip() const { return m_labelTip; }

    // Row painting and the geometry it rests on.
    virtual void DrawSmallIcon(CListPainter& dc, const utLVItem& item, const utLVRect& rect);
    virtual void DrawStateIcon(CListPainter& dc, const utLVItem& item, const utLVRect& rect);
    virtual void DrawSubItemText(CListPainter& dc, const utLVItem& item, const utLVColumn& column, const utLVRect& rect);
    virtual std::wstring GetToolTipText(int item, int subItem, unsigned hitFlags, bool& labelTip);
    virtual std::wstring GetItemToolTipText(int item);
    void DrawItem(CListPainter& dc, int item);
    std::optional<utLVItem> GetItemWithText(int item, int subItem);
    utLVRect GetStateIconRect(int item);
    bool GetLabelExtent(int item, int subItem, utLVRect& rect);
    int GetStateImageMargin() const { return m_stateImageMargin; }

    // utListViewSink: the list's notifications; the text request is answered here, the rest
    // goes to the parent.
    intptr_t OnListNotify(utLVNotify& notify) override;

protected:
    // Hands a notification to the parent window; answers the parent's result.
    virtual intptr_t NotifyParent(utLVNotify& /*notify*/) { return 0; }
    // The tooltip cell was reset by a change of the rows: the window asks for a fresh mouse move.
    virtual void ToolTipCellReset() {}

private:
    ITEM_DATA* Record(int item);
    void FreeRecord(ITEM_DATA* record);
    bool IsSortedList() const { return (m_view.GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }
    void ResetToolTipCell();
    void MoveColumnOrder(int column, int order);
    void CheckFromItem(int item, bool allSelected);
    static int SortThunk(intptr_t record1, intptr_t record2, intptr_t self);

    utListView& m_view;
    std::vector<std::unique_ptr<COLUMN_DATA>> m_columns;
    size_t m_liveRecords = 0;
    uint32_t m_extendedStyle = 0;
    bool m_cellToolTips = false;
    std::wstring m_toolTipText;
    ToolTipCell m_toolTipCell;
    bool m_labelTip = false;
    bool m_notSorting = true;
    int m_stateImageMargin = 4;
    bool m_marginComputed = false;
    int m_firstColumnFormat = LVCFMT_LEFT;
    utLVCompare m_sortCompare = nullptr;
    intptr_t m_sortData = 0;
    bool m_inTextRequest = false;
};
