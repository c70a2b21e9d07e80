// The extended list control's logic on its list, without a window: records and the text
// request, check boxes, sorting and finding by the owners' values, columns, geometry, hit test,
// tooltips and row painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "util/controls/CListBase.h"

namespace {
// Rows answer notifications like a parent window: texts the records lack come from here.
class TestList : public CListBase {
public:
    using CListBase::CListBase;
    // Filled by NotifyParent in call order, so back() is the latest notification. A test that
    // cares about one action clears it first or counts by code.
    std::vector<utLVNotify> notes;
    int invalidations = 0;
    // Left empty, each cell has an empty tooltip text.
    std::function<std::wstring(int, int, unsigned)> tip;
    // Runs while the list is still waiting for a text, which lets a test call back into the list
    // in the middle of a request.
    std::function<void()> duringTextRequest;

    std::wstring GetToolTipText(int item, int subItem, unsigned flags, bool&) override
    {
        return tip ? tip(item, subItem, flags) : std::wstring();
    }
    void OnListInvalidate(int) override { ++invalidations; }
    int Count(int code) const
    {
        return static_cast<int>(std::count_if(notes.begin(), notes.end(), [code](const utLVNotify& n) { return n.code == code; }));
    }

protected:
    // Stands in for the parent window. The copy is taken before the answer is written, so a
    // recorded LVN_GETDISPINFO shows the request as the list sent it and not the text given back.
    intptr_t NotifyParent(utLVNotify& n) override
    {
        notes.push_back(n);
        if (n.code == LVN_GETDISPINFO) {
            n.item.text = L"from parent";
            n.item.iImage = 5;
            if (duringTextRequest)
                duringTextRequest();
        }
        return 0;
    }
};

// Records what a row paints.
class RecordingPainter : public CListPainter {
public:
    // One paint call. A field that the kind has no use for keeps its default, for instance list
    // and index outside an image.
    struct Op {
        char kind = 0;  // F fill, T text, I image, R focus rectangle
        utLVRect rect;
        uint32_t colour = 0;
        std::wstring text;
        int list = 0, index = 0;
        bool selected = false;
        Align align = AlignLeft;
    };
    std::vector<Op> ops;
    // Text colour arrives in a call of its own before the text, so it is held here until DrawText
    // copies it into the operation.
    uint32_t textColour = 0;

    static Op Make(char kind, const utLVRect& rect, uint32_t colour = 0)
    {
        Op op;
        op.kind = kind;
        op.rect = rect;
        op.colour = colour;
        return op;
    }

    uint32_t GetSysColour(SysColour which) override
    {
        // Indexed directly by the SysColour value, so the order has to match that enumeration. All
        // five values differ, even the near-white highlight text (0xFEFEFE) and the white ground
        // (0xFFFFFF), so an expectation can tell which system colour was used.
        static const uint32_t colours[] = {0xFFFFFF, 0x000000, 0x3399FF, 0xFEFEFE, 0xF0F0F0};
        return colours[which];
    }
    void FillSolidRect(const utLVRect& r, uint32_t c) override { ops.push_back(Make('F', r, c)); }
    void SetTextColour(uint32_t c) override { textColour = c; }
    void SetTextBkColour(uint32_t) override {}
    void DrawText(const std::wstring& t, const utLVRect& r, Align a) override
    {
        Op op = Make('T', r, textColour);
        op.text = t;
        op.align = a;
        ops.push_back(op);
    }
    // The position and size become a rectangle with exclusive right and bottom edges: x 20 and
    // width 16 give 20..36.
    bool DrawImage(int list, int index, int x, int y, int w, int h, int, bool selected) override
    {
        Op op = Make('I', {x, y, x + w, y + h});
        op.list = list;
        op.index = index;
        op.selected = selected;
        ops.push_back(op);
        return true;
    }
    void DrawFocusRect(const utLVRect& r) override { ops.push_back(Make('R', r)); }

    // Keeps the paint order within one kind, so tests can index the result. The order between
    // kinds, such as a fill before a text, is lost here.
    std::vector<Op> Of(char kind) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
};

// 6 pixels a character, rows 18 high (16-pixel images). Column "Name" 0..150, "Tool" 150..250.
// In the first column: state image 0..16, 4 pixels gap, icon 20..36, label 36..150.
class ListBase : public ::testing::Test {
protected:
    // Must be declared before the list, which is built on it and still deletes its rows from it
    // when destroyed. Members are destroyed in reverse order, so the view goes last.
    utListView view{LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED};
    TestList list{view};

