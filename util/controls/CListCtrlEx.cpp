/*
 * Builds a list control from two child windows, a header and a scrolled area of rows, around one
 * shared utListView. Mouse and key input on the rows first copies the scroll bars' position into
 * the list and then goes to the control's logic. When the list reports a change through
 * OnListInvalidate, the header and scroll bars are matched to it and the rows are repainted.
 * Painting runs from Rows::OnPaint through the virtual DrawItem to a DcPainter. Notifications
 * reach the parent as synchronous events whose answers are copied back. Two flags guard this:
 * m_syncing stops the matching from re-entering itself, and m_destroying silences the callbacks
 * during teardown.
 */
#include "util/controls/CListCtrlEx.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/headerctrl.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <vector>

wxDEFINE_EVENT(EVT_LISTEX_NOTIFY, CListCtrlExEvent);

namespace {
// Colours travel through the list as 0xRRGGBB, red in the highest of the three bytes:
// wxColour(255, 128, 0) packs to 0xFF8000. Unpack must keep the same order.
uint32_t Pack(const wxColour& c) { return (uint32_t(c.Red()) << 16) | (uint32_t(c.Green()) << 8) | c.Blue(); }
wxColour Unpack(uint32_t c) { return wxColour((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
wxRect ToWx(const utLVRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }

// Whether one of the program's windows has the keyboard focus. Each top-level window knows whether
// it is the active one; the toolkit's application-wide flag can stay "inactive" after windows that
// had the focus came and went, while a window of ours has it again.
bool ApplicationActive()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window); top && top->IsActive())
            return true;
    return false;
}

// Half the selection colour over an image that belongs to a selected, focused row.
wxBitmap BlendSelected(const wxBitmap& bitmap, const wxColour& highlight)
{
    wxImage image = bitmap.ConvertToImage();
    // GetData points into the image's own RGB bytes, three to a pixel, so the loop edits the image
    // in place; an alpha channel is stored apart and stays as it was.
    unsigned char* rgb = image.GetData();
    const int n = image.GetWidth() * image.GetHeight();
    for (int i = 0; i < n; ++i) {
        // The mean of the two channels, added as int so that it cannot overflow: 200 over a
        // highlight of 50 gives 125.
        rgb[3 * i] = static_cast<unsigned char>((rgb[3 * i] + highlight.Red()) / 2);
        rgb[3 * i + 1] = static_cast<unsigned char>((rgb[3 * i + 1] + highlight.Green()) / 2);
        rgb[3 * i + 2] = static_cast<unsigned char>((rgb[3 * i + 2] + highlight.Blue()) / 2);
    }
    return wxBitmap(image);
}

// Row painting on a device context.
class DcPainter : public CListPainter {
public:
    DcPainter(wxDC& dc, wxWindow* window, wxImageList* small, wxImageList* state)
        : m_dc(dc), m_window(window), m_small(small), m_state(state)
    {
        // Text is drawn over a row already filled, so it must not paint a box of its own behind
        // the letters.
        m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }

    uint32_t GetSysColour(SysColour which) override
    {
        // Indexed directly by SysColour, so the entries must stay in the order of that enum; a new
        // enumerator needs its entry at the same place.
        static const wxSystemColour map[] = {wxSYS_COLOUR_WINDOW, wxSYS_COLOUR_WINDOWTEXT, wxSYS_COLOUR_HIGHLIGHT,
                                             wxSYS_COLOUR_HIGHLIGHTTEXT, wxSYS_COLOUR_BTNFACE};
        return Pack(wxSystemSettings::GetColour(map[which]));
    }
    void FillSolidRect(const utLVRect& rect, uint32_t colour) override
    {
        if (rect.IsEmpty())
            return;
        // Without a pen the rectangle has no outline, and the brush alone covers the area.
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.SetBrush(wxBrush(Unpack(colour)));
        m_dc.DrawRectangle(ToWx(rect));
    }
    void SetTextColour(uint32_t colour) override { m_dc.SetTextForeground(Unpack(colour)); }
    // Has no visible effect while the background mode is transparent, as the constructor sets it.
    void SetTextBkColour(uint32_t colour) override { m_dc.SetTextBackground(Unpack(colour)); }
    void DrawText(const std::wstring& text, const utLVRect& rect, Align align) override
    {
        if (rect.IsEmpty())
            return;
        // With no flags an ampersand or a tab is kept as plain text, and the width measured next
        // is that of the shortened text.
        const wxString shown = wxControl::Ellipsize(text, m_dc, wxELLIPSIZE_END, rect.Width(), wxELLIPSIZE_FLAGS_NONE);
        const wxSize extent = m_dc.GetTextExtent(shown);
        // In a cell from 10 to 110, a text 40 wide starts at 10 when left aligned, at 70 when
        // right aligned and at 10 + (100 - 40) / 2 = 40 when centred.
        int x = rect.left;
        if (align == AlignRight)
            x = rect.right - extent.x;
        else if (align == AlignCentre)
            x = rect.left + (rect.Width() - extent.x) / 2;
        // A font taller than the row gives a negative offset below; the clip keeps such text from
        // running into the neighbouring rows.
        wxDCClipper clip(m_dc, ToWx(rect));
        m_dc.DrawText(shown, x, rect.top + (rect.Height() - extent.y) / 2);
    }
    bool DrawImage(int list, int index, int x, int y, int width, int height, int /*overlay*/, bool selected) override
    {
        if (width <= 0 || height <= 0)
            return false;
        // An image is cut to the given size by this clip and not scaled; the clip ends with the
        // method.
        wxDCClipper clip(m_dc, wxRect(x, y, width, height));
        if (list == LVSIL_STATE && !m_state) {
            // The list's own check boxes: 0 unchecked, 1 checked.
            wxRendererNative::Get().DrawCheckBox(m_window, m_dc, wxRect(x, y, width, height),
                                                 index == 1 ? int(wxCONTROL_CHECKED) : 0);
            return true;
        }
        // Any list other than LVSIL_SMALL is taken as the state images. A missing list or an index
        // outside it answers false, and nothing is drawn.
        wxImageList* images = list == LVSIL_SMALL ? m_small : m_state;
        if (!images || index < 0 || index >= images->GetImageCount())
            return false;
        wxBitmap bitmap = images->GetBitmap(index);
        if (!bitmap.IsOk())
            return false;
        // The blend returns a new bitmap, so the picture in the image list keeps its colours.
        if (selected)
            bitmap = BlendSelected(bitmap, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        m_dc.DrawBitmap(bitmap, x, y, true);
        return true;
    }
    void DrawFocusRect(const utLVRect& rect) override
    {
        if (!rect.IsEmpty())
            wxRendererNative::Get().DrawFocusRect(m_window, m_dc, ToWx(rect));
    }

private:
    // Nothing here is owned: a painter is made for a single paint and must not outlive its device
    // context.
    wxDC& m_dc;
    wxWindow* m_window;
    wxImageList* m_small;
    wxImageList* m_state;
};

unsigned Modifiers(const wxKeyboardState& state)
{
    // Mouse and key events both derive from wxKeyboardState, so this serves either kind.
    return (state.ShiftDown() ? LVK_SHIFT : 0u) | (state.ControlDown() ? LVK_CONTROL : 0u);
}
}  // namespace

// The header: its columns are read from the list.
class CListCtrlEx::Header : public wxHeaderCtrl {
public:
    // The style 0 replaces the default one, which allows reordering, so the user cannot drag
    // columns to other places.
    explicit Header(wxWindow* parent) : wxHeaderCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0) {}

