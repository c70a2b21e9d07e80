/*
 * Maps a drawing onto a pixel canvas, paints it, and passes mouse, keys and commands on to the
 * document and its current tool. Origin, scale and client size define the mapping, and the visible
 * box is derived from them. OnDraw borrows a canvas for one paint; the drawing calls work on
 * whichever canvas is current, while xor shapes and saved labels go to an overlay. The pen is
 * cached, so code that changes the canvas must hand the pen to the new one. DrawKept and
 * DrawKeptFrom redirect the same calls into a layer that later paints reuse.
 */
#include "drawing/vcCadView.h"
#include "drawing/vcKeptPicture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/mcJobServices.h"
#include "drawing/umUndoRedoState.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcCadTool.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcGuideLineManager.h"
#include "tools/mcMachineProperties.h"

vcCadView::vcCadView() = default;

vcCadView::~vcCadView()
{
    // Unlinks from the document, so that it doesn't go on pointing at a destroyed view.
    SetDocument(nullptr);
}

void vcCadView::SetDocument(vcDrawingHost* document)
{
    if (m_document == document)
        return;
    // The link runs both ways. m_document changes before either document is told, so if SetView
    // calls back into this method, the equality test above ends the round. The old document is
    // cleared only if it still points here.
    vcDrawingHost* old = m_document;
    m_document = document;
    if (old && old->GetView() == this)
        old->SetView(nullptr);
    if (document && document->GetView() != this)
        document->SetView(this);
    OnDocumentChanged();
}

// Takes over another view's document, pens, options and mapping so that this one can draw the same
// picture beside it. The canvas is not taken over.
void vcCadView::DrawAsideOf(const vcCadView& shown)
{
    if (m_document && m_document->GetView() == this)
        m_document->SetView(nullptr);
    // Set directly and not through SetDocument, which would make this view the document's own in
    // place of the shown one.
    m_document = shown.m_document;
    m_penColour = shown.m_penColour;
    m_penDotted = shown.m_penDotted;
    m_highlightColour = shown.m_highlightColour;
    m_highlightDotted = shown.m_highlightDotted;
    showMaterialOutline = shown.showMaterialOutline;
    showAxes = shown.showAxes;
    showMaterialBackground = shown.showMaterialBackground;
    pickTolerance = shown.pickTolerance;
    m_scale = shown.m_scale;
    m_originX = shown.m_originX;
    m_originY = shown.m_originY;
    // Comes last because it works out the visible box from the scale and origin copied above.
    SetClientSize(shown.m_clientWidth, shown.m_clientHeight);
}

// Null when there are no job services; callers must expect that.
const mcMachineProperties* vcCadView::GetMachine() const
{
    const mcJobServices* job = mcFindJobServices();
    return job ? job->GetMachineProperties() : nullptr;
}

// Null without a document, so each handler tests the tool before using it.
vcCadTool* vcCadView::GetTool() const
{
    return m_document ? m_document->GetCurrentTool() : nullptr;
}

// Drawing y grows upwards and pixel y downwards, so the row is counted from the bottom. With the
// origin at (0, 0), scale 2 and a client height of 100, the point (10, 10) lands on x =
// trunc(20.5) = 20 and y = 100 - 20 - 1 = 79.
void vcCadView::WorldToClient(const gePoint2& world, vcPixel& pixel) const
{
    pixel.x = static_cast<int>(std::trunc((world.x - m_originX) * m_scale + 0.5));
    pixel.y = m_clientHeight - static_cast<int>(std::trunc((world.y - m_originY) * m_scale + 0.5)) - 1;
}

vcPixel vcCadView::WorldToClient(const gePoint2& world) const
{
    vcPixel p;
    WorldToClient(world, p);
    return p;
}

// The reverse of WorldToClient: with the same mapping, pixel (20, 79) gives (20 / 2, (100 - 79 -
// 1) / 2) = (10, 10). Points between pixels don't come back exactly, as the way there rounds.
void vcCadView::ClientToWorld(const vcPixel& pixel, gePoint2& world) const
{
    world.x = pixel.x / m_scale + m_originX;
    world.y = (m_clientHeight - pixel.y - 1) / m_scale + m_originY;
}

gePoint2 vcCadView::ClientToWorld(const vcPixel& pixel) const
{
    gePoint2 w;
    ClientToWorld(pixel, w);
    return w;
}

bool vcCadView::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    UpdateVisibleBox();
    return true;
}

void vcCadView::SetOrigin(const gePoint2& origin)
{
    m_originX = origin.x;
    m_originY = origin.y;
    UpdateVisibleBox();
}