    void SetUp() override
    {
        view.SetFont([](const std::wstring& t) { return static_cast<int>(t.size()) * 6; }, 13);
        // Wider than the two columns together (250), which leaves 250..400 as a place to the right
        // of all cells.
        view.SetClientSize(400, 200);
        view.SetImageList(LVSIL_SMALL, {16, 16, 6});
        ASSERT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150), 0);
        ASSERT_EQ(list.InsertColumn(1, L"Tool", LVCFMT_LEFT, 100), 1);
    }

    // Appends a row and returns its index. The value is the owner's own number for the row. The
    // second column's text needs a separate call because the inserted item describes the first
    // cell only.
    int Add(const std::wstring& name, const std::wstring& tool, intptr_t value, int image = 1)
    {
        utLVItem it;
        it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        it.iItem = list.GetItemCount();
        it.text = name;
        it.iImage = image;
        it.lParam = value;
        const int index = list.InsertItem(it);
        list.SetItemText(index, 1, tool);
        return index;
    }
    // Adds to the selection; items selected earlier stay selected.
    void Select(std::initializer_list<int> items)
    {
        for (int i : items)
            list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Client y of the middle of a row while nothing is scrolled: row 2 covers 36..54, so its
    // middle is 45.
    static int RowMiddle(int item) { return item * 18 + 9; }
};
}  // namespace

TEST_F(ListBase, RecordsHoldTheTextsTheListAsksFor)
{
    Add(L"Pocket", L"End mill", 7);
    // The list itself holds the callback marker; the text comes from the record.
    EXPECT_EQ(list.GetItemText(0, 0), L"Pocket");
    EXPECT_EQ(list.GetItemText(0, 1), L"End mill");
    // Both texts were delivered without a single question to the parent.
    EXPECT_EQ(list.Count(LVN_GETDISPINFO), 0);
    // A cell the caller left to itself (the callback marker) is asked of the parent, which sees the
    // record, not the owner's value.
    utLVItem later;
    later.mask = LVIF_TEXT;
    later.iItem = 0;
    later.iSubItem = 1;
    later.textCallback = true;
    ASSERT_EQ(list.SetItem(later), 1);
    EXPECT_EQ(list.GetItemText(0, 1), L"from parent");
    ASSERT_EQ(list.Count(LVN_GETDISPINFO), 1);
    // The 7 is the owner's value. The request carries the list's own value for the row instead,
    // and that one is not zero.
    EXPECT_NE(list.notes.back().item.lParam, 7);
    EXPECT_NE(list.notes.back().item.lParam, 0);
    // A parent that asks for a text while answering one gets nothing back (no recursion).
    std::wstring inner = L"unset";
    list.duringTextRequest = [&] {
        list.duringTextRequest = nullptr;
        inner = list.GetItemText(0, 1);
    };
    EXPECT_EQ(list.GetItemText(0, 1), L"from parent");
    // The starting text "unset" is gone, which proves that the inner request was made and came
    // back empty, while the outer one above still got its answer.
    EXPECT_EQ(inner, L"");
}

TEST_F(ListBase, AListSortedByItsTextsKeepsTheTextsItself)
{
    utListView sortedView{LVS_SORTASCENDING};
    TestList sorted{sortedView};
    sorted.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    // Each name is inserted at index 0. Without sorting, the rows would end up as Profile, Area
    // clear, Drill, so the expected first and last rows can only come from the sort style.
    for (const wchar_t* name : {L"Drill", L"Area clear", L"Profile"})
        sorted.InsertItem(0, name);
    EXPECT_EQ(sorted.GetItemText(0, 0), L"Area clear");
    EXPECT_EQ(sorted.GetItemText(2, 0), L"Profile");
}

// Each row has two values: the one the owner set, seen through the list's own calls, and the one
// stored in the underlying view. The test reads both and checks that they are not mixed up.
TEST_F(ListBase, ItemValuesAreTheOwnersWhileTheListCarriesTheRecord)
{
    Add(L"Pocket", L"End mill", 7);
    Add(L"Profile", L"V-bit", 8);
    utLVItem get;
    get.mask = LVIF_PARAM;
    get.iItem = 1;
    ASSERT_EQ(list.GetItem(get), 1);
    EXPECT_EQ(get.lParam, 8);
    // A change notification carries the record the list keeps as the item's value.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(list.Count(LVN_ITEMCHANGED), 1);
    utLVItem raw;
    raw.mask = LVIF_PARAM;
    raw.iItem = 1;
    // Asks the view directly, past the extended list, to see the value that is really stored
    // there.
    ASSERT_TRUE(view.GetItem(raw));
    EXPECT_EQ(list.notes.back().lParam, raw.lParam);
    EXPECT_NE(raw.lParam, 8);

    // Setting only the value leaves the list alone; get-item and find-item see the new value.
    list.notes.clear();
    // Taken after the selection change, so that only a repaint caused by setting the value would
    // make a difference.
    const int paintsBefore = list.invalidations;
    EXPECT_EQ(list.SetItemData(1, 42), 1);
    EXPECT_TRUE(list.notes.empty());
    EXPECT_EQ(list.invalidations, paintsBefore);
    // The request still has its mask and item index from above, so it reads the same row again.
    ASSERT_EQ(list.GetItem(get), 1);
    EXPECT_EQ(get.lParam, 42);
    EXPECT_EQ(list.FindItem({LVFI_PARAM, L"", 42}), 1);
    // The old value must be gone, or a search would still lead to this row.
    EXPECT_EQ(list.FindItem({LVFI_PARAM, L"", 8}), -1);
}

