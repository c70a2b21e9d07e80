// The extended list control as a real window: painted rows with check boxes, cell images and a
// selection, clicks on check boxes and headers, and the parent's notifications and context menu.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/controls/CListCtrlEx.h"
#include "util/controls/tests/GuiTestSupport.h"

namespace {
// A 16-pixel picture: a filled disc of one colour on transparent ground.
wxBitmap Disc(const wxColour& colour)
{
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, static_cast<unsigned char>(std::clamp((7.5 - d) * 255.0, 0.0, 255.0)));
        }
    return wxBitmap(image);
}

// What the window's client area shows on the display, read from the window itself (a capture of the whole
// screen can lag behind windows that were mapped since the last one), saved as a PNG.
wxImage CaptureShownWindow(wxWindow* window, const std::string& fileName)
{
    window->Update();
    RunPendingEvents();
    const wxSize size = window->GetClientSize();
    wxClientDC source(window);
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    wxImage image = shot.ConvertToImage();
    image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG);
    return image;
}

bool Near(const wxImage& image, int x, int y, const wxColour& c, int tolerance = 40)
{
    return std::abs(image.GetRed(x, y) - c.Red()) <= tolerance && std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
}

int CountNear(const wxImage& image, const wxRect& r, const wxColour& c, int tolerance = 40)
{
    int count = 0;
    for (int y = r.y; y < r.GetBottom(); ++y)
        for (int x = r.x; x < r.GetRight(); ++x)
            if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && Near(image, x, y, c, tolerance))
                ++count;
    return count;
}

// The toolpath list as the panels fill it.
class ToolpathList : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new StandInFrame();
        images.Add(Disc(*wxBLACK));          // 0: never shown
        images.Add(Disc(wxColour(0, 160, 0)));  // 1: toolpath
        images.Add(Disc(wxColour(200, 0, 0)));  // 2: end mill
        images.Add(Disc(wxColour(0, 0, 220)));  // 3: v-bit
        list = new CListCtrlEx(frame, 1190, wxPoint(0, 0), frame->GetClientSize(), LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
        list->SetImageList(&images, LVSIL_SMALL);
        list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
        list->SetCellToolTips(true);
        list->InsertColumn(0, L"Toolpath", LVCFMT_LEFT, 170);
        list->InsertColumn(1, L"Tool", LVCFMT_LEFT, 180);
        list->InsertColumn(2, L"Time", LVCFMT_RIGHT, 80);
        struct Row {
            const wchar_t* name;
            const wchar_t* tool;
            int toolImage;
            const wchar_t* time;
            bool shown;
        } rows[] = {
            {L"Pocket 1", L"End mill 6 mm", 2, L"0:12:30", true},
            {L"Profile outside", L"End mill 3 mm", 2, L"0:04:10", false},
            {L"V-carve lettering", L"V-bit 60\u00b0", 3, L"0:21:05", true},
            {L"Drill holes", L"Drill 5 mm", 0, L"0:01:40", true},
        };
        for (const Row& r : rows) {
            const int i = list->InsertItem(list->GetItemCount(), r.name, 1);
            list->SetItemText(i, 1, r.tool);
            utLVItem image;
            image.mask = LVIF_IMAGE;
            image.iItem = i;
            image.iSubItem = 1;
            image.iImage = r.toolImage;
            list->SetItem(image);
            list->SetItemText(i, 2, r.time);
            list->SetCheck(i, r.shown);
        }
        frame->Bind(EVT_LISTEX_NOTIFY, [this](CListCtrlExEvent& e) { notes.push_back(e.GetNotify()); });
        frame->SendSizeEvent();
        RunPendingEvents();
    }
    void TearDown() override { delete frame; }

    wxPoint RowsScreenPoint(int x, int y) const { return list->GetRowsWindow()->ClientToScreen(wxPoint(x, y)); }
    int RowMiddle(int item) const
    {
        utLVRect r;
        list->GetItemRect(item, r, LVIR_BOUNDS);
        return (r.top + r.bottom) / 2;
    }
    void ClickAt(const wxPoint& screen)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        RunPendingEvents();
        sim.MouseClick();
        RunPendingEvents();
    }

    StandInFrame* frame = nullptr;
    wxImageList images{16, 16, true};
    CListCtrlEx* list = nullptr;
    std::vector<utLVNotify> notes;
};
}  // namespace

