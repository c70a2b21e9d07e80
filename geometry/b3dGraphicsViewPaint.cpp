// The 3D view's size, paint cycle, saved-image cache, background and display commands.
#include <algorithm>
#include <new>

#include "geometry/mcToolpathShowOptions.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dGraphicsView.h"
#include "geometry/b3dViewOptions.h"
#include "geometry/b3dCommandIds.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kScenePen = 0x329696;  // RGB(150, 150, 50)

// Right and bottom exclusive, inside 0..width and 0..height.
b3dRect ClipExclusive(const b3dRect& r, int width, int height)
{
    // A rectangle wholly outside ends with two equal edges, which the callers drop as empty: at
    // width 800, a left and right of 900 and 950 both become 800.
    return {std::clamp(r.left, 0, width), std::clamp(r.top, 0, height), std::clamp(r.right, 0, width),
            std::clamp(r.bottom, 0, height)};
}

}  // namespace

// Takes a new window size, and answers true only when it also chose or refitted the view. The size
// is stored before the test for an empty one, so a view that shrinks to nothing and comes back
// counts as changed and is set up again.
bool b3dGraphicsView::OnSize(int width, int height)
{
    int mainWidth = 0, mainHeight = 0;
    const bool hasMain = GetMainWindowSize(mainWidth, mainHeight);
    // The frame reports the whole main window while it is being laid out; that is no view size.
    if (hasMain && (width >= mainWidth || height >= mainHeight))
        return false;
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    m_projection.SetViewSize(width, height);
    m_trackball.SetWindowSize(width, height);
    // The saved pixels have the old dimensions. GetImageBuffer makes a new buffer at the new size
    // when it is next asked.
    m_savedImage.reset();
    m_savedImageValid = false;
    m_restoreScratch.clear();
    if (width < 1 || height < 1)
        return false;
    try {
        // Room for a quarter of the view's pixels at four bytes each: 800 by 600 gives 480000
        // bytes, enough for a block of 400 by 300. RestoreSavedRect checks each rectangle against
        // this size.
        m_restoreScratch.assign(static_cast<size_t>(width) * height / 4 * 4, 0);
    } catch (const std::bad_alloc&) {
        m_restoreScratch.clear();  // rectangles then restore the whole image
    }
    if (m_renderer)
        m_renderer->SetViewport(width, height);
    // The first usable size opens the top view, and Paint draws nothing before that. Later sizes
    // keep the view direction and only fit the scene again.
    if (!m_glReady) {
        m_glReady = true;
        ShowStandardView(cmd::TopView);
        return true;
    }
    ZoomToExtents(*m_scene);
    return true;
}

// Draws one whole frame: background, saved surfaces or fresh ones, lines, axes, pending pictures,
// strip, then the swap. Each way out after drawing has begun lowers m_painting.
void b3dGraphicsView::Paint()
{
    if (!m_glReady || !m_renderer || m_width < 1 || m_height < 1)
        return;
    // Hidden surfaces leave the lines on white, as they print.
    m_renderer->SetClearColour(m_surfacesShown ? GetBackgroundTopColour() : kWhite);
    m_renderer->Clear();
    // With valid saved pixels the surfaces come from the image, and the scene is told to leave
    // them out and draw the rest over it.
    const bool fromSaved = m_surfacesShown && m_savedImage && m_savedImageValid;
    if (fromSaved)
        DrawSavedImage();
    m_painting = true;
    m_stepLeft = false;
    SetPenColour(kScenePen);
    m_scene->Draw(this, m_surfacesShown && !fromSaved);
    m_lastPaintCut = m_stepLeft;
    if (m_stepLeft) {
        // What was drawn is not shown: the next paint draws it whole.
        m_stepLeft = false;
        // Leaving here skips the swap, so the cut picture stays unseen, and skips
        // ServeCaptureRequests, so a waiting print or save is kept for a complete paint.
        m_painting = false;
        OnPaintStepLeft();
        return;
    }
    if (b3dGetDisplaySettings().drawOrigin) {
        // The axes scale with the larger side of the projection's view. For a view 200 by 100, s
        // is 8: the shaft ends at 12.4, the tip is at 17.2 and the head reaches 2.8 to the side.
        const double s = 0.04 * std::max(m_projection.GetViewWidth(), m_projection.GetViewHeight());
        DrawOriginAxes(0.05 * s, 1.5 * s, 0.3 * s, 0.6 * s);
    }
    // Pictures are taken before the strip goes over the scene, so none of them shows it.
    if (ServeCaptureRequests()) {
        // That picture had the print background: paint the screen's own over it unseen.
        m_painting = false;
        // This goes only one level deep: both requests have been cleared, so the inner call sees
        // no print background. It also does the strip and the swap, hence the return after it.
        Paint();
        return;
    }
    if (m_stripShown && !m_strip.empty())
        DrawOverlayBitmap();
    OnPictureDrawn();
    m_renderer->SwapBuffers();
    m_painting = false;
}

