#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcCadViewSceneJob.h"

#include <chrono>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "drawing/vcDrawingHost.h"
#include "drawing/vcCadTool.h"
#include "platform/vcKeyState.h"
#include "drawing/windows/vcToolCursors.h"
#include "drawing/windows/vcWxCanvas.h"
#include "drawing/windows/vcWxContextMenuHost.h"
#include "util/utAppServices.h"

namespace {
// The keyboard as the tools read it outside events.
bool DesktopKeyState(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT: return wxGetKeyState(WXK_SHIFT);
    case VK_CONTROL: return wxGetKeyState(WXK_CONTROL);
    case VK_MENU: return wxGetKeyState(WXK_ALT);
    case VK_ESCAPE: return wxGetKeyState(WXK_ESCAPE);
    default: return false;
    }
}

// The pixels an overlay item covers, a pixel around for the pen.
wxRect ItemRect(const vcOverlayItem& item)
{
    int l = item.rect.left;
    int t = item.rect.top;
    int r = item.rect.right;
    int b = item.rect.bottom;
    if (item.kind != vcOverlayItem::label && !item.points.empty()) {
        l = r = item.points.front().x;
        t = b = item.points.front().y;
        for (const vcPixel& p : item.points) {
            l = std::min(l, p.x);
            r = std::max(r, p.x);
            t = std::min(t, p.y);
            b = std::max(b, p.y);
        }
        if (item.kind == vcOverlayItem::marker) {
            l = std::min(l, item.rect.left);
            t = std::min(t, item.rect.top);
            r = std::max(r, item.rect.right);
            b = std::max(b, item.rect.bottom);
        }
    }
    return wxRect(wxPoint(l - 2, t - 2), wxPoint(r + 2, b + 2));
}
}  // namespace

vcCadViewCanvas::vcCadViewCanvas(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(200, 200), wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
      m_core(*this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    InitScene();
    vcSetKeyStateSource(DesktopKeyState);
    m_core.GetOverlay().onChanged = [this] { OverlayChanged(); };
    Bind(wxEVT_PAINT, &vcCadViewCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &vcCadViewCanvas::OnSize, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION})
        Bind(type, &vcCadViewCanvas::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &vcCadViewCanvas::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &vcCadViewCanvas::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &vcCadViewCanvas::OnCaptureLost, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        UpdateCursor();
        if (m_renderWhenIdle) {
            m_renderWhenIdle = false;
            m_idleSinceRender = true;
            if (!m_sceneDirty.IsEmpty())
                RefreshRect(m_sceneDirty.GetBox(), false);
        }
        event.Skip();
    });
    // The work may end in a nested loop or between events: the window asks until it has.
    m_afterWork.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (IsAppWorking())
            return;
        m_afterWork.Stop();
        if (!m_sceneDirty.IsEmpty())
            RefreshRect(m_sceneDirty.GetBox(), false);
    }, m_afterWork.GetId());
    m_settle.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_idleSinceRender = true;
        if (!m_sceneDirty.IsEmpty())
            RefreshRect(m_sceneDirty.GetBox(), false);
    }, m_settle.GetId());
    for (const auto& type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                             wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE,
                             wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM})
        Bind(type, &vcCadViewCanvas::OnScroll, this);
    SetScrollbar(wxHORIZONTAL, 0, vcCadView::scrollResolution, vcCadView::scrollResolution);
    SetScrollbar(wxVERTICAL, 0, vcCadView::scrollResolution, vcCadView::scrollResolution);
}

