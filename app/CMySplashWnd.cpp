/*
 * Keeps a process-wide atomic flag raised for as long as a splash object lives, and decodes its
 * PNG from the option library when LoadBitmap is called; a missing or undecodable picture gives
 * false.
 */
#include "app/CMySplashWnd.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <atomic>

#include "app/BramlexApp.h"
#include "app/BramlexProductOptions.h"
#include "util/controls/utWxWindowHandle.h"

namespace {
std::atomic<bool> g_splashUp{false};
}

CMySplashWnd::CMySplashWnd(unsigned pictureId)
{
    SetBitmapResource(pictureId);
    g_splashUp = true;
}

CMySplashWnd::~CMySplashWnd()
{
    // Lowered before the refresh, so the repaint finds no splash.
    g_splashUp = false;
    if (wxWindow* frame = GetMainWindow())
        frame->Refresh();
}

bool CMySplashWnd::LoadBitmap()
{
    std::string png;
    if (!BramlexProductOptions::Get().GetPicture(GetBitmapResource(), png))
        return false;
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return false;
    SetBitmap(wxBitmap(image));
    return true;
}

bool IsSplashUp()
{
    return g_splashUp;
}
