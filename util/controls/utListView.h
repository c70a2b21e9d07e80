// The report-view list underneath the extended list control. GTK has no list view that draws
// rows on request or answers which part of a cell a point is on, so this is our own: items with
// their states, images and values, cells, columns in header order, the selection and focus rules
// of a desktop list, and the geometry of rows and cells. It knows nothing of windows: the control
// above it paints, feeds it mouse and keys, and hears its notifications through a sink.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Item fields a request carries.
enum : unsigned { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8, LVIF_INDENT = 0x10 };
// Item states; bits 8-11 hold the overlay image, bits 12-15 the state image (1 unchecked, 2 checked).
enum : unsigned {
    LVIS_FOCUSED = 0x1,
    LVIS_SELECTED = 0x2,
    LVIS_OVERLAYMASK = 0xF00,
    LVIS_STATEIMAGEMASK = 0xF000
};
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned i) { return i << 12; }
// Column fields and formats.
enum : unsigned { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8, LVCF_IMAGE = 0x10, LVCF_ORDER = 0x20 };
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3 };
// Window styles and extended styles.
enum : uint32_t {
    LVS_SINGLESEL = 0x4,
    LVS_SHOWSELALWAYS = 0x8,
    LVS_SORTASCENDING = 0x10,
    LVS_SORTDESCENDING = 0x20,
    LVS_OWNERDRAWFIXED = 0x400,
    LVS_OWNERDATA = 0x1000
};
enum : uint32_t { LVS_EX_SUBITEMIMAGES = 0x2, LVS_EX_CHECKBOXES = 0x4, LVS_EX_FULLROWSELECT = 0x20, LVS_EX_LABELTIP = 0x4000 };
// Hit-test answers; "on the item" is all three parts together.
enum : unsigned {
    LVHT_NOWHERE = 0x1,
    LVHT_ONITEMICON = 0x2,
    LVHT_ONITEMLABEL = 0x4,
    LVHT_ONITEMSTATEICON = 0x8,
    LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON
};
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3 };
enum : unsigned { LVFI_PARAM = 0x1, LVFI_STRING = 0x2, LVFI_PARTIAL = 0x8, LVFI_WRAP = 0x20 };
enum : unsigned { LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2 };
enum : int { LVSIL_SMALL = 1, LVSIL_STATE = 2 };
// Notifications of the list.
enum : int {
    LVN_ITEMCHANGED = 1,
    LVN_GETDISPINFO,
    LVN_INSERTITEM,
    LVN_DELETEITEM,
    LVN_DELETEALLITEMS,
    LVN_COLUMNCLICK,
    LVN_ITEMACTIVATE,
    NM_CLICK,
    NM_DBLCLK,
    NM_RCLICK
};
// Modifier keys of mouse and key input.
enum : unsigned { LVK_SHIFT = 0x1, LVK_CONTROL = 0x2 };
// Keys the list handles itself.
enum : int { LVKEY_SPACE = 32, LVKEY_UP = 1000, LVKEY_DOWN, LVKEY_HOME, LVKEY_END, LVKEY_PAGEUP, LVKEY_PAGEDOWN, LVKEY_SELECTALL, LVKEY_RETURN };

// Colours are 0xRRGGBB; the default background is the system window colour.
constexpr uint32_t CLR_DEFAULT = 0xFF000000u;

struct utLVRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const utLVRect&) const = default;
};

// One item or cell as requests carry it. A text may be the callback marker: the list then asks
// for it with the display-information notification whenever it needs it.
struct utLVItem {
    unsigned mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    std::wstring text;
    bool textCallback = false;
    int iImage = 0;
    intptr_t lParam = 0;
    int iIndent = 0;
};

struct utLVColumn {
    unsigned mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::wstring text;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};

struct utLVFindInfo {
    unsigned flags = 0;
    std::wstring text;
    intptr_t lParam = 0;
};

struct utLVHitTestInfo {
    int x = 0, y = 0;
    unsigned flags = 0;
    int iItem = -1;
    int iSubItem = -1;
};

struct utLVNotify {
    int code = 0;
    int iItem = -1;
    int iSubItem = 0;
    unsigned uNewState = 0, uOldState = 0, uChanged = 0;
    intptr_t lParam = 0;
    int x = 0, y = 0;
    utLVItem item;  // display information: what is asked (mask) and the answer
};

class utListViewSink {
public:
    virtual ~utListViewSink() = default;
    virtual intptr_t OnListNotify(utLVNotify& notify) = 0;
    // Item -1: the whole list needs repainting.
    virtual void OnListInvalidate(int /*item*/) {}
};

// Comparison of two item values for sorting, with the caller's value.
using utLVCompare = int (*)(intptr_t value1, intptr_t value2, intptr_t sortData);

