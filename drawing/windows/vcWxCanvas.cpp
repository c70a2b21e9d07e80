/*
 * Carries out canvas calls on a wxDC, but holds solid polylines back in one path to stroke them
 * together. The calls that paint something else flush that path first, which keeps the drawing
 * order, and the destructor strokes what is left, so the wxDC has to outlive the canvas. Between
 * calls the wxDC holds m_pen, which both the waiting path and DrawLines rely on. Layers are
 * transparent bitmaps with a memory context and a canvas of their own, put on whole by DrawLayer.
 */
#include "drawing/windows/vcWxCanvas.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "drawing/vcSceneList.h"
#include "util/utImage.h"

#include <wx/graphics.h>

// Size and alignment are checked here; the order of x and y has to agree as well, since Points
// only reinterprets the array.
static_assert(sizeof(vcPixel) == sizeof(wxPoint) && alignof(vcPixel) == alignof(wxPoint),
              "pixels are handed to wxDC as they are");

const wxFont& vcWxCanvas::LabelFont()
{
    // Made at the first call rather than at program start, when the toolkit could not yet create
    // fonts.
    static const wxFont font(wxFontInfo(wxSize(0, 12)).FaceName("DejaVu Serif"));
    return font;
}

vcWxCanvas::vcWxCanvas(wxDC& dc) : m_dc(dc), m_pen(*wxBLACK, 1, wxPENSTYLE_SOLID)
{
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    m_dc.SetFont(LabelFont());
    m_dc.SetPen(m_pen);
}

vcWxCanvas::~vcWxCanvas()
{
    // Has to come before the pen is taken out, as the waiting lines are stroked with the pen the
    // wxDC holds.
    Flush();
    m_dc.SetPen(wxNullPen);
    m_dc.SetBrush(wxNullBrush);
}

void vcWxCanvas::SetPen(uint32_t colour, bool dotted)
{
    // Waiting lines show that this very pen is already set in the wxDC; with none waiting, the pen
    // is always set anew.
    if (m_pendingPoints > 0 && colour == m_colour && dotted == m_dotted)
        return;
    // Strokes the waiting lines while their own pen is still in the wxDC; after SetPen below they
    // would come out in the new colour.
    Flush();
    m_colour = colour;
    m_dotted = dotted;
    m_pen = wxPen(Colour(colour), 1, dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID);
    m_dc.SetPen(m_pen);
}

void vcWxCanvas::Flush()
{
    if (m_pendingPoints == 0)
        return;
    m_pendingPoints = 0;
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->StrokePath(m_pending);
    m_pending = wxGraphicsPath();
}

namespace {
// vcPixel and wxPoint are both two ints: no copy is needed.
wxPoint* Points(const vcPixel* points)
{
    return const_cast<wxPoint*>(reinterpret_cast<const wxPoint*>(points));
}
}  // namespace

void vcWxCanvas::DrawLines(const vcPixel* points, size_t count)
{
    if (count < 2)
        return;
    wxGraphicsContext* gc = m_dc.GetGraphicsContext();
    // A dotted polyline is drawn at once, so that its pattern starts afresh at its first point;
    // without a graphics context there is no path to collect in.
    if (!gc || m_dotted) {
        Flush();
        m_dc.DrawLines(static_cast<int>(count), Points(points));
        return;
    }
    // A path holds a few thousand points at most: cairo's stroke of one path sorts its edges.
    constexpr size_t pathPoints = 4096;
    // With 4000 points waiting, a polyline of 200 would make 4200, so the 4000 are stroked first
    // and a new path begins. A single polyline above the limit still goes in whole.
    if (m_pendingPoints > 0 && m_pendingPoints + count > pathPoints)
        Flush();
    if (m_pendingPoints == 0)
        m_pending = gc->CreatePath();
    // Moving, not drawing, to the first point keeps this polyline apart from the one before it in
    // the path.
    m_pending.MoveToPoint(points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i)
        m_pending.AddLineToPoint(points[i].x, points[i].y);
    m_pendingPoints += count;
}

void vcWxCanvas::FillRect(const vcPixelRect& rect, uint32_t colour)
{
    Flush();
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(Colour(colour)));
    m_dc.DrawRectangle(rect.left, rect.top, rect.Width(), rect.Height());
    // Later lines set no pen of their own, so leaving the transparent one here would make them
    // vanish.
    m_dc.SetPen(m_pen);
}