TEST_F(ListBase, FindItemByValueStartsAfterTheStartAndWrapsOnRequest)
{
    for (intptr_t v : {5, 6, 5, 7})
        Add(L"Row", L"", v);
    // The rows hold 5, 6, 5, 7. The start row itself is not examined, and -1 begins at row 0.
    // Looking for 5 from row 2 leaves only row 3 and fails; with wrapping it goes on to row 0. The
    // value 9 is in no row, so even a wrapped search has to end with -1.
    struct Case {
        unsigned flags;
        intptr_t value;
        int start, expected;
    } cases[] = {
        {LVFI_PARAM, 5, -1, 0}, {LVFI_PARAM, 5, 0, 2}, {LVFI_PARAM, 5, 2, -1},
        {LVFI_PARAM | LVFI_WRAP, 5, 2, 0}, {LVFI_PARAM | LVFI_WRAP, 6, 3, 1}, {LVFI_PARAM | LVFI_WRAP, 9, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindItem({c.flags, L"", c.value}, c.start), c.expected) << c.value << " from " << c.start;
    // Without the value flag the list finds by text.
    EXPECT_EQ(list.FindItem({LVFI_STRING, L"row", 0}, 1), 2);
}

TEST_F(ListBase, SortingHandsTheComparisonTheOwnersValues)
{
    for (intptr_t v : {30, 10, 20})
        Add(L"Row " + std::to_wstring(v), L"", v);
    // Static so that the comparison below can reach it without capturing anything. Being static it
    // outlives one run of the test, hence the clear.
    static std::vector<intptr_t> seen;
    seen.clear();
    auto byValue = [](intptr_t a, intptr_t b, intptr_t data) -> int {
        // Both arguments are kept for the loop below: if the list passed on its internal values,
        // they would not be among 10, 20 and 30.
        seen.push_back(a);
        seen.push_back(b);
        EXPECT_EQ(data, 99);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    ASSERT_EQ(list.SortItems(byValue, 99), 1);
    for (intptr_t v : seen)
        EXPECT_TRUE(v == 10 || v == 20 || v == 30) << v;
    EXPECT_EQ(list.GetItemText(0, 0), L"Row 10");
    EXPECT_EQ(list.GetItemText(2, 0), L"Row 30");
    // The owner's value moved together with its row.
    EXPECT_EQ(list.GetItemData(1), 20);
}

TEST_F(ListBase, CheckBoxClickOnASelectedItemSetsAllSelectedToItsOpposite)
{
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    for (int i = 0; i < 5; ++i)
        Add(L"Row", L"", i);
    list.SetCheck(1, true);  // the clicked one: checked, so all selected become unchecked
    list.SetCheck(3, false);
    Select({1, 2, 3});
    // x 10 lies inside the check box. The clicked row decides for the whole selection: row 1 is
    // checked, so rows 1 to 3 all become unchecked, including 2 and 3, which already were.
    list.OnLButtonDown(10, RowMiddle(1), 0);
    for (int i : {1, 2, 3})
        EXPECT_FALSE(list.GetCheck(i)) << i;
    // Row 2 is now unchecked, so the same rule checks all three.
    list.OnLButtonDown(10, RowMiddle(2), 0);
    for (int i : {1, 2, 3})
        EXPECT_TRUE(list.GetCheck(i)) << i;
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_EQ(list.GetSelectedCount(), 3);

    // An unselected item's box changes only that item, and the selection stays.
    list.OnLButtonDown(10, RowMiddle(4), 0);
    EXPECT_TRUE(list.GetCheck(4));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_EQ(list.GetSelectedCount(), 3);
    EXPECT_EQ(list.GetItemState(4, LVIS_SELECTED), 0u);
    // A double-click on a box follows the same rule.
    list.OnLButtonDblClk(10, RowMiddle(4), 0);
    EXPECT_FALSE(list.GetCheck(4));
    // The double-click was used up by the box and did not go to the parent as NM_DBLCLK.
    EXPECT_EQ(list.Count(NM_DBLCLK), 0);

    // A click on the text is the list's: it selects that item alone.
    list.OnLButtonDown(60, RowMiddle(4), 0);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_FALSE(list.GetCheck(4));
}

TEST_F(ListBase, SpaceBarFlipsTheFocusedBoxForAllSelectedElseReachesTheList)
{
    for (int i = 0; i < 3; ++i)
        Add(L"Row", L"", i);
    // Check boxes off: the list's own handling selects the focused item.
    list.SetItemState(2, LVIS_FOCUSED, LVIS_FOCUSED);
    // The same key has two meanings. With check boxes off it selects the focused row; with them
    // on, the second press below sets the boxes of the selected rows from the focused row's box.
    list.OnKeyDown(LVKEY_SPACE, 0);
    EXPECT_NE(list.GetItemState(2, LVIS_SELECTED), 0u);

    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    Select({0, 2});
    list.OnKeyDown(LVKEY_SPACE, 0);
    EXPECT_TRUE(list.GetCheck(0));
    // Row 1 is not selected, so its box is left alone.
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(2));

    // No focused item: the key reaches the list, which has nothing to flip.
    list.SetItemState(2, 0, LVIS_FOCUSED);
    list.OnKeyDown(LVKEY_SPACE, 0);
    // Both boxes were checked by the previous press, so a flip in spite of the missing focus would
    // show up here as unchecked.
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(2));
}