// Makes the buffer on first use, at the view's size and four bytes a pixel. The view keeps
// ownership, and OnSize frees the buffer, so the pointer must not be held across a resize. Null
// means no usable size or no memory.
b3dImageBuffer* b3dGraphicsView::GetImageBuffer()
{
    if (!m_savedImage && m_width > 0 && m_height > 0) {
        try {
            auto image = std::make_unique<b3dImageBuffer>();
            image->width = m_width;
            image->height = m_height;
            image->pixels.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
            // Handed over only once the pixels are allocated, so a failure cannot leave a buffer
            // without them.
            m_savedImage = std::move(image);
        } catch (const std::bad_alloc&) {
            return nullptr;  // no cache: the scene is drawn in full
        }
        // A new buffer holds only zeros, and Paint must not show it before something has been
        // drawn into it.
        m_savedImageValid = false;
    }
    return m_savedImage.get();
}

// Copies the renderer's current pixels into the cache. A failed read leaves the cache marked
// invalid, so Paint draws the surfaces afresh.
bool b3dGraphicsView::CaptureSavedImage()
{
    b3dImageBuffer* image = GetImageBuffer();
    if (!image || !m_renderer)
        return false;
    m_savedImageValid = m_renderer->ReadPixels(0, 0, image->width, image->height, image->pixels.data());
    return m_savedImageValid;
}

// Shows whatever the buffer holds without asking whether it is valid, then marks it valid. The
// relief writes straight into these pixels through DescribeForRelief, so the buffer can be good
// before the flag says so; Paint checks the flag itself.
void b3dGraphicsView::DrawSavedImage()
{
    if (!m_savedImage || !m_renderer)
        return;
    m_renderer->DrawPixels(0, 0, m_savedImage->width, m_savedImage->height, m_savedImage->pixels.data(), false);
    m_savedImageValid = true;
}

// Puts one rectangle of the saved image back on the screen by packing its rows into the scratch
// block. DescribeForRelief passes this on as the relief's way to present a finished rectangle.
void b3dGraphicsView::RestoreSavedRect(const b3dRect& rect)
{
    if (!m_savedImage || !m_renderer)
        return;
    const b3dImageBuffer& image = *m_savedImage;
    const b3dRect r = ClipExclusive(rect, image.width, image.height);
    if (r.IsEmpty())
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A block too big for the scratch space restores the whole image instead. With an empty
    // scratch, after a failed allocation, that is every rectangle.
    if (static_cast<size_t>(w) * h * 4 > m_restoreScratch.size()) {
        DrawSavedImage();
        return;
    }
    // Screen row y (from the top) is image row height - 1 - y; the block is kept bottom-up too.
    for (int y = r.top; y < r.bottom; ++y) {
        // With an image 600 high and a rectangle from 100 to 150, screen row 100 is image row 499
        // and goes to block row 49; row 149 is image row 450 and goes to block row 0. The block is
        // then drawn from 450 up.
        const uint8_t* from = &image.pixels[(static_cast<size_t>(image.height - 1 - y) * image.width + r.left) * 4];
        std::copy_n(from, static_cast<size_t>(w) * 4, &m_restoreScratch[static_cast<size_t>(r.bottom - 1 - y) * w * 4]);
    }
    m_renderer->DrawPixels(r.left, image.height - r.bottom, w, h, m_restoreScratch.data(), false);
    m_savedImageValid = true;
}