    // Answers whether anything changed.
    bool Sync(const utListView& list)
    {
        // The wanted columns are built apart and compared with the present ones first, so a call
        // without changes leaves the native header alone and does not make it repaint.
        std::vector<wxHeaderColumnSimple> columns;
        for (int i = 0; i < list.GetColumnCount(); ++i) {
            utLVColumn c;
            c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            list.GetColumn(i, c);
            wxAlignment align = wxALIGN_LEFT;
            // The mask drops the other format bits, which would otherwise make a right aligned
            // column with an extra flag fail the comparison.
            if ((c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = wxALIGN_RIGHT;
            else if ((c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = wxALIGN_CENTRE;
            columns.emplace_back(c.text, c.cx, align, wxCOL_RESIZABLE);
        }
        std::vector<int> order(columns.size());
        list.GetColumnOrderArray(order.data(), static_cast<int>(order.size()));
        // The order is compared as well: moving a column changes neither the count nor any
        // column's title, width or alignment.
        bool same = columns.size() == m_columns.size() && order == m_order;
        for (size_t i = 0; same && i < columns.size(); ++i)
            same = columns[i].GetTitle() == m_columns[i].GetTitle() && columns[i].GetWidth() == m_columns[i].GetWidth() &&
                   columns[i].GetAlignment() == m_columns[i].GetAlignment();
        if (same)
            return false;
        const bool countChanged = columns.size() != m_columns.size();
        // Stored before the header is told, because the calls below make it ask GetColumn, which
        // reads m_columns.
        m_columns = std::move(columns);
        m_order = order;
        if (countChanged)
            SetColumnCount(static_cast<unsigned>(m_columns.size()));
        else
            for (unsigned i = 0; i < m_columns.size(); ++i)
                UpdateColumn(i);
        if (!m_order.empty()) {
            wxArrayInt wxOrder;
            for (int c : m_order)
                wxOrder.Add(c);
            SetColumnsOrder(wxOrder);
        }
        return true;
    }

protected:
    // The reference points into the vector, so it holds only until the next Sync that finds a
    // change.
    const wxHeaderColumn& GetColumn(unsigned int idx) const override { return m_columns[idx]; }

private:
    std::vector<wxHeaderColumnSimple> m_columns;
    std::vector<int> m_order;
};

// The rows: painted and scrolled here, input handed to the control's logic.
class CListCtrlEx::Rows : public wxScrolled<wxWindow> {
public:
    // wxWANTS_CHARS brings Enter and the arrows here even inside a dialog, which would otherwise
    // use them for its own navigation.
    explicit Rows(CListCtrlEx* owner)
        : wxScrolled<wxWindow>(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          m_owner(owner)
    {
        // wxAutoBufferedPaintDC needs this style; it also stops the background from being erased
        // separately, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Rows::OnPaint, this);
        Bind(wxEVT_SIZE, &Rows::OnSize, this);
        Bind(wxEVT_LEFT_DOWN, &Rows::OnLeftDown, this);
        Bind(wxEVT_LEFT_DCLICK, &Rows::OnLeftDClick, this);
        Bind(wxEVT_RIGHT_DOWN, &Rows::OnRightDown, this);
        Bind(wxEVT_MOTION, &Rows::OnMotion, this);
        Bind(wxEVT_LEAVE_WINDOW, &Rows::OnLeave, this);
        Bind(wxEVT_KEY_DOWN, &Rows::OnKeyDown, this);
        Bind(wxEVT_SET_FOCUS, &Rows::OnFocus, this);
        Bind(wxEVT_KILL_FOCUS, &Rows::OnFocus, this);
        Bind(wxEVT_CONTEXT_MENU, &Rows::OnContextMenu, this);
    }

    // Scrolling tells the list where it is and moves the header along. The scroll bars do not
    // always come through here, so painting and mouse input take the position too.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override
    {
        wxScrolled<wxWindow>::ScrollWindow(dx, dy, rect);
        TakeScrollPosition();
    }

    void TakeScrollPosition()
    {
        // The view start counts scroll units, not pixels: with a unit of 10, a start of 3 is 30
        // pixels. Before a scroll rate is set the units are 0, and the max treats them as 1.
        int ux = 1, uy = 1;
        GetScrollPixelsPerUnit(&ux, &uy);
        const wxPoint start = GetViewStart();
        const int x = start.x * std::max(ux, 1);
        m_owner->GetView().SetScrollPos(x, start.y * std::max(uy, 1));
        // The header is moved by the difference only: going from 30 to 50 scrolls it by -20, to
        // the left. Recording the new place keeps a repeated call from moving it again.
        if (x != m_headerX && m_owner->m_header) {
            m_owner->m_header->ScrollWindow(m_headerX - x, 0);
            m_headerX = x;
        }
    }

private:
    utListView& List() { return m_owner->GetView(); }

    void OnPaint(wxPaintEvent&)
    {
        // Comes before any row is placed: the device context is not shifted for scrolling, so the
        // list's own scroll position decides where each row lands.
        TakeScrollPosition();
        wxAutoBufferedPaintDC dc(this);
        dc.SetFont(GetFont());
        utListView& list = List();
        uint32_t bk = list.GetBkColor();
        // CLR_DEFAULT is a marker and no colour, so it must be tested before unpacking.
        const wxColour background =
            bk == CLR_DEFAULT ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW) : Unpack(bk);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        DcPainter painter(dc, this, m_owner->m_smallImages, m_owner->m_stateImages);
        const int first = list.GetTopIndex();
        // The extra row covers one cut off at the bottom. With first 5 and 10 rows to a page, rows
        // 5 to 16 are drawn if they exist; an empty list gives last = -1 and the loop does not
        // run.
        const int last = std::min(list.GetItemCount() - 1, first + list.GetCountPerPage() + 1);
        for (int item = first; item <= last; ++item)
            m_owner->DrawItem(painter, item);
    }

    void OnSize(wxSizeEvent& event)
    {
        const wxSize size = GetClientSize();
        // The list needs the new size before the scroll position is passed on, as the page size
        // depends on it.
        List().SetClientSize(size.x, size.y);
        TakeScrollPosition();
        event.Skip();
    }

    void OnLeftDown(wxMouseEvent& event)
    {
        TakeScrollPosition();
        // The focus is taken before the click is handled, so the logic hears OnSetFocus ahead of
        // the button.
        SetFocus();
        m_owner->OnLButtonDown(event.GetX(), event.GetY(), Modifiers(event));
    }
    void OnLeftDClick(wxMouseEvent& event)
    {
        TakeScrollPosition();
        m_owner->OnLButtonDblClk(event.GetX(), event.GetY(), Modifiers(event));
    }
    void OnRightDown(wxMouseEvent& event)
    {
        TakeScrollPosition();
        SetFocus();
        List().OnRButtonDown(event.GetX(), event.GetY(), Modifiers(event));
        event.Skip();  // the context menu follows
    }

    void OnMotion(wxMouseEvent& event)
    {
        ShowToolTipAt(event.GetPosition());
        event.Skip();
    }

public:
    void ShowToolTipAt(const wxPoint& at)
    {
        TakeScrollPosition();
        // The logic decides from the cell under the mouse and whether the program is active; None
        // leaves a tip that is showing as it is.
        switch (m_owner->OnMouseMove(at.x, at.y, ApplicationActive())) {
        case ToolTipAction::Show:
            SetToolTip(wxString(m_owner->GetCurrentToolTipText()));
            break;
        case ToolTipAction::Pop:
            UnsetToolTip();
            break;
        case ToolTipAction::None:
            break;
        }
    }

private:
    void OnLeave(wxMouseEvent& event)
    {
        // A leave event can come while the pointer is still inside the area, for example when
        // another window opens over it. The real position is therefore looked up and the answer
        // handed to the logic.
        const wxPoint at = ScreenToClient(wxGetMousePosition());
        const wxSize size = GetClientSize();
        m_owner->OnToolTipHidden(ApplicationActive(),
                                 at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y);
        event.Skip();
    }

    void OnKeyDown(wxKeyEvent& event)
    {
        // 0 stands for a key the list does not use; such a key is skipped below so that other
        // handlers get it.
        int key = 0;
        switch (event.GetKeyCode()) {
        case WXK_SPACE:
            key = LVKEY_SPACE;
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            key = LVKEY_RETURN;
            break;
        case WXK_UP:
            key = LVKEY_UP;
            break;
        case WXK_DOWN:
            key = LVKEY_DOWN;
            break;
        case WXK_HOME:
            key = LVKEY_HOME;
            break;
        case WXK_END:
            key = LVKEY_END;
            break;
        case WXK_PAGEUP:
            key = LVKEY_PAGEUP;
            break;
        case WXK_PAGEDOWN:
            key = LVKEY_PAGEDOWN;
            break;
        // A plain A leaves key at 0 and travels on like any other letter.
        case 'A':
            if (event.ControlDown())
                key = LVKEY_SELECTALL;
            break;
        default:
            break;
        }
        if (key == 0) {
            event.Skip();
            return;
        }
        // The event is not skipped, so the scrolled window does not also scroll by the same key.
        m_owner->OnKeyDown(key, Modifiers(event));
    }

    void OnFocus(wxFocusEvent& event)
    {
        // Skipped before anything else, so that the toolkit's own focus handling runs even when
        // the owner is being destroyed.
        event.Skip();
        if (m_owner->m_destroying)
            return;
        if (event.GetEventType() == wxEVT_SET_FOCUS)
            m_owner->OnSetFocus();
        else
            m_owner->OnKillFocus();
        Refresh();
    }

    // The context menu of the control goes to its parent, at the same position.
    void OnContextMenu(wxContextMenuEvent& event)
    {
        wxWindow* parent = m_owner->GetParent();
        if (!parent)
            return;
        // The copy carries the control's id and object, so the parent sees the list and not its
        // inner window. The original is not skipped and ends here, otherwise the parent would get
        // both.
        wxContextMenuEvent forward(wxEVT_CONTEXT_MENU, m_owner->GetId(), event.GetPosition());
        forward.SetEventObject(m_owner);
        parent->GetEventHandler()->ProcessEvent(forward);
    }

    // The owner is also the parent window and deletes this one, so the pointer stays valid for the
    // window's life.
    CListCtrlEx* m_owner;
    // How far the header is scrolled at present, in pixels.
    int m_headerX = 0;
};

CListCtrlEx::CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, uint32_t style)
    : ViewHolder(style), wxWindow(parent, id, pos, size, wxBORDER_THEME), CListBase(m_listView)
{
    // The header comes first, as the rows move it when they take their scroll position. Both are
    // children of this window, which deletes them.
    m_header = new Header(this);
    m_rows = new Rows(this);
    m_header->Bind(wxEVT_HEADER_CLICK, &CListCtrlEx::OnHeaderClick, this);
    m_header->Bind(wxEVT_HEADER_RESIZING, &CListCtrlEx::OnHeaderResizing, this);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, &CListCtrlEx::OnHeaderResizing, this);
    // The header's other events end here: the parent hears of the list only through its
    // notifications.
    for (const auto& type : std::initializer_list<wxEventTypeTag<wxHeaderCtrlEvent>>{wxEVT_HEADER_DCLICK, wxEVT_HEADER_RIGHT_CLICK, wxEVT_HEADER_RIGHT_DCLICK,
                             wxEVT_HEADER_MIDDLE_CLICK, wxEVT_HEADER_MIDDLE_DCLICK, wxEVT_HEADER_SEPARATOR_DCLICK,
                             wxEVT_HEADER_BEGIN_RESIZE, wxEVT_HEADER_BEGIN_REORDER, wxEVT_HEADER_END_REORDER,
                             wxEVT_HEADER_DRAGGING_CANCELLED})
        m_header->Bind(type, [](wxHeaderCtrlEvent&) {});
    Bind(wxEVT_SIZE, &CListCtrlEx::OnSize, this);
    // Needs m_rows, whose font does the measuring, so it can only follow the creation of the
    // children.
    UpdateFont();
    SyncHeader();
    // Fills in any part of the size left at its default from the best size, 200 x 150 for the
    // client area.
    SetInitialSize(size);
}

// m_destroying is raised before anything else: from then on NotifyParent, ToolTipCellReset,
// OnListInvalidate and the rows' focus handler return without touching the parent or the children.
CListCtrlEx::~CListCtrlEx()
{
    // Free every record while the window is still whole; the parent may be going too.
    m_destroying = true;
    OnDestroy();
    // The rows may still hear of focus while they go; let them go while the logic is here.
    DestroyChildren();
    // The children are deleted by now; OnListInvalidate tests this pointer.
    m_rows = nullptr;
    m_header = nullptr;
}

wxWindow* CListCtrlEx::GetRowsWindow() const { return m_rows; }
wxWindow* CListCtrlEx::GetHeaderWindow() const { return m_header; }

wxSize CListCtrlEx::DoGetBestClientSize() const { return wxSize(200, 150); }

void CListCtrlEx::UpdateFont()
{
    // The list keeps a function that measures through the rows window, so widths match the font
    // OnPaint uses. It captures the bare pointer and must not be called once the rows are gone.
    wxWindow* rows = m_rows;
    const int height = rows->GetCharHeight();
    GetView().SetFont([rows](const std::wstring& text) { return rows->GetTextExtent(wxString(text)).x; }, height);
}

void CListCtrlEx::SetImageList(wxImageList* images, int which)
{
    // Left at its default for a null or an empty image list, so the list is told the same in both
    // cases.
    utListView::ImageList size;
    if (images && images->GetImageCount() > 0) {
        const wxSize s = images->GetSize();
        size = {s.x, s.y, images->GetImageCount()};
    }
    if (which == LVSIL_SMALL) {
        m_smallImages = images;
        GetView().SetImageList(LVSIL_SMALL, size);
    } else if (which == LVSIL_STATE) {
        m_stateImages = images;
        // Taking the state images away from a list with check boxes still reports two 16 x 16
        // images: DcPainter then draws the boxes itself, index 0 unchecked and 1 checked, and they
        // need the room.
        if (images || !(GetExtendedStyle() & LVS_EX_CHECKBOXES))
            GetView().SetImageList(LVSIL_STATE, size);
        else
            GetView().SetImageList(LVSIL_STATE, {16, 16, 2});
    }
}

wxImageList* CListCtrlEx::GetImageList(int which) const
{
    return which == LVSIL_SMALL ? m_smallImages : which == LVSIL_STATE ? m_stateImages : nullptr;
}

// The base must be named here: an unqualified call would come straight back to this override point
// and never end.
void CListCtrlEx::DrawItem(CListPainter& dc, int item) { CListBase::DrawItem(dc, item); }

intptr_t CListCtrlEx::NotifyParent(utLVNotify& notify)
{
    wxWindow* parent = GetParent();
    if (m_destroying || !parent)
        return 0;
    CListCtrlExEvent event(EVT_LISTEX_NOTIFY, GetId());
    event.SetEventObject(this);
    // The event works on a copy. The parent handles it before ProcessEvent returns, and copying it
    // back is what delivers, for example, the text filled in for LVN_GETDISPINFO.
    event.GetNotify() = notify;
    parent->GetEventHandler()->ProcessEvent(event);
    notify = event.GetNotify();
    // A parent that vetoes the event gives 1, one that allows or ignores it gives 0, the same
    // answer as during teardown.
    return event.IsAllowed() ? 0 : 1;
}

void CListCtrlEx::ToolTipCellReset()
{
    if (m_destroying)
        return;
    // Let the next turn of the event loop ask again for the cell under the mouse.
    CallAfter(&CListCtrlEx::RecheckToolTip);
}

void CListCtrlEx::RecheckToolTip()
{
    // No mouse event is at hand here, so the pointer is looked up, and a position outside the rows
    // is dropped.
    const wxPoint at = m_rows->ScreenToClient(wxGetMousePosition());
    const wxSize size = m_rows->GetClientSize();
    if (at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y)
        m_rows->ShowToolTipAt(at);
}

void CListCtrlEx::OnListInvalidate(int item)
{
    if (m_destroying || !m_rows)
        return;
    // A negative item means the whole list: columns, extent and scroll position may all have
    // changed.
    if (item < 0) {
        SyncHeader();
        SyncScroll();
        m_rows->Refresh();
        return;
    }
    utLVRect r;
    // Only the strip of this row is repainted, across the full width; an item without a rectangle
    // needs nothing.
    if (GetView().GetItemRect(item, r, LVIR_BOUNDS))
        m_rows->RefreshRect(wxRect(0, r.top, m_rows->GetClientSize().x, r.Height()));
}

void CListCtrlEx::SyncHeader()
{
    // The flag is shared with SyncScroll, so while either one runs, a nested call to either
    // returns at once and cannot loop.
    if (m_syncing)
        return;
    m_syncing = true;
    m_header->Sync(GetView());
    m_syncing = false;
}

void CListCtrlEx::SyncScroll()
{
    if (m_syncing)
        return;
    m_syncing = true;
    utListView& list = GetView();
    // Used as a divisor, so it must be above zero. The wanted row is rounded up: with rows of 20,
    // a position of 45 gives (45 + 19) / 20 = 3, so an item made visible at the bottom is not cut
    // off.
    const int rowHeight = list.GetRowHeight();
    // The list may have scrolled itself (an item made visible): follow it in whole rows. Read
    // where it wants to be first, as adjusting the scroll bars reports the old position back.
    const int wantedRow = (list.GetScrollY() + rowHeight - 1) / rowHeight;
    const int wantedX = list.GetScrollX();
    int unitX = 0, unitY = 0;
    m_rows->GetScrollPixelsPerUnit(&unitX, &unitY);
    // The vertical unit is one row, the horizontal one 10 pixels, which is why wantedX is divided
    // by 10 below.
    if (unitY != rowHeight)
        m_rows->SetScrollRate(10, rowHeight);
    // The extent is set before scrolling, since the scroll bars limit a target to the range they
    // know.
    m_rows->SetVirtualSize(list.GetTotalWidth(), list.GetTotalHeight());
    const wxPoint start = m_rows->GetViewStart();
    if (wantedRow != start.y)
        m_rows->Scroll(wantedX / 10, wantedRow);
    // Hands the list the position really reached, which may differ from the wanted one after
    // rounding or at the end of the range.
    m_rows->TakeScrollPosition();
    m_syncing = false;
}

void CListCtrlEx::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    const int headerHeight = m_header->GetBestSize().y;
    m_header->SetSize(0, 0, size.x, headerHeight);
    // The rows get what the header leaves; the max keeps a window shorter than its header from
    // asking for a negative height.
    m_rows->SetSize(0, headerHeight, size.x, std::max(0, size.y - headerHeight));
    event.Skip();
}

void CListCtrlEx::OnHeaderClick(wxHeaderCtrlEvent& event)
{
    // The control never sorts itself: the parent sorts through the sort request.
    utLVNotify notify;
    notify.code = LVN_COLUMNCLICK;
    // This is the column's index in the list, not its place on the screen.
    notify.iSubItem = event.GetColumn();
    NotifyParent(notify);
}

void CListCtrlEx::OnHeaderResizing(wxHeaderCtrlEvent& event)
{
    // The list takes the width first and the header is then read back from it, so both show the
    // same value. This runs during the drag as well as at its end.
    SetColumnWidth(event.GetColumn(), std::max(0, event.GetWidth()));
    SyncHeader();
}