void vcCadView::SetScale(double scale)
{
    // Zero, negative and NaN scales are ignored, because the mapping divides by the scale.
    if (!(scale > 0.0))
        return;
    // The origin stays, so the drawing grows or shrinks about the lower left corner of the window.
    m_scale = scale;
    UpdateVisibleBox();
}

// Has to run after each change of origin, scale or client size, as painting clips against this
// box. A window of 800 by 600 at scale 2 with the origin at (0, 0) sees (0, 0) to (400, 300).
void vcCadView::UpdateVisibleBox()
{
    m_visibleBox = geBox2({m_originX, m_originY},
                          {m_originX + m_clientWidth / m_scale, m_originY + m_clientHeight / m_scale});
}

void vcCadView::SetHighlight(uint32_t colour, bool dotted)
{
    m_highlightColour = colour;
    m_highlightDotted = dotted;
}

void vcCadView::SetCanvas(vcCanvas* canvas)
{
    m_canvas = canvas;
    // SelectPen skips a pen that is already cached, so a new canvas must be given the cached pen
    // here or its first lines could come out in another one.
    if (m_canvas)
        m_canvas->SetPen(m_penColour, m_penDotted);
}

// Puts a kept picture on the canvas if one matches; otherwise draws into a new layer, keeps it and
// puts that on. The key joins the mapping with the caller's content hash, so a pan, zoom, resize
// or changed content leads to a new picture.
void vcCadView::DrawKept(vcKeptPicture& kept, uint64_t content, const std::function<void()>& draw)
{
    if (!m_canvas)
        return;
    const vcKeptPicture::Key key{m_originX, m_originY, m_scale, m_clientWidth, m_clientHeight, content};
    // A picture another kind of canvas made at this mapping (the screen's scene and a print) is
    // made again for this one.
    if (vcCanvasLayer* layer = kept.Find(key); layer && m_canvas->DrawLayer(*layer))
        return;
    std::unique_ptr<vcCanvasLayer> made = m_canvas->MakeLayer(m_clientWidth, m_clientHeight);
    // A canvas that gives no layer gets the drawing directly, and nothing is kept.
    if (!made) {
        draw();
        return;
    }
    // While draw runs, the layer's canvas stands in for the real one, so the caller's drawing code
    // needs no change. The layer is finished before it is handed over and shown.
    vcCanvas* surface = m_canvas;
    SetCanvas(&made->BeginDrawing());
    draw();
    made->EndDrawing();
    SetCanvas(surface);
    m_canvas->DrawLayer(*kept.Keep(key, std::move(made)));
}

// What DrawKeptFrom must remember between two steps: the layer being filled, the key it was begun
// with, and the canvas to go back to.
struct vcCadView::KeptInMaking {
    const vcKeptPicture* kept = nullptr;  // only compared
    vcKeptPicture::Key key;
    std::unique_ptr<vcCanvasLayer> layer;
    vcCanvas* surface = nullptr;
};

// The stepwise form of DrawKept. draw takes the index to start from and gives the one to go on
// from, or 0 when finished; this method returns the same, so the caller repeats the call until it
// gets 0.
size_t vcCadView::DrawKeptFrom(vcKeptPicture& kept, uint64_t content, size_t from,
                               const std::function<size_t(size_t)>& draw)
{
    if (!m_canvas)
        return 0;
    // A fresh start is made for index 0, when nothing is in the making, or when the unfinished
    // layer belongs to another preview's pictures.
    if (from == 0 || !m_keptInMaking || m_keptInMaking->kept != &kept) {
        m_keptInMaking.reset();
        const vcKeptPicture::Key key{m_originX, m_originY, m_scale, m_clientWidth, m_clientHeight, content};
        if (vcCanvasLayer* layer = kept.Find(key); layer && m_canvas->DrawLayer(*layer))
            return 0;
        std::unique_ptr<vcCanvasLayer> made = m_canvas->MakeLayer(m_clientWidth, m_clientHeight);
        // Without a layer the steps go straight to the canvas. Here from is left as it came, so a
        // later step carries on where the last one stopped.
        if (!made)
            return draw(from);
        auto making = std::make_shared<KeptInMaking>();
        making->kept = &kept;
        making->key = key;
        making->surface = m_canvas;
        making->layer = std::move(made);
        SetCanvas(&making->layer->BeginDrawing());
        m_keptInMaking = std::move(making);
        // A new layer is empty, so the drawing has to begin at the first path even if the caller
        // asked to go on from a later one.
        from = 0;
    }
    // Between steps the layer's canvas stays current and m_keptInMaking holds the state; nothing
    // reaches the real canvas until the last step.
    const size_t next = draw(from);
    if (next != 0)
        return next;
    std::shared_ptr<KeptInMaking> making = std::move(m_keptInMaking);
    making->layer->EndDrawing();
    SetCanvas(making->surface);
    // Filed under the key from the first step, the mapping the picture was begun at.
    m_canvas->DrawLayer(*kept.Keep(making->key, std::move(making->layer)));
    return 0;
}