void b3dGraphicsView::SwapRect(const b3dRect& rect)
{
    if (!m_renderer)
        return;
    const b3dRect r = ClipExclusive(rect, m_width, m_height);
    if (r.IsEmpty())
        return;
    // The renderer counts rows from the bottom, so the rectangle's bottom edge gives the start: in
    // a view 600 high, rows 100 to 150 start at 450 with height 50.
    m_renderer->SwapRect(r.left, m_height - r.bottom, r.right - r.left, r.bottom - r.top);
}

b3dRect b3dGraphicsView::ClipRectToView(const b3dRect& rect) const
{
    // Here right and bottom are inclusive, at most width - 1 and height - 1, unlike ClipExclusive.
    // The inner max keeps the upper limit at 0 for an empty view, as std::clamp needs limits in
    // order.
    b3dRect r{std::clamp(rect.left, 0, std::max(0, m_width - 1)), std::clamp(rect.top, 0, std::max(0, m_height - 1)),
              std::clamp(rect.right, 0, std::max(0, m_width - 1)), std::clamp(rect.bottom, 0, std::max(0, m_height - 1))};
    // A reversed rectangle collapses onto its right or bottom edge: left 50 and right 20 give 20
    // and 20.
    if (r.left > r.right)
        r.left = r.right;
    if (r.top > r.bottom)
        r.top = r.bottom;
    return r;
}

// Serves a pending save and print from the picture just drawn, and answers true when Paint has to
// draw again for the screen. The background is looked up first, because clearing the requests
// changes that answer.
bool b3dGraphicsView::ServeCaptureRequests()
{
    // A picture taken on the print background leaves it in the back buffer and the surfaces'
    // saved pixels: the screen is painted again with its own.
    const bool printBackground = TakesPictureOnPrintBackground();
    if (m_saveRequested) {
        // The request stays until the file is written, so the writer sees the picture's background.
        if (!m_savePath.empty()) {
            if (std::unique_ptr<b3dCapturedImage> image = CaptureImage())
                SaveCapturedImage(*image, m_savePath, m_saveType);
        }
        // Cleared even when the path is empty or the capture failed, so a failed save is dropped
        // and not tried again at every paint.
        m_saveRequested = false;
    }
    // The picture stays in m_capturedImage for the posted command. Without a picture no command is
    // posted, and the request ends all the same.
    if (m_printRequest != NoPrint) {
        m_capturedImage = CaptureImage();
        if (m_capturedImage)
            PostCommandToView(m_printRequest == PrintPage ? cmd::Print3dView : cmd::PrintPreview3dView);
        m_printRequest = NoPrint;
    }
    if (printBackground) {
        m_savedImageValid = false;
        return true;
    }
    return false;
}

// Worked out from the pending requests each time, so the background returns to the screen's
// colours as soon as they are cleared, with no state to restore.
bool b3dGraphicsView::TakesPictureOnPrintBackground() const
{
    return (m_printRequest != NoPrint || m_saveRequested) && !b3dGetDisplaySettings().printShadedBackground;
}

void b3dGraphicsView::RequestPrint(PrintRequest request)
{
    // The earlier picture goes first, so a failed capture cannot leave it to be printed. The
    // request is set before the redraws because Paint is what serves it.
    m_capturedImage.reset();
    m_printRequest = request;
    m_savedImageValid = false;
    Redraw(false);
    Redraw(true);
}

void b3dGraphicsView::RequestImageSave(const std::wstring& path, int imageType)
{
    // Must be set before the background test below, which looks at this flag. Only one save can
    // wait: a second request before the paint replaces the path and type.
    m_saveRequested = true;
    m_savePath = path;
    m_saveType = imageType;
    // Saved pictures are taken on white like printed ones: the scene is drawn afresh on it.
    if (TakesPictureOnPrintBackground())
        m_savedImageValid = false;
    Redraw(true);
}