TEST_F(ListBase, FocusChangeMovesTheFocusedStateOfTheFirstSelectedItem)
{
    for (int i = 0; i < 3; ++i)
        Add(L"Row", L"", i);
    Select({1, 2});
    // Rows 1 and 2 are selected and none is focused yet; the first of them, row 1, gets the
    // focused state. Losing the focus takes it away again, and the search then returns -1.
    list.OnSetFocus();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_TRUE(view.HasFocus());
    list.OnKillFocus();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_FALSE(view.HasFocus());
}

TEST_F(ListBase, DeletingFreesRecordsAndTheirCells)
{
    for (int i = 0; i < 4; ++i)
        Add(L"Row", L"Tool", i);
    EXPECT_EQ(list.GetRecordCount(), 4u);
    EXPECT_EQ(list.DeleteItem(1), 1);
    // A row that does not exist gives 0 and costs no record: the count below drops from 4 to 3 for
    // the one real deletion.
    EXPECT_EQ(list.DeleteItem(7), 0);
    EXPECT_EQ(list.GetRecordCount(), 3u);
    // The values were 0, 1, 2, 3. With row 1 gone, the row that held 2 moves up to index 1.
    EXPECT_EQ(list.GetItemData(1), 2);
    EXPECT_EQ(list.DeleteAllItems(), 1);
    EXPECT_EQ(list.GetRecordCount(), 0u);
    EXPECT_EQ(view.GetItemCount(), 0);
    // Going away deletes the rows first, while the list is still there.
    utListView otherView;
    {
        TestList other{otherView};
        other.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
        other.InsertItem(0, L"One");
        other.InsertItem(1, L"Two");
        ASSERT_EQ(otherView.GetItemCount(), 2);
    }
    // The view outlives the list on purpose, so that it can still be asked whether the list's
    // destructor removed both rows.
    EXPECT_EQ(otherView.GetItemCount(), 0);
}

TEST_F(ListBase, RequestsOutOfRangeFailBeforeChangingAnything)
{
    Add(L"Pocket", L"End mill", 7);
    // One request is reused with one index wrong at a time, so each refusal has a single cause.
    utLVItem bad;
    bad.mask = LVIF_TEXT;
    bad.text = L"x";
    bad.iItem = -1;
    EXPECT_EQ(list.InsertItem(bad), -1);
    bad.iItem = 0;
    // With two columns the valid cells are 0 and 1, so 2 is the first one past the end.
    bad.iSubItem = 2;
    EXPECT_EQ(list.SetItem(bad), 0);
    EXPECT_EQ(list.GetItem(bad), 0);
    bad.iSubItem = 0;
    bad.iItem = 5;
    EXPECT_EQ(list.SetItem(bad), 0);
    // Columns may be inserted up to the current count, which appends. With two columns 2 would be
    // allowed, while 3 would leave a gap.
    EXPECT_EQ(list.InsertColumn(3, L"Far"), -1);
    EXPECT_EQ(list.InsertColumn(-1, L"Before"), -1);
    EXPECT_EQ(list.DeleteColumn(2), 0);
    utLVColumn col;
    col.mask = LVCF_TEXT;
    EXPECT_EQ(list.SetColumn(2, col), 0);
    // Column 2 does not exist. Below, the same array with a count of 0 is refused as well.
    const int order[] = {0, 2};
    EXPECT_EQ(list.SetColumnOrderArray(2, order), 0);
    EXPECT_EQ(list.SetColumnOrderArray(0, order), 0);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), L"Pocket");
    EXPECT_EQ(list.GetRecordCount(), 1u);
}