// Leaves out calls for a pen that is already selected. force is for a canvas that was changed
// without SetCanvas, where the cache says nothing about the pen in it.
void vcCadView::SelectPen(uint32_t colour, bool dotted, bool force)
{
    if (!force && colour == m_penColour && dotted == m_penDotted)
        return;
    m_penColour = colour;
    m_penDotted = dotted;
    if (m_canvas)
        m_canvas->SetPen(colour, dotted);
}

std::vector<vcPixel> vcCadView::ToPixels(const gePoint2* points, int count) const
{
    std::vector<vcPixel> pixels;
    // A negative count cast to size_t would ask for a huge buffer, hence the lower limit of 0.
    pixels.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        pixels.push_back(WorldToClient(points[i]));
    return pixels;
}

void vcCadView::Lines(std::vector<vcPixel> pixels, bool xorMode)
{
    if (pixels.size() < 2)
        return;
    // Xor lines become overlay items and don't need a canvas, so they also work outside a paint.
    // Ordinary lines are dropped when there is none.
    if (xorMode) {
        vcOverlayItem item;
        item.kind = vcOverlayItem::lines;
        item.colour = m_penColour;
        item.dotted = m_penDotted;
        item.points = std::move(pixels);
        m_overlay.Toggle(item);
    } else if (m_canvas) {
        m_canvas->DrawLines(pixels.data(), pixels.size());
    }
}

void vcCadView::DrawPolyline(const gePoint2* points, int count, bool xorMode)
{
    if (!points || count < 2)
        return;
    if (xorMode) {
        Lines(ToPixels(points, count), xorMode);
        return;
    }
    if (!m_canvas)
        return;
    // The drawing's own polylines: mapped into one reused buffer, a point that falls on the pixel
    // before it left out (finely flattened arcs give many).
    m_pixels.clear();
    for (int i = 0; i < count; ++i) {
        const vcPixel p = WorldToClient(points[i]);
        if (m_pixels.empty() || !(p == m_pixels.back()))
            m_pixels.push_back(p);
    }
    // A polyline that shrinks to a single pixel leaves one point here and draws nothing.
    if (m_pixels.size() >= 2)
        m_canvas->DrawLines(m_pixels.data(), m_pixels.size());
}

void vcCadView::DrawPixelPolyline(const vcPixel* points, int count, bool xorMode)
{
    if (!points || count < 2)
        return;
    Lines(std::vector<vcPixel>(points, points + count), xorMode);
}

// Throws on an empty buffer but cuts a count that is too large down to the buffer's size. The
// buffer may be longer than count, as with the view's scratch points.
void vcCadView::DrawPointArray(const std::vector<gePoint2>& points, int count, bool xorMode)
{
    if (points.empty())
        throw std::invalid_argument("vcCadView::DrawPointArray - empty point array");
    DrawPolyline(points.data(), std::min(count, static_cast<int>(points.size())), xorMode);
}

void vcCadView::DrawXorRectangle(const vcPixel& c1, const vcPixel& c2, bool dotted, uint32_t colour)
{
    vcOverlayItem item;
    item.kind = vcOverlayItem::lines;
    item.colour = colour;
    item.dotted = dotted;
    // The first corner is repeated to close the outline. The colour comes from the argument, so
    // the selected pen stays as it was.
    item.points = {c1, {c2.x, c1.y}, c2, {c1.x, c2.y}, c1};
    m_overlay.Toggle(item);
}

void vcCadView::DrawFilledPolygon(const gePoint2* points, int count, uint32_t colour)
{
    if (!m_canvas || !points || count < 3)
        return;
    std::vector<vcPixel> pixels = ToPixels(points, count);
    m_canvas->FillPolygon(pixels.data(), pixels.size(), colour);
    // The outline is drawn in the fill colour too, which covers the edge pixels and keeps very
    // thin shapes visible. It leaves this colour selected as the pen, so callers have to select
    // theirs again.
    pixels.push_back(pixels.front());
    SelectPen(colour, false);
    m_canvas->DrawLines(pixels.data(), pixels.size());
}

void vcCadView::DrawFilledDisc(const gePoint2& centre, double radius, uint32_t colour)
{
    if (!(radius > 0.0))
        return;
    // About one corner every 4 pixels of circumference, 8 to 64 corners.
    const double circumference = 2.0 * 3.14159265358979323846 * radius * m_scale;
    // A radius of 29 pixels has a circumference of about 182 and gets 45 corners; one of 5 pixels
    // would get 7 and is raised to 8. From about 41 pixels on, the count stays at 64.
    const int n = std::clamp(static_cast<int>(circumference / 4.0), 8, 64);
    std::vector<gePoint2> corners(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        corners[i] = centre + gePoint2(std::cos(a), std::sin(a)) * radius;
    }
    DrawFilledPolygon(corners.data(), n, colour);
}

