#include "view3d/windows/b3dDesktopServices.h"

#include <wx/display.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstring>

#include "document/bcdPictureFile.h"
#include "view3d/b3dDisplaySource.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dImageLoader.h"

namespace {

class WxImageLoader : public b3dImageLoader {
public:
    bool LoadRgb(const std::wstring& path, int& width, int& height, std::vector<uint8_t>& rgb) override
    {
        // The format is told by the contents, and the file is checked and decoded as a picture
        // brought onto the drawing is: a damaged one is refused, never handed to a decoder that
        // trusts it.
        wxImage image;
        if (!bcdReadToolkitImage(path, image))
            return false;
        width = image.GetWidth();
        height = image.GetHeight();
        // wxImage holds 24-bit colour whatever the file had (palettes expanded, alpha apart).
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        rgb.resize(bytes);
        std::memcpy(rgb.data(), image.GetData(), bytes);
        return true;
    }
};

class WxDisplaySource : public b3dDisplaySource {
public:
    std::vector<b3dRect> GetMonitorRects() override
    {
        std::vector<b3dRect> rects;
        for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
            const wxRect r = wxDisplay(i).GetGeometry();
            rects.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
        }
        return rects;
    }
};

WxImageLoader s_loader;
WxDisplaySource s_displays;

b3dModifierKeys DesktopModifierKeys()
{
    return {wxGetKeyState(WXK_SHIFT), wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_ALT)};
}

}  // namespace

b3dImageLoader& b3dDesktopImageLoader() { return s_loader; }
b3dDisplaySource& b3dDesktopDisplaySource() { return s_displays; }

void b3dInstallDesktopServices(b3dDrawableList& scene)
{
    b3dSetImageLoader(&s_loader);
    b3dSetDisplaySource(&s_displays);
    scene.SetKeyStateSource(DesktopModifierKeys);
    scene.SetDebugLog([](const std::wstring& text) { wxLogDebug("%s", wxString(text)); });
}

void b3dUninstallDesktopServices(b3dDrawableList& scene)
{
    if (b3dGetImageLoader() == &s_loader)
        b3dSetImageLoader(nullptr);
    if (b3dGetDisplaySource() == &s_displays)
        b3dSetDisplaySource(nullptr);
    scene.SetKeyStateSource({});
    scene.SetDebugLog({});
}
