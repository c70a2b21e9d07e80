/*
 * Finds the window on the X server by a temporary title built from the file name, then copies its
 * pixels into an image. The old title returns before the size check, so an empty capture leaves
 * the window its own title too.
 */
#include "app/tests/FrameCapture.h"

#include <wx/toplevel.h>

#include <chrono>

#include "app/tests/XWindowFinder.h"
#include "util/controls/tests/GuiTestSupport.h"

wxImage CaptureFrame(wxTopLevelWindow* window, const std::string& fileName)
{
    // A title no other window has, so the right one is read.
    const wxString title = window->GetTitle();
    const std::string unique = "capture-" + fileName;
    window->SetTitle(unique);
    window->Refresh();
    window->Update();
    RunPendingEvents("the window to paint under its capture title");
    const XWindowPixels pixels = CaptureMappedXWindow(unique);
    window->SetTitle(title);
    if (pixels.width <= 0 || pixels.height <= 0)
        return {};
    // The image holds width * height * 3 bytes, so rgb must not be longer.
    wxImage image(pixels.width, pixels.height);
    std::copy(pixels.rgb.begin(), pixels.rgb.end(), image.GetData());
    image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG);
    return image;
}