// The size is in pixels around the mapped centre, so the square looks the same at any zoom. The
// pen changes even for an xor marker, which is why callers select theirs afterwards.
void vcCadView::DrawMarkerSquare(const gePoint2& centre, int halfSize, uint32_t colour, bool xorMode, bool fill,
                                 uint32_t fillColour)
{
    SelectPen(colour, false);
    const vcPixel p = WorldToClient(centre);
    const int h = halfSize;
    vcOverlayItem item;
    item.kind = vcOverlayItem::marker;
    item.colour = colour;
    item.fill = fill;
    item.fillColour = fill ? fillColour : 0;
    item.rect = {p.x - h, p.y - h, p.x + h, p.y + h};
    item.points = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}, {p.x - h, p.y - h}};
    if (xorMode)
        m_overlay.Toggle(item);
    else if (m_canvas)
        item.Paint(*m_canvas);
}

// Lays out up to maxLabelLines lines around the anchor (x, y) and reports the covered area in box.
// False means there was no text to show, and box is then untouched.
bool vcCadView::DrawTextLabel(const std::wstring& text, int x, int y, vcPixelRect& box, vcSavedBackground* saved,
                              bool transparent, int placement, uint32_t textColour)
{
    if (text.empty())
        return false;
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Empty lines are left out, so "A\n\nB" gives two lines. The loop ends when start passes the
    // end of the text.
    while (start <= text.size() && static_cast<int>(lines.size()) < maxLabelLines) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty())
        return false;

    int width = 0;
    int lineHeight = 0;
    for (const std::wstring& line : lines) {
        // Without a canvas a rough cell keeps the box meaningful.
        const vcPixel extent = m_canvas ? m_canvas->TextExtent(line)
                                        : vcPixel{static_cast<int>(line.size()) * 7, 12};
        width = std::max(width, extent.x);
        lineHeight = std::max(lineHeight, extent.y);
    }
    const int blockHeight = lineHeight * static_cast<int>(lines.size());
    int bx = x;
    int by = y;
    // Says where the block lies relative to the anchor. For a block of 40 by 24 at (100, 100) the
    // upper left corner is at (100, 76) for 0, (80, 76) for 1, (60, 76) for 2, (80, 88) for 3,
    // (60, 100) for 4 and (80, 100) for 5; other values leave it at the anchor itself.
    switch (placement) {
    case 0: by = y - blockHeight; break;
    case 1: bx = x - width / 2; by = y - blockHeight; break;
    case 2: bx = x - width; by = y - blockHeight; break;
    case 3: bx = x - width / 2; by = y - blockHeight / 2; break;
    case 4: bx = x - width; break;
    case 5: bx = x - width / 2; break;
    default: break;
    }
    box = {bx - 2, by - 2, bx + width + 2, by + blockHeight + 2};

    vcOverlayItem item;
    item.kind = vcOverlayItem::label;
    item.colour = textColour;
    item.rect = box;
    // The lines are moved away here, so the sizes that depend on them had to be worked out before.
    item.text = std::move(lines);
    item.lineHeight = lineHeight;
    item.transparent = transparent;
    // With saved, the label becomes an overlay item under the id just reserved, and
    // RestoreBackground takes it away again. Without it the label is painted once on the canvas.
    if (saved) {
        SaveBackground(box, *saved);
        m_overlay.Replace(saved->id, item);
    } else if (m_canvas) {
        item.Paint(*m_canvas);
    }
    return true;
}

// No pixels are copied: an empty label item holds a place in the overlay, and its id stands for
// the saved background.
void vcCadView::SaveBackground(const vcPixelRect& rect, vcSavedBackground& saved)
{
    vcOverlayItem item;
    item.kind = vcOverlayItem::label;
    item.rect = rect;
    saved.id = m_overlay.Add(item);
    saved.rect = rect;
}

void vcCadView::RestoreBackground(vcSavedBackground& saved, const vcPixelRect&)
{
    // Taking the overlay item away is enough to uncover the drawing, so the rectangle isn't used.
    // The id goes back to 0 to mark it as released.
    m_overlay.Remove(saved.id);
    saved.id = 0;
}

// ---------------------------------------------------------------------------------------------
// Painting