TEST_F(ListBase, ColumnRecordsFollowInsertionOrderAndDeletion)
{
    Add(L"Pocket", L"End mill", 7);
    utLVColumn time;
    time.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_ORDER | LVCF_SUBITEM;
    time.text = L"Time";
    time.cx = 60;
    // Index and display position are separate: the column becomes number 1 but is shown first.
    time.iOrder = 0;
    // A number that must have no effect: the record drops the LVCF_SUBITEM bit, and a column
    // reports its own index as its sub-item.
    time.iSubItem = 9;
    ASSERT_EQ(list.InsertColumn(1, time), 1);
    int order[3] = {};
    ASSERT_EQ(list.GetColumnOrderArray(order, 3), 3);
    // The order was 0, 1. Inserting at index 1 renumbers the old column 1 to 2, and the new column
    // 1 goes in front: 1, 0, 2.
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 0, 2}));
    const CListBase::COLUMN_DATA* data = list.GetColumnData(1);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->listed && data->shown && !data->switchable);
    EXPECT_EQ(data->savedColumn.text, L"Time");
    EXPECT_EQ(data->savedColumn.mask & (LVCF_SUBITEM | LVCF_WIDTH), static_cast<unsigned>(LVCF_WIDTH));
    // The width bit is kept, but the record's width is 0 and not the 60 that was asked for.
    EXPECT_EQ(data->savedColumn.cx, 0);
    // The new column's cell is empty and the tool's text moved along with its column.
    EXPECT_EQ(list.GetItemText(0, 2), L"End mill");
    EXPECT_EQ(list.GetItemText(0, 1), L"");

    const int reorder[] = {2, 1, 0};
    ASSERT_EQ(list.SetColumnOrderArray(3, reorder), 1);
    ASSERT_EQ(list.GetColumnOrderArray(order, 3), 3);
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 1, 0}));
    utLVColumn get;
    get.mask = LVCF_ORDER | LVCF_SUBITEM | LVCF_TEXT;
    ASSERT_EQ(list.GetColumn(2, get), 1);
    // The order now begins with column 2, so its display position is 0.
    EXPECT_EQ(get.iOrder, 0);
    EXPECT_EQ(get.iSubItem, 2);

    ASSERT_EQ(list.DeleteColumn(2), 1);
    ASSERT_EQ(list.GetColumnOrderArray(order, 5), 2);
    // Removing column 2 from 2, 1, 0 leaves 1, 0. No remaining column has a higher index, so none
    // is renumbered.
    EXPECT_EQ(std::vector<int>(order, order + 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(list.GetItemText(0, 0), L"Pocket");

    // Setting an order moves the columns in between by one.
    utLVColumn move;
    move.mask = LVCF_ORDER;
    move.iOrder = 0;
    ASSERT_EQ(list.SetColumn(0, move), 1);
    ASSERT_EQ(list.GetColumnOrderArray(order, 2), 2);
    EXPECT_EQ(std::vector<int>(order, order + 2), (std::vector<int>{0, 1}));
}

TEST_F(ListBase, ExtendedStyleKeepsMaskedBitsAndHidesLabelTipsFromTheList)
{
    // The return value is the style before the change, here 0. The label tip bit is known to the
    // list alone; the view below sees only the check boxes.
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_LABELTIP), 0u);
    EXPECT_EQ(view.GetExtendedStyle(), static_cast<uint32_t>(LVS_EX_CHECKBOXES));
    // With a mask, only the masked bits change, so the two earlier styles survive. A style of 0
    // with a mask clears just those bits.
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES),
              static_cast<uint32_t>(LVS_EX_CHECKBOXES | LVS_EX_LABELTIP));
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<uint32_t>(LVS_EX_CHECKBOXES | LVS_EX_LABELTIP | LVS_EX_SUBITEMIMAGES));
    list.SetExtendedStyle(0, LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<uint32_t>(LVS_EX_LABELTIP | LVS_EX_SUBITEMIMAGES));
    // Without a mask the whole style is replaced, so the bits that are not named are cleared.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<uint32_t>(LVS_EX_FULLROWSELECT));
}

