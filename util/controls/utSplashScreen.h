// The picture shown while the program starts. It lives on the user-interface thread (GTK allows
// windows nowhere else); start-up keeps it painted by updating it between its steps. Only the
// controller closes it: the user's attempts to close it are ignored. Every message box closes it
// first (HideSplashScreen), from whatever thread asks for the box.
#pragma once
#include <wx/bitmap.h>
#include <wx/frame.h>

#include <atomic>
#include <functional>
#include <memory>

class utCSplashWnd : public wxFrame {
public:
    utCSplashWnd();

    // Chooses the picture of the language bundle to show (the module is the bundle).
    void SetBitmapResource(unsigned id) { m_bitmapId = id; }
    // Loads the picture and creates the window centred on the screen; true.
    virtual bool Create();
    // Loads the picture; false when the bundle has none (the window is then 0 x 0).
    virtual bool LoadBitmap();

    void SetClosing() { m_closing = true; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

protected:
    // For windows whose picture comes from elsewhere (LoadBitmap overridden).
    void SetBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }
    unsigned GetBitmapResource() const { return m_bitmapId; }

private:
    void OnPaint(wxPaintEvent&);
    void OnClose(wxCloseEvent&);

    bool m_closing = false;
    wxBitmap m_bitmap;
    unsigned m_bitmapId = 0;
};

class utSplashScreen {
public:
    using Factory = std::function<utCSplashWnd*()>;

    ~utSplashScreen();

    // Creates and shows the window that factory makes; false when it could not be made.
    bool Show(const Factory& factory);
    // Closes the window and gives the focus to focus (or the main window), in front; false when
    // no splash window is up. From another thread the close is handed to the user-interface
    // thread and not waited for.
    bool Hide(wxWindow* focus = nullptr);
    bool IsShown() const { return m_shown; }
    utCSplashWnd* GetWindow() const { return m_window; }

private:
    bool HideOnMainThread(wxWindow* focus);

    utCSplashWnd* m_window = nullptr;
    std::atomic<bool> m_shown{false};
    // What a close handed to the user-interface thread finds; cleared when this object goes.
    std::shared_ptr<utSplashScreen*> m_self = std::make_shared<utSplashScreen*>(this);
};