TEST_F(ToolpathList, PaintsCheckBoxesCellImagesAndTheSelectedRow)
{
    list->SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->GetRowsWindow()->SetFocus();
    RunEventsUntil([&] { return list->GetView().HasFocus(); });
    // Capture only once the rows have been painted on the screen.
    bool painted = false;
    list->GetRowsWindow()->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    });
    frame->Raise();
    frame->Refresh();
    ASSERT_TRUE(RunEventsUntil([&] { return painted; }));
    wxImage shot = CaptureShownWindow(frame, "list_control.png");
    ASSERT_TRUE(shot.IsOk());
    const wxPoint rows = frame->ScreenToClient(list->GetRowsWindow()->GetScreenPosition());
    auto at = [&](const utLVRect& r) { return wxRect(rows.x + r.left, rows.y + r.top, r.Width(), r.Height()); };

    // The selected row's label is highlighted only as wide as its text; the row below is not.
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    utLVRect extent;
    ASSERT_TRUE(list->GetLabelExtent(2, 0, extent));
    EXPECT_GT(CountNear(shot, at(extent), highlight, 10), extent.Width() * extent.Height() / 2);
    utLVRect label;
    list->GetItemRect(3, label, LVIR_LABEL);
    EXPECT_EQ(CountNear(shot, at(label), highlight, 10), 0);
    utLVRect afterText = extent;
    afterText.left = extent.right + 2;
    afterText.right = afterText.left + 20;
    EXPECT_EQ(CountNear(shot, at(afterText), highlight, 10), 0);

    // Cell images: the end mill's red; the v-bit's blue, half covered by the selection colour as
    // the row is selected in the focused list; nothing for image 0 (only the text's first letter
    // reaches into that cell's icon place).
    utLVRect icon;
    ASSERT_EQ(list->GetSubItemRect(0, 1, LVIR_ICON, icon), 1);
    EXPECT_GT(CountNear(shot, at(icon), wxColour(200, 0, 0)), 60);
    ASSERT_EQ(list->GetSubItemRect(2, 1, LVIR_ICON, icon), 1);
    const wxColour blended(highlight.Red() / 2, highlight.Green() / 2, (220 + highlight.Blue()) / 2);
    EXPECT_GT(CountNear(shot, at(icon), blended, 12), 60);
    EXPECT_EQ(CountNear(shot, at(icon), wxColour(0, 0, 220), 12), 0);
    ASSERT_EQ(list->GetSubItemRect(3, 1, LVIR_ICON, icon), 1);
    EXPECT_LT(CountNear(shot, at(icon), *wxBLACK, 60), 40);
    ASSERT_EQ(list->GetItemRect(3, icon, LVIR_ICON), 1);
    EXPECT_GT(CountNear(shot, at(icon), wxColour(0, 160, 0)), 60);

    // Check boxes: a checked and an unchecked box look different, and both differ from the ground.
    const wxRect box0 = at(list->GetStateIconRect(0)), box1 = at(list->GetStateIconRect(1));
    const wxColour ground = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_LT(CountNear(shot, box0, ground, 8), box0.width * box0.height);
    int differences = 0;
    for (int y = 0; y < box0.height; ++y)
        for (int x = 0; x < box0.width; ++x)
            if (!Near(shot, box1.x + x, box1.y + y,
                      wxColour(shot.GetRed(box0.x + x, box0.y + y), shot.GetGreen(box0.x + x, box0.y + y),
                               shot.GetBlue(box0.x + x, box0.y + y)),
                      30))
                ++differences;
    EXPECT_GT(differences, 10);
}