void vcCadView::OnDraw(vcCanvas& canvas)
{
    if (!m_document)
        return;
    // Kept so that a paint started while another canvas is current can give it back at the end.
    vcCanvas* previous = m_canvas;
    m_canvas = &canvas;
    // The canvas was changed directly, so the pen is forced through although the cache already
    // holds it.
    SelectPen(m_penColour, m_penDotted, true);
    // Painted from back to front: the background fills the window, then come the material outline
    // and axes, and the document's objects go on top.
    if (showMaterialBackground)
        DrawMaterialBackground(GetMachine());
    if (showMaterialOutline)
        DrawMaterialOutline();
    if (showAxes)
        DrawAxes();
    m_document->Draw(this);
    // The drawing has changed the cached pen meanwhile, so the restored canvas is brought level
    // with it.
    m_canvas = previous;
    if (m_canvas)
        m_canvas->SetPen(m_penColour, m_penDotted);
}

void vcCadView::DrawMaterialBackground(const mcMachineProperties* machine)
{
    if (!m_document || !m_canvas || m_clientWidth <= 0 || m_clientHeight <= 0)
        return;
    const int w = m_clientWidth;
    const int h = m_clientHeight;
    const geBox2 material = m_document->GetMaterialBounds();
    // The frame is the machine's bed if the machine uses one, otherwise the material itself.
    geBox2 frame = machine && machine->GetUseBedArea() ? machine->GetBedRectangle() : material;
    if (frame.IsEmpty())
        return;
    const geBox2& visible = m_visibleBox;
    // With the frame out of sight the whole window is surround, and the clipping below would give
    // an inverted box.
    if (!frame.Intersects(visible, true)) {
        m_canvas->FillRect({0, 0, w, h}, surroundColour);
        return;
    }
    // Remembered before the frame is cut to the window. Without these flags the cut sides would be
    // drawn as edges along the window's border.
    const bool clipLeft = frame.minX < visible.minX;
    const bool clipRight = frame.maxX > visible.maxX;
    const bool clipBottom = frame.minY < visible.minY;
    const bool clipTop = frame.maxY > visible.maxY;
    frame = geBox2({std::max(frame.minX, visible.minX), std::max(frame.minY, visible.minY)},
                   {std::min(frame.maxX, visible.maxX), std::min(frame.maxY, visible.maxY)});
    // Pixel rows grow downwards, so the lower corner of the box gives the bottom row b and the
    // upper corner the top row t.
    const vcPixel low = WorldToClient(frame.Min());
    const vcPixel high = WorldToClient(frame.Max());
    const int l = low.x;
    const int r = high.x;
    const int b = low.y;
    const int t = high.y;

    // The surround, each strip one pixel over the frame's edge, which the edge then covers.
    if (l > 0)
        m_canvas->FillRect({0, 0, l + 1, h}, surroundColour);
    if (r < w)
        m_canvas->FillRect({r, 0, w, h}, surroundColour);
    if (t > 0)
        m_canvas->FillRect({0, 0, w, t + 1}, surroundColour);
    if (b < h)
        m_canvas->FillRect({0, b, w, h}, surroundColour);

    const uint32_t bedColour = machine ? machine->GetColour() : mcMachineProperties::DefaultColour;
    const bool shadow = machine ? machine->GetBedDisplayFlag() : true;
    const vcPixelRect inner{l, t, r, b};
    // DrawMaterialInBed fills the bed as well when the material is in sight. False means it
    // painted nothing, and the bed gets one plain fill. The + 1 is there because a filled
    // rectangle stops short of its right and bottom, while r and b belong to the frame.
    if (!DrawMaterialInBed(inner, bedColour, material, materialColour, shadow))
        m_canvas->FillRect({l, t, r + 1, b + 1}, bedColour);

    DrawBoxEdges({l, t, r, b}, clipLeft, clipRight, clipTop, clipBottom, shadow);
}

// The black edges of a box drawn inside the pixel rectangle, each left out where the box was
// clipped there, and with shadow a grey line beside the right and bottom edges.
void vcCadView::DrawBoxEdges(const vcPixelRect& box, bool clipLeft, bool clipRight, bool clipTop, bool clipBottom,
                             bool shadow)
{
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    SelectPen(0x000000, false);
    // Calls the canvas directly with pixels that are already mapped. The caller must have made
    // sure there is a canvas.
    auto line = [this](int x1, int y1, int x2, int y2) {
        const vcPixel points[2] = {{x1, y1}, {x2, y2}};
        m_canvas->DrawLines(points, 2);
    };
    if (!clipLeft)
        line(l, t, l, b + 1);
    if (!clipRight)
        line(r, t, r, b + 1);
    if (!clipTop)
        line(l, t, r + 1, t);
    if (!clipBottom)
        line(l, b, r + 1, b);
    // The shadow lies one pixel outside the box and begins one pixel in. For a box from (10, 10)
    // to (50, 40) the right line is at x = 51 from y = 11 to 42, the bottom one at y = 41 from x =
    // 11 to 52.
    if (shadow && (!clipRight || !clipBottom)) {
        SelectPen(shadowColour, false);
        if (!clipRight)
            line(r + 1, t + 1, r + 1, b + 2);
        if (!clipBottom)
            line(l + 1, b + 1, r + 2, b + 1);
    }
}