TEST_F(ListBase, HitTestPutsTheLabelOnlyWhereTheTextIs)
{
    Add(L"Pocket", L"End mill", 7);  // label text 36 + 4 wide from 36; tool 48 + 12 from 150
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    // All at y 5, inside row 0. The text of the first cell covers 36..76 and that of the second
    // 150..210, so 70 and 200 are on a label, while 100 and 230 are only on the item.
    struct Case {
        int x;
        unsigned flags;
        int subItem;
    } cases[] = {
        {1, LVHT_NOWHERE, 0},           // left of the check box's margin
        {10, LVHT_ONITEMSTATEICON, 0},  // the check box
        {25, LVHT_ONITEMICON, 0},
        {70, LVHT_ONITEMLABEL, 0},
        {100, LVHT_ONITEM, 0},  // right of the text, still the first cell
        {200, LVHT_ONITEMLABEL, 1},
        {230, LVHT_ONITEM, 1},
    };
    for (const Case& c : cases) {
        utLVHitTestInfo hit{c.x, 5};
        // The row is returned even for x 1, where the flags say nowhere, so callers that care
        // about the exact place have to look at the flags.
        EXPECT_EQ(list.HitTest(hit), 0) << c.x;
        EXPECT_EQ(hit.flags, c.flags) << c.x;
        EXPECT_EQ(hit.iSubItem, c.subItem) << c.x;
    }
    utLVHitTestInfo below{70, 40};
    EXPECT_EQ(list.HitTest(below), -1);
    utLVHitTestInfo beyond{300, 5};
    EXPECT_EQ(list.HitTest(beyond), -1);
}

TEST_F(ListBase, SubItemImagesGiveCellsAnIconBeforeTheirLabel)
{
    Add(L"Pocket", L"End mill", 7);
    utLVRect icon, label;
    // Without the sub-item image style a cell beyond the first has no icon rectangle, and the
    // request fails.
    EXPECT_EQ(list.GetSubItemRect(0, 1, LVIR_ICON, icon), 0);
    list.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
    ASSERT_EQ(list.GetSubItemRect(0, 1, LVIR_ICON, icon), 1);
    EXPECT_EQ(icon, (utLVRect{150, 0, 166, 18}));
    ASSERT_EQ(list.GetSubItemRect(0, 1, LVIR_LABEL, label), 1);
    EXPECT_EQ(label, (utLVRect{166, 0, 250, 18}));
    utLVHitTestInfo hit{160, 5};
    list.HitTest(hit);
    EXPECT_EQ(hit.flags, static_cast<unsigned>(LVHT_ONITEMICON));
    // The first cell ends at its label, and a narrow column cuts the icon.
    utLVRect bounds;
    ASSERT_EQ(list.GetSubItemRect(0, 0, LVIR_BOUNDS, bounds), 1);
    // The bounds of column 0 cover its own cell only and not the whole row, which would reach to
    // 250.
    EXPECT_EQ(bounds.right, 150);
    list.SetColumnWidth(1, 10);
    ASSERT_EQ(list.GetSubItemRect(0, 1, LVIR_ICON, icon), 1);
    // The column now covers 150..160, so the 16-pixel icon is cut at 160 instead of reaching 166.
    EXPECT_EQ(icon.right, 160);
    EXPECT_EQ(list.GetSubItemRect(0, 1, LVIR_SELECTBOUNDS, icon), 0);
    EXPECT_EQ(list.GetItemRect(0, icon, LVIR_SELECTBOUNDS), 0);
}

TEST_F(ListBase, LabelExtentFollowsTheColumnsAlignment)
{
    Add(L"Pocket", L"End mill", 7);
    // "End mill" takes 8 * 6 + 12 = 60 of the 100 pixels in 150..250. Right alignment starts at
    // 250 - 60 = 190, centring at 150 + (100 - 60) / 2 = 170.
    struct Case {
        int fmt;
        utLVRect expected;
    } cases[] = {
        {LVCFMT_LEFT, {150, 0, 210, 18}},
        {LVCFMT_RIGHT, {190, 0, 250, 18}},
        {LVCFMT_CENTER, {170, 0, 230, 18}},
    };
    for (const Case& c : cases) {
        utLVColumn fmt;
        fmt.mask = LVCF_FMT;
        fmt.fmt = c.fmt;
        list.SetColumn(1, fmt);
        utLVRect r;
        ASSERT_TRUE(list.GetLabelExtent(0, 1, r));
        EXPECT_EQ(r, c.expected) << c.fmt;
    }
    // A text wider than its cell keeps the whole label.
    list.SetItemText(0, 1, L"A very long tool name indeed");
    utLVRect r;
    ASSERT_TRUE(list.GetLabelExtent(0, 1, r));
    // 28 characters need 180 pixels, more than the cell has. The extent is held to 150..250,
    // although the column is still centred from the last case.
    EXPECT_EQ(r, (utLVRect{150, 0, 250, 18}));
}