vcCadViewCanvas::~vcCadViewCanvas()
{
    // The window around may be gone already: nothing is told any more, and no drawing on its way
    // posts to this window.
    m_closing = true;
    EndScene();
    m_afterWork.Stop();
    m_settle.Stop();
    onDocumentChanged = nullptr;
    onPainted = nullptr;
    onBringToFront = nullptr;
    m_core.GetOverlay().onChanged = nullptr;
    if (HasCapture())
        wxWindow::ReleaseMouse();
    m_core.SetDocument(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The core's window services

void vcCadViewCanvas::Core::Invalidate(bool)
{
    m_window.InvalidateScene(wxRect(m_window.GetClientSize()));
}

void vcCadViewCanvas::Core::InvalidateRect(const vcPixelRect& rect, bool)
{
    m_window.InvalidateScene(wxRect(wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height())));
}

void vcCadViewCanvas::Core::ScrollWindow(int dx, int dy)
{
    // The cached picture moves; the strips it uncovers are invalidated by the core, and the
    // window shows the moved picture on the next paint.
    wxBitmap& scene = m_window.m_scene;
    if (scene.IsOk()) {
        wxBitmap moved(scene.GetWidth(), scene.GetHeight(), 24);
        {
            wxMemoryDC to(moved);
            wxMemoryDC from(scene);
            to.Blit(dx, dy, scene.GetWidth(), scene.GetHeight(), &from, 0, 0);
        }
        scene = moved;
        // A drawing on its way at the mapping before is stale.
        m_window.CancelSceneJob();
        SceneMapping& shown = m_window.m_sceneMapping;
        if (shown.scale > 0.0) {
            shown.originX -= dx / shown.scale;
            shown.originY += dy / shown.scale;
        }
    }
    if (!m_window.m_sceneDirty.IsEmpty()) {
        m_window.m_sceneDirty.Offset(dx, dy);
        m_window.m_sceneDirty.Intersect(wxRect(m_window.GetClientSize()));
    }
    m_window.Refresh(false);
}

void vcCadViewCanvas::Core::UpdateWindow()
{
    m_window.Update();
}

void vcCadViewCanvas::Core::CaptureMouse()
{
    if (!m_window.HasCapture())
        m_window.wxWindow::CaptureMouse();
}

void vcCadViewCanvas::Core::ReleaseMouse()
{
    if (m_window.HasCapture())
        m_window.wxWindow::ReleaseMouse();
}

bool vcCadViewCanvas::Core::IsMouseCaptureHeld() const
{
    return wxWindow::GetCapture() != nullptr;
}

void vcCadViewCanvas::Core::SetScrollBar(bool vertical, int page, int pos)
{
    page = std::clamp(page, 1, scrollResolution);
    pos = std::clamp(pos, 0, scrollResolution - page);
    m_window.SetScrollbar(vertical ? wxVERTICAL : wxHORIZONTAL, pos, page, scrollResolution);
}

vcPixel vcCadViewCanvas::Core::GetCursorPixel() const
{
    const wxPoint p = m_window.ScreenToClient(wxGetMousePosition());
    return {p.x, p.y};
}

vcViewWindowState vcCadViewCanvas::Core::GetWindowState() const
{
    vcViewWindowState state;
    state.visible = m_window.IsShownOnScreen();
    state.activeView = true;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&m_window))) {
        state.mainMaximized = top->IsMaximized();
        state.mainWidth = top->GetSize().x;
        state.mainHeight = top->GetSize().y;
    }
    return state;
}

void vcCadViewCanvas::Core::OnDocumentChanged()
{
    if (m_window.m_closing)
        return;
    // A drawing on its way shows the document before.
    m_window.CancelSceneJob();
    Invalidate(true);
    if (m_window.onDocumentChanged)
        m_window.onDocumentChanged();
}

void vcCadViewCanvas::Core::BringToFront()
{
    if (!m_window.m_closing && m_window.onBringToFront)
        m_window.onBringToFront();
}

void vcCadViewCanvas::OverlayChanged()
{
    // Repaint what an item that came or went covered; items shown before and after stay.
    std::vector<wxRect> now;
    const vcFeedbackOverlay& overlay = m_core.GetOverlay();
    for (size_t i = 0; i < overlay.GetCount(); ++i)
        now.push_back(ItemRect(overlay.GetItem(i)));
    std::vector<wxRect> before = m_overlayRects;
    for (const wxRect& r : now) {
        auto same = std::find(before.begin(), before.end(), r);
        if (same != before.end())
            before.erase(same);
        else
            RefreshRect(r, false);
    }
    for (const wxRect& r : before)
        RefreshRect(r, false);
    m_overlayRects = std::move(now);
}

// ---------------------------------------------------------------------------------------------
// Events

void vcCadViewCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    // Until the view was first shown its sizes are the layout's passing ones: each of them zooms
    // to the material again, so the view opens zoomed at the size it is shown at.
    if (m_sceneRenders == 0)
        m_core.zoomOnNextSize = true;
    const bool zoom = m_core.zoomOnNextSize;
    m_core.OnSize(size.x, size.y);
    // Any new layout of the main window (a progress bar shown in the status bar, a menu's text
    // changed) passes the view through its size without scroll bars and back before it paints.
    // The view keeps its origin and scale through a new size, so the picture drawn at the size it
    // ends at still holds: it is shown again, not drawn again, which for a drawing of many objects
    // would take seconds. The picture is drawn anew when it is painted at another size (see
    // RenderScene) or when the new size zooms the view.
    if (zoom)
        m_sceneDirty = wxRegion(wxRect(size));
    Refresh(false);
    event.Skip();
}

unsigned vcCadViewCanvas::MouseFlags(const wxMouseEvent& event)
{
    unsigned flags = 0;
    if (event.LeftIsDown())
        flags |= MK_LBUTTON;
    if (event.RightIsDown())
        flags |= MK_RBUTTON;
    if (event.MiddleIsDown())
        flags |= MK_MBUTTON;
    if (event.ShiftDown())
        flags |= MK_SHIFT;
    if (event.ControlDown())
        flags |= MK_CONTROL;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        flags |= MK_LBUTTON;
    else if (type == wxEVT_RIGHT_DOWN)
        flags |= MK_RBUTTON;
    else if (type == wxEVT_MIDDLE_DOWN)
        flags |= MK_MBUTTON;
    else if (type == wxEVT_LEFT_UP)
        flags &= ~MK_LBUTTON;
    else if (type == wxEVT_RIGHT_UP)
        flags &= ~MK_RBUTTON;
    else if (type == wxEVT_MIDDLE_UP)
        flags &= ~MK_MBUTTON;
    return flags;
}