TEST_F(ToolpathList, ClickOnACheckBoxOfASelectedRowSetsAllSelectedRows)
{
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    const utLVRect box = list->GetStateIconRect(1);
    ClickAt(RowsScreenPoint((box.left + box.right) / 2, RowMiddle(1)));
    // Row 1 was unchecked: both selected rows are now checked, the selection stays.
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(list->GetCheck(1));
    EXPECT_EQ(list->GetSelectedCount(), 2);
    const auto changed = std::count_if(notes.begin(), notes.end(), [](const utLVNotify& n) {
        return n.code == LVN_ITEMCHANGED && (n.uOldState ^ n.uNewState) & LVIS_STATEIMAGEMASK;
    });
    EXPECT_EQ(changed, 1);  // row 0 was checked already

    // A click on a row's text selects it alone and tells the parent.
    utLVRect extent;
    list->GetLabelExtent(3, 0, extent);
    ClickAt(RowsScreenPoint(extent.left + 5, RowMiddle(3)));
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_NE(list->GetItemState(3, LVIS_SELECTED), 0u);
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const utLVNotify& n) { return n.code == NM_CLICK && n.iItem == 3; }));
}

TEST_F(ToolpathList, HeaderClicksAndContextMenusGoToTheParent)
{
    wxWindow* header = list->GetHeaderWindow();
    ClickAt(header->ClientToScreen(wxPoint(170 + 40, header->GetClientSize().y / 2)));
    ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](const utLVNotify& n) { return n.code == LVN_COLUMNCLICK; }));
    EXPECT_EQ(std::find_if(notes.begin(), notes.end(), [](const utLVNotify& n) { return n.code == LVN_COLUMNCLICK; })->iSubItem, 1);
    EXPECT_EQ(list->GetItemText(0, 0), L"Pocket 1");  // the control did not sort itself

    std::vector<wxPoint> menus;
    frame->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& e) {
        EXPECT_EQ(e.GetEventObject(), list);
        menus.push_back(e.GetPosition());
    });
    const wxPoint where = RowsScreenPoint(60, RowMiddle(2));
    wxUIActionSimulator sim;
    sim.MouseMove(where);
    RunPendingEvents();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(RunEventsUntil([&] { return !menus.empty(); }, std::chrono::seconds(2)));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], where);
    EXPECT_NE(list->GetItemState(2, LVIS_SELECTED), 0u);
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const utLVNotify& n) { return n.code == NM_RCLICK && n.iItem == 2; }));
}

TEST_F(ToolpathList, KeysMoveTheSelectionAndSpaceFlipsTheBoxes)
{
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->GetRowsWindow()->SetFocus();
    RunEventsUntil([&] { return list->GetView().HasFocus(); });
    ASSERT_TRUE(PointerOverForKeys(list));
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    RunEventsUntil([&] { return list->GetSelectedCount() == 2; }, std::chrono::seconds(2));
    EXPECT_EQ(list->GetSelectedCount(), 2);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 1);
    sim.Char(WXK_SPACE);
    // The focused row 1 was unchecked: both selected rows get checked.
    EXPECT_TRUE(RunEventsUntil([&] { return list->GetCheck(1); }, std::chrono::seconds(2)));
    EXPECT_TRUE(list->GetCheck(0));
    // Enter activates the focused row.
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(RunEventsUntil(
        [&] {
            return std::any_of(notes.begin(), notes.end(),
                               [](const utLVNotify& n) { return n.code == LVN_ITEMACTIVATE && n.iItem == 1; });
        },
        std::chrono::seconds(2)));
}

namespace {
// The toolpath panels' list: the tooltip names the tool, over the icon only.
class IconTipList : public CListCtrlEx {
public:
    using CListCtrlEx::CListCtrlEx;
    std::wstring GetToolTipText(int item, int, unsigned flags, bool&) override
    {
        return flags == LVHT_ONITEMICON ? L"Tool of row " + std::to_wstring(item) : std::wstring();
    }
};
}  // namespace

