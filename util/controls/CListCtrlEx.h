// The extended list control's window: a header and a scrolled area of rows over the list and the
// logic of CListBase. It paints every row through CListBase::DrawItem, hands mouse, keys and
// focus to CListBase, shows the cell tooltips it decides on, and passes the list's notifications,
// the context menu and header clicks to its parent. The requests are CListBase's.
#pragma once
#include <wx/event.h>
#include <wx/imaglist.h>
#include <wx/window.h>

#include "util/controls/CListBase.h"

class wxHeaderCtrlEvent;

// A notification of the list for the parent (item changed, clicks, column click, display
// information). For LVN_GETDISPINFO the parent fills GetNotify().item.
class CListCtrlExEvent : public wxNotifyEvent {
public:
    CListCtrlExEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    utLVNotify& GetNotify() { return m_notify; }
    const utLVNotify& GetNotify() const { return m_notify; }
    wxEvent* Clone() const override { return new CListCtrlExEvent(*this); }

private:
    utLVNotify m_notify;
};
wxDECLARE_EVENT(EVT_LISTEX_NOTIFY, CListCtrlExEvent);

namespace listctrlex_detail {
// Holds the list so that it exists before CListBase, which is built on it.
struct ViewHolder {
    explicit ViewHolder(uint32_t style) : m_listView(style) {}
    utListView m_listView;
};
}  // namespace listctrlex_detail

class CListCtrlEx : private listctrlex_detail::ViewHolder, public wxWindow, public CListBase {
public:
    // style: the list's LVS_ styles (LVS_OWNERDRAWFIXED, LVS_SHOWSELALWAYS, LVS_SINGLESEL, ...).
    CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, uint32_t style = LVS_SHOWSELALWAYS);
    ~CListCtrlEx() override;

    // The images of items and cells (LVSIL_SMALL) or of item states (LVSIL_STATE); not owned.
    // Without a state list, check boxes are drawn by the platform's renderer.
    void SetImageList(wxImageList* images, int which);
    wxImageList* GetImageList(int which) const;

    // Draws one row; subclasses paint over the base's row.
    virtual void DrawItem(CListPainter& dc, int item);

    wxWindow* GetRowsWindow() const;
    wxWindow* GetHeaderWindow() const;

    // CListBase's logic is all in the requests; the window keeps its own name for these.
    using CListBase::HitTest;

protected:
    intptr_t NotifyParent(utLVNotify& notify) override;
    void ToolTipCellReset() override;
    void OnListInvalidate(int item) override;
    wxSize DoGetBestClientSize() const override;

private:
    class Rows;
    class Header;
    friend class Rows;

    void OnSize(wxSizeEvent& event);
    void OnHeaderClick(wxHeaderCtrlEvent& event);
    void OnHeaderResizing(wxHeaderCtrlEvent& event);
    void SyncHeader();
    void SyncScroll();
    void UpdateFont();
    void RecheckToolTip();

    Rows* m_rows = nullptr;
    Header* m_header = nullptr;
    wxImageList* m_smallImages = nullptr;
    wxImageList* m_stateImages = nullptr;
    bool m_destroying = false;
    bool m_syncing = false;
};