// Fills the inner rectangle with bed and material and draws the material's edges. Returns false,
// with nothing painted, if there is no material or it lies wholly outside.
bool vcCadView::DrawMaterialInBed(const vcPixelRect& inner, uint32_t bedColour, const geBox2& material,
                                  uint32_t colour, bool shadow)
{
    if (!m_canvas || material.IsEmpty())
        return false;
    const vcPixel low = WorldToClient(material.Min());
    const vcPixel high = WorldToClient(material.Max());
    int l = low.x;
    int r = high.x;
    int b = low.y;
    int t = high.y;
    if (r < inner.left || l > inner.right || b < inner.top || t > inner.bottom)
        return false;
    // Noted before the limits are applied, so that a side cut off by the bed or window gets no
    // edge.
    const bool clipLeft = l < inner.left;
    const bool clipRight = r > inner.right;
    const bool clipTop = t < inner.top;
    const bool clipBottom = b > inner.bottom;
    l = std::max(l, inner.left);
    r = std::min(r, inner.right);
    t = std::max(t, inner.top);
    b = std::min(b, inner.bottom);

    // The bed is painted as up to four strips that don't overlap. For an inner area of 0 to 100
    // both ways and material from x 20 to 60 and y 30 to 70, the left strip ends at 20 and the
    // right one begins at 61, both at full height; the top and bottom strips cover just the
    // columns from 20 to 60.
    if (l > inner.left)
        m_canvas->FillRect({inner.left, inner.top, l, inner.bottom + 1}, bedColour);
    if (r < inner.right)
        m_canvas->FillRect({r + 1, inner.top, inner.right + 1, inner.bottom + 1}, bedColour);
    if (t > inner.top)
        m_canvas->FillRect({l, inner.top, r + 1, t}, bedColour);
    if (b < inner.bottom)
        m_canvas->FillRect({l, b + 1, r + 1, inner.bottom + 1}, bedColour);
    m_canvas->FillRect({l, t, r + 1, b + 1}, colour);

    DrawBoxEdges({l, t, r, b}, clipLeft, clipRight, clipTop, clipBottom, shadow);
    return true;
}

void vcCadView::DrawMaterialOutline()
{
    if (!m_document)
        return;
    const geBox2 box = m_document->GetMaterialBounds();
    if (box.IsEmpty())
        return;
    SelectPen(0x000000, false);
    const gePoint2 corners[5] = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}, {box.minX, box.minY}};
    DrawPolyline(corners, 5, false);
}

