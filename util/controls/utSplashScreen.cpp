/*
 * Shows a start-up picture in a frameless window and closes it once, from whichever thread asks.
 * Show registers a closer with the application services, so other code can reach Hide without
 * knowing this object. Hide runs HideOnMainThread directly or queues it there, and m_shown decides
 * which of several requests does the closing.
 */
#include "util/controls/utSplashScreen.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/thread.h>

#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/controls/utLanguageBundle.h"

utCSplashWnd::utCSplashWnd() = default;

bool utCSplashWnd::LoadBitmap()
{
    wxImage image;
    if (!m_bitmapId || !utLoadPicture(m_bitmapId, image))
        return false;
    m_bitmap = wxBitmap(image);
    return m_bitmap.IsOk();
}

bool utCSplashWnd::Create()
{
    LoadBitmap();
    const wxSize size = m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize(0, 0);
    // No taskbar entry, no frame, in front of the other windows while start-up runs.
    wxFrame::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, size,
                    wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_NONE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &utCSplashWnd::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &utCSplashWnd::OnClose, this);
    CentreOnScreen();
    // Show only schedules the painting; Update draws the picture now, before an event loop has to
    // run.
    wxFrame::Show(true);
    wxFrame::Update();
    return true;
}

void utCSplashWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0);
}

void utCSplashWnd::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed gets through even without SetClosing.
    if (!m_closing && event.CanVeto()) {
        event.Veto();  // only the controller closes the splash window
        return;
    }
    Destroy();
}

utSplashScreen::~utSplashScreen()
{
    if (m_shown && wxThread::IsMain())
        HideOnMainThread(nullptr);
    // The closer captures this object, so it must not outlive it; emptying m_self turns closes
    // still queued into no-ops.
    GetAppServices().SetSplashCloser({});
    *m_self = nullptr;
}

bool utSplashScreen::Show(const Factory& factory)
{
    if (m_shown)
        return true;
    utCSplashWnd* wnd = factory ? factory() : nullptr;
    if (!wnd)
        return false;
    wnd->Create();
    m_window = wnd;
    m_shown = true;
    GetAppServices().SetSplashCloser([this] { Hide(nullptr); });
    return true;
}

bool utSplashScreen::Hide(wxWindow* focus)
{
    if (!m_shown)
        return false;
    if (!wxThread::IsMain()) {
        // Handed over, never waited for: the user-interface thread may itself be waiting.
        std::weak_ptr<utSplashScreen*> self = m_self;
        if (wxTheApp)
            wxTheApp->CallAfter([self, focus] {
                if (auto p = self.lock(); p && *p)
                    (*p)->HideOnMainThread(focus);
            });
        // True here means handed over, not yet closed.
        return true;
    }
    return HideOnMainThread(focus);
}

bool utSplashScreen::HideOnMainThread(wxWindow* focus)
{
    // Exchange tests and clears in one step: of two queued closes the first reads true and goes
    // on, the second reads false.
    if (!m_shown.exchange(false))
        return false;  // a second call finds nothing to close
    GetAppServices().SetSplashCloser({});
    if (m_window) {
        m_window->SetClosing();
        m_window->Close(true);
        // Destroy deletes the window later by itself, so the pointer is only dropped here.
        m_window = nullptr;
    }
    if (!focus)
        focus = GetMainWindow();
    if (focus) {
        if (wxWindow* top = wxGetTopLevelParent(focus))
            top->Raise();
        focus->SetFocus();
    }
    return true;
}