TEST(ListCtrlExToolTip, TheCellUnderTheMouseGetsItsOwnTip)
{
    GuiWindowManager manager;
    StandInFrame frame;
    wxImageList images(16, 16, true);
    images.Add(Disc(*wxBLACK));
    images.Add(Disc(wxColour(0, 160, 0)));
    auto* list = new IconTipList(&frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    list->SetImageList(&images, LVSIL_SMALL);
    list->SetCellToolTips(true);
    list->InsertColumn(0, L"Toolpath", LVCFMT_LEFT, 200);
    list->InsertItem(0, L"Pocket 1", 1);
    list->InsertItem(1, L"Profile", 1);
    frame.SendSizeEvent();
    RunPendingEvents();
    wxWindow* rows = list->GetRowsWindow();
    auto tip = [rows] { return rows->GetToolTip() ? rows->GetToolTip()->GetTip() : wxString(); };
    // Tips show only while one of the program's windows has the keyboard focus: the window manager
    // gives it to the new frame (without one it would follow wherever earlier tests left the pointer).
    ASSERT_TRUE(WaitFor([&] { return frame.IsActive(); }, "the frame to get the focus"));

    utLVRect icon, label;
    list->GetItemRect(1, icon, LVIR_ICON);
    list->GetLabelExtent(1, 0, label);
    wxUIActionSimulator sim;
    sim.MouseMove(rows->ClientToScreen(wxPoint(icon.left + 8, (icon.top + icon.bottom) / 2)));
    EXPECT_TRUE(RunEventsUntil([&] { return tip() == "Tool of row 1"; }, std::chrono::seconds(2))) << tip();
    sim.MouseMove(rows->ClientToScreen(wxPoint(label.left + 4, (label.top + label.bottom) / 2)));
    EXPECT_TRUE(RunEventsUntil([&] { return tip().empty(); }, std::chrono::seconds(2))) << tip();
}

TEST(ListCtrlExScrolling, MovingTheFocusScrollsTheRowsAndTheHeaderFollowsSideways)
{
    StandInFrame frame;
    auto* list = new CListCtrlEx(&frame, wxID_ANY, wxPoint(0, 0), frame.GetClientSize());
    list->InsertColumn(0, L"Toolpath", LVCFMT_LEFT, 400);
    list->InsertColumn(1, L"Tool", LVCFMT_LEFT, 400);  // wider than the frame together
    for (int i = 0; i < 40; ++i) {
        list->InsertItem(i, L"Toolpath " + std::to_wstring(i + 1));
        list->SetItemText(i, 1, L"End mill " + std::to_wstring(i + 1) + L" mm");
    }
    frame.SendSizeEvent();
    RunPendingEvents();
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->GetRowsWindow()->SetFocus();
    RunEventsUntil([&] { return list->GetView().HasFocus(); });
    ASSERT_TRUE(PointerOverForKeys(list));
    wxUIActionSimulator sim;
    sim.Char(WXK_END);
    ASSERT_TRUE(RunEventsUntil([&] { return list->GetNextItem(-1, LVNI_FOCUSED) == 39; }, std::chrono::seconds(2)));
    RunPendingEvents();
    // The last row is wholly inside the rows' area, and hit tests see the scrolled rows.
    const wxSize client = list->GetRowsWindow()->GetClientSize();
    utLVRect last;
    ASSERT_EQ(list->GetItemRect(39, last, LVIR_BOUNDS), 1);
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, client.y);
    utLVHitTestInfo hit{30, (last.top + last.bottom) / 2};
    EXPECT_EQ(list->HitTest(hit), 39);
    EXPECT_EQ(list->GetView().GetScrollY(), list->GetView().GetTopIndex() * list->GetView().GetRowHeight());

    // Sideways: the list knows how far its rows moved.
    auto* rows = dynamic_cast<wxScrolled<wxWindow>*>(list->GetRowsWindow());
    ASSERT_TRUE(rows);
    rows->Scroll(10, rows->GetViewStart().y);
    RunPendingEvents();
    EXPECT_EQ(list->GetView().GetScrollX(), 100);
    utLVHitTestInfo second{350, (last.top + last.bottom) / 2};
    list->HitTest(second);
    EXPECT_EQ(second.iSubItem, 1);  // 350 + 100 is past the first column's 400
    CaptureShownWindow(&frame, "list_control_scrolled.png");
}