TEST(ListBaseMargin, StateImageMarginComesFromTheSpaceLeftBesideStateImageZero)
{
    // The margin is one less than the gap but at most 4: a gap of 2 gives 1, and a gap of 6 gives
    // 4 instead of 5. The right edge is not limited in this way and stays at 16 + gap - 1.
    struct Case {
        int gap, margin;
    } cases[] = {{2, 1}, {6, 4}, {1, 0}, {4, 3}};
    for (const Case& c : cases) {
        utListView view;
        view.SetStateGap(c.gap);
        view.SetImageList(LVSIL_SMALL, {16, 16, 2});
        CListBase list(view);
        list.SetExtendedStyle(LVS_EX_CHECKBOXES);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
        list.InsertItem(0, L"Row");
        const utLVRect box = list.GetStateIconRect(0);
        EXPECT_EQ(list.GetStateImageMargin(), c.margin) << "gap " << c.gap;
        EXPECT_EQ(box.left, c.margin);
        EXPECT_EQ(box.right, 16 + c.gap - 1);
    }
    // Without a state image list the margin is 4.
    utListView view;
    CListBase list(view);
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
    list.InsertItem(0, L"Row");
    // The rectangle is not used. It is asked for first because the margin is read after the state
    // icon's rectangle in the cases above too.
    list.GetStateIconRect(0);
    EXPECT_EQ(list.GetStateImageMargin(), 4);
}

TEST_F(ListBase, CentredFirstColumnHighlightsTheTextWidthInTheMiddle)
{
    utListView centredView{LVS_SHOWSELALWAYS};
    TestList centred{centredView};
    // The fixture prepared only its own view, so this second one needs the same font and images
    // for the widths to hold.
    centredView.SetFont([](const std::wstring& t) { return static_cast<int>(t.size()) * 6; }, 13);
    centredView.SetImageList(LVSIL_SMALL, {16, 16, 6});
    centred.InsertColumn(0, L"Name", LVCFMT_CENTER, 150);
    centred.InsertItem(0, L"Pocket", 1);
    centred.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    centred.OnSetFocus();
    RecordingPainter dc;
    centred.DrawItem(dc, 0);
    // No check boxes: label 16..150 (134 wide), text 36 + 4: the highlight is 40 wide, 47 in.
    const utLVRect highlight{63, 0, 103, 18};
    std::vector<RecordingPainter::Op> fills = dc.Of('F');
    // The ground left and right of the highlight, then the highlight itself; together they cover
    // the cell 0..150 without overlapping.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].rect, (utLVRect{0, 0, 63, 18}));
    EXPECT_EQ(fills[0].colour, 0xFFFFFFu);
    EXPECT_EQ(fills[1].rect, (utLVRect{103, 0, 150, 18}));
    EXPECT_EQ(fills[2].rect, highlight);
    EXPECT_EQ(fills[2].colour, 0x3399FFu);
    ASSERT_EQ(dc.Of('R').size(), 1u);
    EXPECT_EQ(dc.Of('R')[0].rect, highlight);
    ASSERT_EQ(dc.Of('T').size(), 1u);
    EXPECT_EQ(dc.Of('T')[0].colour, 0xFEFEFEu);  // highlight text
    EXPECT_EQ(dc.Of('T')[0].align, CListPainter::AlignCentre);
    EXPECT_TRUE(dc.Of('I')[0].selected);

    // Without the focus the selection shows in the button face colour, with window text.
    centred.OnKillFocus();
    centred.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    RecordingPainter inactive;
    centred.DrawItem(inactive, 0);
    EXPECT_EQ(inactive.Of('F')[2].colour, 0xF0F0F0u);
    EXPECT_EQ(inactive.Of('T')[0].colour, 0x000000u);
    // Losing the focus also took away the row's focused state, so no focus rectangle is drawn.
    EXPECT_TRUE(inactive.Of('R').empty());
}