// Reads the drawn picture as packed rows of three bytes a pixel, so the scene must be complete in
// the renderer by then. Null stands for no renderer, no size, a failed read or no memory.
std::unique_ptr<b3dCapturedImage> b3dGraphicsView::CaptureImage()
{
    if (!m_renderer || m_width < 1 || m_height < 1)
        return nullptr;
    try {
        auto image = std::make_unique<b3dCapturedImage>();
        image->width = m_width;
        image->height = m_height;
        image->rgb.resize(static_cast<size_t>(m_width) * m_height * 3);
        if (!m_renderer->ReadPixelsRGB(0, 0, m_width, m_height, image->rgb.data()))
            return nullptr;
        // The library reads bottom-up; pictures are kept top-down.
        const size_t row = static_cast<size_t>(m_width) * 3;
        std::vector<uint8_t> swap(row);
        // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 change places, then 1
        // and 3; row 2 stays.
        for (int r = 0; r < m_height / 2; ++r) {
            uint8_t* a = &image->rgb[row * r];
            uint8_t* b = &image->rgb[row * (m_height - 1 - r)];
            std::copy_n(a, row, swap.data());
            std::copy_n(b, row, a);
            std::copy_n(swap.data(), row, b);
        }
        return image;
    } catch (const std::bad_alloc&) {
        return nullptr;  // nothing is printed or saved
    }
}

// Paint clears with this colour and DescribeForRelief passes it on, so the lines and the relief
// turn white together for a picture on the print background.
uint32_t b3dGraphicsView::GetBackgroundTopColour() const
{
    if (TakesPictureOnPrintBackground())
        return kWhite;
    return b3dGetDisplaySettings().topColour;
}

uint32_t b3dGraphicsView::GetBackgroundBottomColour() const
{
    if (TakesPictureOnPrintBackground())
        return kWhite;
    return b3dGetDisplaySettings().bottomColour;
}
bool b3dGraphicsView::IsLightAttachedToModel() const { return b3dGetDisplaySettings().lightAttachedToModel; }

void b3dGraphicsView::ApplyBackgroundColours()
{
    b3dReadBackgroundOptions(b3dGetDisplaySettings());
    // The saved pixels contain the old background, so they cannot be reused.
    m_savedImageValid = false;
    Redraw(true);
}

// Draws each axis as two half arrows, one in each coordinate plane that contains it. Here a is
// half the shaft's width, b its length, c how far the head stands out and d the head's length.
void b3dGraphicsView::DrawOriginAxes(double a, double b, double c, double d)
{
    static const uint32_t colours[3] = {0x0000C8, 0x00C800, 0xC80000};  // X red, Y green, Z blue
    for (int axis = 0; axis < 3; ++axis) {
        SetPenColour(colours[axis]);
        for (int k = 1; k <= 2; ++k) {
            const int across = (axis + k) % 3;
            auto at = [&](double along, double side) {
                double v[3] = {0, 0, 0};
                v[axis] = along;
                v[across] = side;
                return gePoint3(v[0], v[1], v[2]);
            };
            // Runs from the origin to the tip, back along the head and down the shaft's side. It
            // ends at (a, a), where the other axis of the same plane ends too, so the two outlines
            // meet.
            const gePoint3 outline[5] = {at(0, 0), at(a + b + d, 0), at(a + b, a + c), at(a + b, a), at(a, a)};
            DrawPolyline(outline, 5);
        }
    }
}

void b3dGraphicsView::ToggleSurfaces()
{
    m_surfacesShown = !m_surfacesShown;
    m_savedImageValid = false;
    // Without surfaces the view is always orthographic; showing them again brings back the
    // remembered projection.
    m_projection.SetOrthographic(m_surfacesShown ? m_rememberedOrthographic : true);
    if (m_renderer)
        m_renderer->SetClearColour(m_surfacesShown ? GetBackgroundTopColour() : kWhite);
    // The second fit tightens the first to the outline in the new projection.
    ZoomToExtents(*m_scene);
    ZoomToExtents(*m_scene);
}