void vcWxCanvas::FillPolygon(const vcPixel* points, size_t count, uint32_t colour)
{
    Flush();
    if (count < 3)
        return;
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(Colour(colour)));
    // wxDC fills by the odd-even rule unless told otherwise, so areas a polygon covers twice stay
    // empty.
    m_dc.DrawPolygon(static_cast<int>(count), Points(points));
    m_dc.SetPen(m_pen);
}

vcPixel vcWxCanvas::TextExtent(const std::wstring& text)
{
    wxCoord w = 0;
    wxCoord h = 0;
    m_dc.GetTextExtent(wxString(text), &w, &h);
    return {w, h};
}

void vcWxCanvas::DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                          uint32_t background)
{
    Flush();
    m_dc.SetTextForeground(Colour(colour));
    m_dc.SetTextBackground(Colour(background));
    m_dc.SetBackgroundMode(transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    m_dc.DrawText(wxString(text), x, y);
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void vcWxCanvas::DrawPicture(const utImage& picture, const vcPixelRect& rect)
{
    Flush();
    wxCoord surfaceWidth = 0, surfaceHeight = 0;
    m_dc.GetSize(&surfaceWidth, &surfaceHeight);
    vcScenePicture sampled;
    vcPixel at;
    if (!vcSamplePicture(picture, rect, surfaceWidth, surfaceHeight, sampled, at))
        return;
    const size_t count = sampled.pixels.size();
    wxImage image(sampled.width, sampled.height, false);
    if (!sampled.opaque)
        image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = sampled.opaque ? nullptr : image.GetAlpha();
    for (size_t i = 0; i < count; ++i) {
        // Red sits in the high colour byte here, unlike the colours given to Colour, which have it
        // lowest: 0x80402010 is alpha 0x80, red 0x40, green 0x20, blue 0x10.
        const uint32_t c = sampled.pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(c >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(c >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(c);
        if (alpha)
            alpha[i] = static_cast<unsigned char>(c >> 24);
    }
    m_dc.DrawBitmap(wxBitmap(image), at.x, at.y, !sampled.opaque);
}

namespace {
// The picture and, while it is drawn into, its device context and canvas.
class WxCanvasLayer : public vcCanvasLayer {
public:
    explicit WxCanvasLayer(const wxBitmap& bitmap) : m_bitmap(bitmap) {}
    vcCanvas& BeginDrawing() override
    {
        // Closes a drawing still open, as a bitmap may be selected into only one memory context at
        // a time. The canvas returned earlier is gone after this.
        EndDrawing();
        m_dc = std::make_unique<wxMemoryDC>(m_bitmap);
        m_canvas = std::make_unique<vcWxCanvas>(*m_dc);
        return *m_canvas;
    }
    void EndDrawing() override
    {
        // The canvas goes first because its destructor still strokes waiting lines and resets pen
        // and brush through m_dc; only then is the bitmap released and the context dropped.
        m_canvas.reset();
        if (m_dc)
            m_dc->SelectObject(wxNullBitmap);
        m_dc.reset();
    }
    ~WxCanvasLayer() override { EndDrawing(); }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

private:
    wxBitmap m_bitmap;
    std::unique_ptr<wxMemoryDC> m_dc;
    std::unique_ptr<vcWxCanvas> m_canvas;
};
}  // namespace

std::unique_ptr<vcCanvasLayer> vcWxCanvas::MakeLayer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    wxImage clear(width, height, true);
    clear.InitAlpha();
    // InitAlpha makes an image without a mask opaque, so the alpha has to be zeroed by hand. The
    // cast makes the product a size_t, which an int could overflow.
    std::fill_n(clear.GetAlpha(), static_cast<size_t>(width) * height, static_cast<unsigned char>(0));
    wxBitmap bitmap(clear, 32);
    if (!bitmap.IsOk())
        return nullptr;
    return std::make_unique<WxCanvasLayer>(bitmap);
}

bool vcWxCanvas::DrawLayer(vcCanvasLayer& layer)
{
    Flush();
    // A layer of another canvas class is refused with false, though the waiting lines have been
    // stroked by then.
    auto* picture = dynamic_cast<WxCanvasLayer*>(&layer);
    if (!picture)
        return false;
    // Strokes the layer's own waiting lines and frees its bitmap from the memory context before it
    // is drawn from.
    picture->EndDrawing();
    m_dc.DrawBitmap(picture->GetBitmap(), 0, 0, true);
    return true;
}