void vcCadViewCanvas::OnMouse(wxMouseEvent& event)
{
    const unsigned flags = MouseFlags(event);
    const vcPixel pixel{event.GetX(), event.GetY()};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN)
        SetFocus();
    if (type == wxEVT_LEFT_DOWN)
        m_core.OnLButtonDown(flags, pixel);
    else if (type == wxEVT_LEFT_UP)
        m_core.OnLButtonUp(flags, pixel);
    else if (type == wxEVT_LEFT_DCLICK)
        m_core.OnLButtonDblClk(flags, pixel);
    else if (type == wxEVT_RIGHT_DOWN) {
        // The tool's context menu pops up on this window.
        vcWindowContextMenuScope menus(this);
        m_core.OnRButtonDown(flags, pixel);
    }
    else if (type == wxEVT_RIGHT_UP)
        m_core.OnRButtonUp(flags, pixel);
    else if (type == wxEVT_MIDDLE_DOWN)
        m_core.OnMButtonDown(flags, pixel);
    else if (type == wxEVT_MIDDLE_UP)
        m_core.OnMButtonUp(flags, pixel);
    else if (type == wxEVT_MOTION)
        m_core.OnMouseMove(flags, pixel);
    UpdateCursor();
}

void vcCadViewCanvas::UpdateCursor()
{
    if (m_closing)
        return;
    int id = 0;
    if (vcDrawingHost* doc = m_core.GetDocument())
        if (vcCadTool* tool = doc->GetCurrentTool())
            id = tool->GetShownCursor();
    if (id == m_cursorId)
        return;
    m_cursorId = id;
    SetCursor(vcGetToolCursor(id));
}

void vcCadViewCanvas::OnWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    m_core.OnMouseWheel(MouseFlags(event), event.GetWheelRotation(), {event.GetX(), event.GetY()});
}

int vcCadViewCanvas::VirtualKey(int code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if (code >= WXK_F1 && code <= WXK_F24)
        return 0x70 + (code - WXK_F1);
    switch (code) {
    case WXK_BACK: return 0x08;
    case WXK_TAB: return 0x09;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return 0x0D;
    case WXK_SHIFT: return VK_SHIFT;
    case WXK_CONTROL: return VK_CONTROL;
    case WXK_ALT: return VK_MENU;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_SPACE: return 0x20;
    case WXK_PAGEUP: return 0x21;
    case WXK_PAGEDOWN: return 0x22;
    case WXK_END: return 0x23;
    case WXK_HOME: return 0x24;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return VK_LEFT;
    case WXK_UP: case WXK_NUMPAD_UP: return VK_UP;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return VK_RIGHT;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return VK_DOWN;
    case WXK_INSERT: return 0x2D;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return 0x2E;
    default: return 0;
    }
}

void vcCadViewCanvas::OnKeyDown(wxKeyEvent& event)
{
    const int key = VirtualKey(event.GetKeyCode());
    if (key == 0) {
        event.Skip();
        return;
    }
    // Without a tool the key goes nowhere, not even to default processing.
    if (!m_core.GetDocument() || !m_core.GetDocument()->GetCurrentTool())
        return;
    unsigned flags = 0;
    if (event.ShiftDown())
        flags |= MK_SHIFT;
    if (event.ControlDown())
        flags |= MK_CONTROL;
    // A key the tool takes is the tool's alone; any other (and every Alt key, the menus'
    // mnemonics) goes on to the menus' accelerators.
    if (event.AltDown() || event.MetaDown() || !m_core.OnKeyDown(key, 1, flags))
        event.Skip();
}

void vcCadViewCanvas::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_core.OnCaptureLost();
}

void vcCadViewCanvas::OnScroll(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    int code = vcCadView::endScroll;
    if (type == wxEVT_SCROLLWIN_LINEUP || type == wxEVT_SCROLLWIN_TOP)
        code = vcCadView::lineUp;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN || type == wxEVT_SCROLLWIN_BOTTOM)
        code = vcCadView::lineDown;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = vcCadView::pageUp;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = vcCadView::pageDown;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        code = vcCadView::thumbTrack;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
        code = vcCadView::thumbPosition;
    const unsigned thumb = static_cast<unsigned>(std::max(event.GetPosition(), 0));
    if (event.GetOrientation() == wxHORIZONTAL)
        m_core.OnHScroll(code, thumb);
    else
        m_core.OnVScroll(code, thumb);
}