TEST_F(ListBase, RowPaintsCheckBoxIconsAndSubItemImages)
{
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    Add(L"Pocket", L"End mill", 7, 3);
    Add(L"Drill", L"Drill 3 mm", 8, 0);  // image 0: no icon
    list.SetCheck(0, true);
    utLVItem img;
    img.mask = LVIF_IMAGE;
    img.iItem = 0;
    img.iSubItem = 1;
    img.iImage = 4;
    list.SetItem(img);

    RecordingPainter row0;
    list.DrawItem(row0, 0);
    std::vector<RecordingPainter::Op> images = row0.Of('I');
    // In paint order: the check box, the first cell's icon, the second cell's image.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].list, LVSIL_STATE);
    EXPECT_EQ(images[0].index, 1);  // checked
    // The box starts after the state image margin, which is 3 here.
    EXPECT_EQ(images[0].rect.left, 3);
    EXPECT_EQ(images[1].list, LVSIL_SMALL);
    EXPECT_EQ(images[1].index, 3);
    EXPECT_EQ(images[1].rect, (utLVRect{20, 0, 36, 16}));
    EXPECT_EQ(images[2].index, 4);
    EXPECT_EQ(images[2].rect.left, 150);
    std::vector<RecordingPainter::Op> texts = row0.Of('T');
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, L"Pocket");
    // The label 36..150 less 2 pixels on either side.
    EXPECT_EQ(texts[0].rect, (utLVRect{38, 0, 148, 18}));
    EXPECT_EQ(texts[1].text, L"End mill");
    // The cell 150..250: 150 + 16 + 6 = 172 on the left and 250 - 6 = 244 on the right.
    EXPECT_EQ(texts[1].rect, (utLVRect{172, 0, 244, 18}));  // 6 in, after the 16-pixel icon

    RecordingPainter row1;
    list.DrawItem(row1, 1);
    images = row1.Of('I');
    ASSERT_EQ(images.size(), 1u);  // only the unchecked box
    EXPECT_EQ(images[0].index, 0);
    // Without an icon only the 6 pixels of indent remain: 150 + 6 = 156.
    EXPECT_EQ(row1.Of('T')[1].rect.left, 156);
}

TEST_F(ListBase, ColumnsPaintInHeaderOrder)
{
    Add(L"Pocket", L"End mill", 7);
    const int order[] = {1, 0};
    ASSERT_EQ(list.SetColumnOrderArray(2, order), 1);
    RecordingPainter dc;
    list.DrawItem(dc, 0);
    std::vector<RecordingPainter::Op> fills = dc.Of('F');
    ASSERT_EQ(fills.size(), 2u);
    // The 100-pixel tool column comes first and starts at 0; the 150-pixel name column follows
    // from 100 to 250.
    EXPECT_EQ(fills[0].rect, (utLVRect{0, 0, 100, 18}));
    EXPECT_EQ(fills[1].rect, (utLVRect{100, 0, 250, 18}));
    EXPECT_EQ(dc.Of('T')[0].text, L"End mill");
}

TEST_F(ListBase, CellToolTipsAskPerCellAndPopOnEmptyText)
{
    Add(L"Pocket", L"End mill", 7);
    Add(L"Drill", L"Drill 3 mm", 8);
    list.SetCellToolTips(true);
    int asked = 0;
    // Three kinds of answer: a text naming the row over an icon, an empty text in column 1 and
    // "Row" elsewhere. The counter shows when the list really asks and when it makes do with the
    // cell it remembers.
    list.tip = [&](int item, int subItem, unsigned flags) -> std::wstring {
        ++asked;
        if (flags == LVHT_ONITEMICON)
            return L"Tool of " + std::to_wstring(item);
        return subItem == 1 ? L"" : L"Row";
    };
    using A = CListBase::ToolTipAction;
    // No check boxes here: the icon is at 0..16.
    EXPECT_EQ(list.OnMouseMove(8, RowMiddle(1), true), A::Show);
    EXPECT_EQ(list.GetCurrentToolTipText(), L"Tool of 1");
    EXPECT_EQ(list.OnMouseMove(9, RowMiddle(1), true), A::None);  // same cell
    // The second move stayed in the same cell, so the text was not asked for again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list.OnMouseMove(200, RowMiddle(1), true), A::Pop);
    // The cell is remembered although its text was empty.
    EXPECT_EQ(list.GetToolTipCell(), (CListBase::ToolTipCell{1, 1, LVHT_ONITEMLABEL}));
    EXPECT_EQ(list.OnMouseMove(300, RowMiddle(1), true), A::Pop);  // off the items
    EXPECT_EQ(list.GetToolTipCell(), CListBase::ToolTipCell());
    // While the application is inactive nothing is shown.
    EXPECT_EQ(list.OnMouseMove(8, RowMiddle(0), false), A::None);
    // Only the icon and the tool cell were asked about; the moves off the items and while inactive
    // asked nothing.
    EXPECT_EQ(asked, 2);
    // A change of the rows resets the cell so the next move asks again.
    EXPECT_EQ(list.OnMouseMove(8, RowMiddle(0), true), A::Show);
    list.SetItemText(0, 0, L"Pocket 2");
    // Same row and position as the move before. Had the text change not reset the cell, this would
    // be None, as for the second move at the start.
    EXPECT_EQ(list.OnMouseMove(8, RowMiddle(0), true), A::Show);
    EXPECT_EQ(asked, 4);
}