bool b3dGraphicsView::OnCommand(int id)
{
    b3dDisplaySettings& display = b3dGetDisplaySettings();
    mcToolpathShowOptions& moves = mcGetToolpathShowOptions();
    switch (id) {
    case cmd::Surfaces: ToggleSurfaces(); return true;
    case cmd::ShadedBackground: {
        // Shading has no flag of its own in the display settings: equal colours mean it is off.
        // Turning it on fetches a separate bottom colour, from the options or else the defaults;
        // turning it off copies the top one.
        const bool wereEqual = display.topColour == display.bottomColour;
        if (b3dViewOptions* options = b3dFindViewOptions()) {
            display.topColour = options->Get3dViewTopColour();
            display.bottomColour = wereEqual ? options->Get3dViewBottomColour() : display.topColour;
            options->Set3dViewShaded(wereEqual);
        } else {
            display.bottomColour = wereEqual ? b3dDisplaySettings().bottomColour : display.topColour;
        }
        m_savedImageValid = false;
        Redraw(true);
        return true;
    }
    case cmd::LightOnTheModel:
        display.lightAttachedToModel = !display.lightAttachedToModel;
        // The saved surfaces were lit the old way and have to be drawn again.
        m_savedImageValid = false;
        m_scene->Redraw();
        return true;
    case cmd::RapidMoves:
    case cmd::PlungeMoves:
    case cmd::RetractMoves: {
        // One reference picks the flag, so a single toggle serves the three commands. The saved
        // image stays valid here.
        bool& flag = id == cmd::RapidMoves ? moves.showRapids
            : id == cmd::PlungeMoves       ? moves.showPlunges
                                           : moves.showRetracts;
        flag = !flag;
        m_scene->Redraw();
        return true;
    }
    case cmd::OriginAxes: {
        const bool wasOn = display.drawOrigin;
        display.drawOrigin = !wasOn;
        Redraw(wasOn);
        return true;
    }
    case cmd::FlatView:
    case cmd::WrappedAlongX:
    case cmd::WrappedAlongY: {
        // GetCommandCheck tests the same numbers 0, 1 and 2, so both must change together.
        // Choosing the current mode does nothing but still counts as handled.
        const int mode = id == cmd::FlatView ? 0 : id == cmd::WrappedAlongX ? 1 : 2;
        if (GetRotaryDisplayMode() != mode)
            SetRotaryDisplayMode(mode);
        return true;
    }
    case cmd::ZoomToExtentsMaximized:
    case cmd::ZoomToExtents: ZoomToExtents(*m_scene); return true;
    case cmd::IsometricView:
    case cmd::TopView:
    case cmd::SideView:
    case cmd::FrontView: ShowStandardView(id); return true;
    default:
        return false;
    }
}

// Knows the same commands as OnCommand, and a new one belongs in both. For an unknown id it
// answers false and leaves checked untouched.
bool b3dGraphicsView::GetCommandCheck(int id, bool& checked) const
{
    const b3dDisplaySettings& display = b3dGetDisplaySettings();
    const mcToolpathShowOptions& moves = mcGetToolpathShowOptions();
    switch (id) {
    case cmd::Surfaces: checked = m_surfacesShown; return true;
    case cmd::ShadedBackground: checked = display.topColour != display.bottomColour; return true;
    case cmd::LightOnTheModel: checked = display.lightAttachedToModel; return true;
    case cmd::RapidMoves: checked = moves.showRapids; return true;
    case cmd::PlungeMoves: checked = moves.showPlunges; return true;
    case cmd::RetractMoves: checked = moves.showRetracts; return true;
    case cmd::OriginAxes: checked = display.drawOrigin; return true;
    case cmd::FlatView: checked = GetRotaryDisplayMode() == 0; return true;
    case cmd::WrappedAlongX: checked = GetRotaryDisplayMode() == 1; return true;
    case cmd::WrappedAlongY: checked = GetRotaryDisplayMode() == 2; return true;
    case cmd::ZoomToExtentsMaximized:
    case cmd::ZoomToExtents:
    case cmd::IsometricView:
    case cmd::TopView:
    case cmd::SideView:
    case cmd::FrontView: checked = false; return true;
    default: return false;
    }
}