class utListView {
public:
    struct ImageList {
        int cx = 0, cy = 0, count = 0;
    };
    using Measure = std::function<int(const std::wstring&)>;

    explicit utListView(uint32_t style = 0);

    void SetSink(utListViewSink* sink) { m_sink = sink; }
    uint32_t GetStyle() const { return m_style; }
    void SetStyle(uint32_t style) { m_style = style; }

    // Text width and line height in the list's font; without a measure a character is 7 pixels.
    void SetFont(Measure measure, int textHeight);
    int GetTextWidth(const std::wstring& text) const;
    // Pixels between the state image and the item's icon.
    void SetStateGap(int gap) { m_stateGap = gap; }
    void SetImageList(int kind, ImageList list);
    const ImageList* GetImageList(int kind) const;
    int GetRowHeight() const;

    // The area that shows rows, and how far it is scrolled (pixels).
    void SetClientSize(int width, int height);
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    void SetScrollPos(int x, int y);
    int GetScrollX() const { return m_scrollX; }
    int GetScrollY() const { return m_scrollY; }
    int GetTotalWidth() const;
    int GetTotalHeight() const { return GetItemCount() * GetRowHeight(); }
    int GetTopIndex() const;
    int GetCountPerPage() const;
    bool EnsureVisible(int item);

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    int InsertItem(const utLVItem& item);
    bool SetItem(const utLVItem& item);
    bool GetItem(utLVItem& item);
    std::wstring GetItemText(int item, int subItem);
    bool DeleteItem(int item);
    bool DeleteAllItems();
    int FindItem(const utLVFindInfo& find, int start = -1);
    bool SortItems(utLVCompare compare, intptr_t sortData);
    unsigned GetItemState(int item, unsigned mask) const;
    bool SetItemState(int item, unsigned state, unsigned mask);
    int GetNextItem(int start, unsigned flags) const;
    int GetSelectedCount() const;

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int InsertColumn(int index, const utLVColumn& column);
    bool DeleteColumn(int index);
    bool SetColumn(int index, const utLVColumn& column);
    bool GetColumn(int index, utLVColumn& column) const;
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    bool GetColumnOrderArray(int* order, int count) const;
    bool SetColumnOrderArray(int count, const int* order);

    uint32_t SetExtendedStyle(uint32_t style);
    uint32_t GetExtendedStyle() const { return m_exStyle; }
    bool SetBkColor(uint32_t colour);
    uint32_t GetBkColor() const { return m_bkColour; }

    bool GetItemRect(int item, utLVRect& rect, int code) const;
    bool GetSubItemRect(int item, int subItem, int code, utLVRect& rect) const;
    // Left and right of a column's header item in client coordinates.
    bool GetHeaderItemRect(int column, utLVRect& rect) const;
    int HitTest(utLVHitTestInfo& info) const;
    int SubItemHitTest(utLVHitTestInfo& info) const;

    // The list's own handling of input.
    void OnLButtonDown(int x, int y, unsigned keys);
    void OnLButtonDblClk(int x, int y, unsigned keys);
    void OnRButtonDown(int x, int y, unsigned keys);
    void OnKeyDown(int key, unsigned keys);
    void OnSetFocus();
    void OnKillFocus();
    bool HasFocus() const { return m_hasFocus; }

private:
    struct Cell {
        std::wstring text;
        bool callback = false;
        int image = 0;
    };
    struct Row {
        unsigned state = 0;
        int indent = 0;
        intptr_t param = 0;
        std::vector<Cell> cells;  // cells[0] is the item itself
    };
    struct Column {
        int fmt = LVCFMT_LEFT;
        int cx = 0;
        std::wstring text;
        int image = 0;
    };

    intptr_t Notify(utLVNotify& notify);
    void Invalidate(int item);
    bool ValidItem(int item) const { return item >= 0 && item < GetItemCount(); }
    bool HasCheckBoxes() const { return (m_exStyle & LVS_EX_CHECKBOXES) != 0; }
    int ColumnLeft(int column) const;
    int SortedPosition(const std::wstring& text);
    std::wstring CellText(int item, int subItem);
    void ChangeState(int item, unsigned state, unsigned mask);
    void SelectOnly(int item);
    void SelectRange(int from, int to);
    void MoveFocus(int item, unsigned keys);

    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    uint32_t m_bkColour = CLR_DEFAULT;
    utListViewSink* m_sink = nullptr;
    Measure m_measure;
    int m_textHeight = 15;
    int m_stateGap = 4;
    ImageList m_small, m_state;
    bool m_hasSmall = false, m_hasState = false;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_scrollX = 0, m_scrollY = 0;
    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    std::vector<int> m_order;  // column index at each header position
    int m_anchor = -1;
    bool m_hasFocus = false;
};