// An axis is drawn only if its zero line crosses the visible box. It runs the full width or height
// of the window, whatever the material's size.
void vcCadView::DrawAxes()
{
    if (!m_canvas || m_visibleBox.IsEmpty())
        return;
    SelectPen(axesColour, false);
    if (m_visibleBox.minY <= 0.0 && 0.0 <= m_visibleBox.maxY) {
        const int row = WorldToClient(gePoint2(0.0, 0.0)).y;
        const vcPixel points[2] = {{0, row}, {m_clientWidth, row}};
        m_canvas->DrawLines(points, 2);
    }
    if (m_visibleBox.minX <= 0.0 && 0.0 <= m_visibleBox.maxX) {
        const int column = WorldToClient(gePoint2(0.0, 0.0)).x;
        const vcPixel points[2] = {{column, 0}, {column, m_clientHeight}};
        m_canvas->DrawLines(points, 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void vcCadView::OnLButtonDown(unsigned flags, vcPixel pixel)
{
    // Noted before any early return, because OnCaptureLost gets no position of its own and uses
    // the last one.
    m_lastMousePixel = pixel;
    // While the view is being panned or zoomed by dragging, the tool doesn't see the button.
    if (m_panning || m_zoomDragging)
        return;
    if (vcCadTool* tool = GetTool())
        tool->OnLButtonDown(this, flags, pixel, ClientToWorld(pixel));
}

void vcCadView::OnLButtonUp(unsigned flags, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    if (m_panning || m_zoomDragging)
        return;
    if (vcCadTool* tool = GetTool())
        tool->OnLButtonUp(this, flags, pixel, ClientToWorld(pixel));
}

void vcCadView::OnLButtonDblClk(unsigned flags, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    if (m_panning)
        return;
    if (vcCadTool* tool = GetTool())
        tool->OnLButtonDblClk(this, flags, pixel, ClientToWorld(pixel));
}

void vcCadView::OnRButtonDown(unsigned flags, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    if (m_panning || m_zoomDragging)
        return;
    // Shift is tested first, so it wins when Control is held as well. Without either key the click
    // belongs to the tool.
    if (flags & MK_SHIFT) {
        CaptureMouse();
        m_zoomDragging = true;
        m_lastZoomPixel = pixel;
    } else if (flags & MK_CONTROL) {
        CaptureMouse();
        m_panning = true;
        m_panByRight = true;
        // The anchor is a point of the drawing, not a pixel: panning keeps that point under the
        // cursor.
        m_panAnchor = ClientToWorld(pixel);
    } else if (vcCadTool* tool = GetTool()) {
        tool->OnRButtonDown(this, flags, pixel, ClientToWorld(pixel));
    }
}

void vcCadView::OnRButtonUp(unsigned flags, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    if (m_panning) {
        // A pan started by the middle button goes on.
        if (m_panByRight)
            EndPan();
        // The release is used up here and not passed on to the tool, whether or not it ended the
        // pan.
        return;
    }
    if (m_zoomDragging) {
        EndZoomDrag();
        return;
    }
    if (vcCadTool* tool = GetTool())
        tool->OnRButtonUp(this, flags, pixel, ClientToWorld(pixel));
}

void vcCadView::OnMButtonDown(unsigned, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    // A pan doesn't begin while the mouse is captured, so it can't cut into a tool's drag.
    if (!m_document || m_panning || m_zoomDragging || IsMouseCaptureHeld())
        return;
    CaptureMouse();
    m_panning = true;
    m_panByRight = false;
    m_panAnchor = ClientToWorld(pixel);
}

void vcCadView::OnMButtonUp(unsigned, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    if (m_panning && !m_panByRight)
        EndPan();
}

void vcCadView::EndPan()
{
    // Cleared before the mouse is released: if the release leads to OnCaptureLost, that finds no
    // pan to end a second time. EndZoomDrag keeps the same order.
    m_panning = false;
    m_panByRight = false;
    m_panAnchor = gePoint2();
    ReleaseMouse();
}

void vcCadView::EndZoomDrag()
{
    m_zoomDragging = false;
    ReleaseMouse();
}

void vcCadView::OnMouseMove(unsigned flags, vcPixel pixel)
{
    m_lastMousePixel = pixel;
    vcCadTool* tool = GetTool();
    if (!tool)
        return;
    if (m_panning) {
        Pan(m_panAnchor, ClientToWorld(pixel));
        // Read again after Pan, because the mapping has changed and the same pixel may now stand
        // for another point.
        m_panAnchor = ClientToWorld(pixel);
    } else if (m_zoomDragging) {
        const int dy = pixel.y - m_lastZoomPixel.y;
        // The last pixel moves on only when a step is taken, so slow movement adds up: two moves
        // of 4 pixels upwards do nothing and then give one step. Dragging up zooms the same way as
        // a forward wheel.
        if (std::abs(dy) < 6)
            return;
        ZoomAtPoint(pixel.x, pixel.y, dy < 0 ? 1 : -1);
        m_lastZoomPixel = pixel;
    } else {
        tool->OnMouseMove(this, flags, pixel, ClientToWorld(pixel));
    }
}

bool vcCadView::OnMouseWheel(unsigned flags, int delta, vcPixel pixel)
{
    // With a button down the wheel is swallowed, so the mapping doesn't change in the middle of a
    // drag.
    if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
        return true;
    // Only the sign of delta counts; a delta of 360 gives one step, just as 120 does.
    ZoomAtPoint(pixel.x, pixel.y, delta >= 0 ? 1 : -1);
    return true;
}

bool vcCadView::OnKeyDown(int key, int repeat, unsigned flags)
{
    vcCadTool* tool = GetTool();
    // False tells the caller that the key wasn't used, so it can be handled elsewhere.
    if (!tool || !tool->TakesKey(key, flags))
        return false;
    const vcPixel cursor = GetCursorPixel();
    gePoint2 world;
    // With the cursor outside the window, world keeps its default value; the tool still gets the
    // cursor's pixel.
    if (cursor.x >= 0 && cursor.x < m_clientWidth && cursor.y >= 0 && cursor.y < m_clientHeight)
        world = ClientToWorld(cursor);
    tool->OnKeyDown(this, key, repeat, flags, cursor, world);
    return true;
}

void vcCadView::OnCaptureLost()
{
    // The view's own drags hold the capture themselves, so they are ended first. The tool hears of
    // the loss only if it had captured the mouse.
    if (m_panning) {
        EndPan();
        return;
    }
    if (m_zoomDragging) {
        EndZoomDrag();
        return;
    }
    vcCadTool* tool = GetTool();
    if (tool && tool->IsMouseCaptured())
        tool->OnCaptureLost(this, m_lastMousePixel, ClientToWorld(m_lastMousePixel));
}

void vcCadView::StartGuideDrag(bool fromLeft, vcPixel pixel)
{
    if (!m_document)
        return;
    int mode = -1;
    // The select tool counts only in mode 0; in its other modes a guide drag doesn't start unless
    // the handle edit tool is active.
    const bool selecting = m_document->IsSelectToolActive(&mode) && mode == 0;
    if (!selecting && !m_document->IsHandleEditToolActive())
        return;
    // If the current tool isn't a vcSelectTool or derived from it, the cast gives null and nothing
    // starts.
    if (auto* select = dynamic_cast<vcSelectTool*>(GetTool()))
        select->BeginGuideDrag(this, pixel, ClientToWorld(pixel), fromLeft);
}

void vcCadView::ToggleGuides()
{
    if (!m_document)
        return;
    vcGuideLineManager* guides = m_document->GetGuideLineManager();
    // Without guides the shown state stays as it is and no repaint is asked for.
    if (!guides || guides->GetCount() == 0)
        return;
    guides->SetGuidesShown(!guides->AreGuidesShown());
    Invalidate(true);
}

// ---------------------------------------------------------------------------------------------
// Commands

bool vcCadView::OnCommand(int id)
{
    // True means the id is known, even if its handler found no document or machine and did
    // nothing.
    switch (id) {
    case cmdSelectTool: OnSelectTool(); return true;
    case cmdNodeEditTool: OnNodeEditTool(); return true;
    case cmdToggleNodeEditing: OnToggleNodeEditing(); return true;
    case cmdZoomToExtents:
    case cmdZoomToExtentsMaximized: OnZoomToExtents(); return true;
    case cmdZoomToMachineBed: OnZoomToMachineBed(); return true;
    default: return false;
    }
}

void vcCadView::OnSelectTool()
{
    if (!m_document)
        return;
    // Choosing the select tool when it is already active clears the selection instead.
    if (m_document->IsSelectToolActive()) {
        m_document->DeselectAll();
        m_document->RedrawView(true);
    } else {
        m_document->ActivateSelectTool(false, false);
    }
}

void vcCadView::OnNodeEditTool()
{
    if (m_document)
        m_document->ActivateHandleEditTool();
}

void vcCadView::OnToggleNodeEditing()
{
    if (!m_document)
        return;
    if (!m_document->IsToolActive(L"vcHandleEditTool")) {
        m_document->ActivateHandleEditTool();
        return;
    }
    // Back to the select tool, with its handles when the one selected object is an envelope.
    vcSelectionList& selection = m_document->GetSelectionList();
    // The class is looked up by name, so this code doesn't need its header. If no such class is
    // registered, the pointer is null and the select tool starts without handles.
    const CRuntimeClass* envelope = CRuntimeClass::FromName("vcEnvelopeDistorter");
    const bool handles = envelope && selection.GetCount() == 1 && selection.GetHead() &&
                         selection.GetHead()->IsKindOf(envelope);
    m_document->ActivateSelectTool(handles, false);
}

void vcCadView::OnZoomToExtents()
{
    // Shift: the material alone, even when objects lie on other sheets.
    ZoomToDrawing(!vcIsKeyDown(VK_SHIFT), 0.05);
}

void vcCadView::OnZoomToMachineBed()
{
    if (const mcMachineProperties* machine = GetMachine())
        ZoomToBox(machine->GetBedRectangle(), 0.05, true);
}

// Takes ownership of state in either case: without a document it is deleted here, so the caller
// must not touch it after the call.
bool vcCadView::AddUndoState(umUndoRedoState* state)
{
    if (!m_document) {
        delete state;
        return false;
    }
    return m_document->AddUndoState(state);
}

// The document implements this and the host interfaces below. Each getter returns it as the
// interface a tool needs, and gives null while no document is set.
vcViewHost* vcCadView::GetViewHost() const
{
    return m_document;
}

vcUndoHost* vcCadView::GetUndoHost() const
{
    return m_document;
}

vcToolHost* vcCadView::GetToolHost() const
{
    return m_document;
}

vcGuideHost* vcCadView::GetGuideHost() const
{
    return m_document;
}

vcDrawingEdits* vcCadView::GetEdits() const
{
    return m_document;
}

vcComponentHost* vcCadView::GetComponentHost() const
{
    return m_document;
}

vcToolpathPreviewHost* vcCadView::GetPreviewHost() const
{
    return m_document;
}
