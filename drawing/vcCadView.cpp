#include "drawing/vcCadView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

vcCadView::vcCadView() = default;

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
    if (!(scale > 0.0))
        return;
    m_scale = scale;
    UpdateVisibleBox();
}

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
    if (m_canvas)
        m_canvas->SetPen(m_penColour, m_penDotted);
}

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
    pixels.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        pixels.push_back(WorldToClient(points[i]));
    return pixels;
}

void vcCadView::Lines(std::vector<vcPixel> pixels, bool xorMode)
{
    if (pixels.size() < 2)
        return;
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
    Lines(ToPixels(points, count), xorMode);
}

void vcCadView::DrawPixelPolyline(const vcPixel* points, int count, bool xorMode)
{
    if (!points || count < 2)
        return;
    Lines(std::vector<vcPixel>(points, points + count), xorMode);
}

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
    item.points = {c1, {c2.x, c1.y}, c2, {c1.x, c2.y}, c1};
    m_overlay.Toggle(item);
}

void vcCadView::DrawFilledPolygon(const gePoint2* points, int count, uint32_t colour)
{
    if (!m_canvas || !points || count < 3)
        return;
    std::vector<vcPixel> pixels = ToPixels(points, count);
    m_canvas->FillPolygon(pixels.data(), pixels.size(), colour);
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
    const int n = std::clamp(static_cast<int>(circumference / 4.0), 8, 64);
    std::vector<gePoint2> corners(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        corners[i] = centre + gePoint2(std::cos(a), std::sin(a)) * radius;
    }
    DrawFilledPolygon(corners.data(), n, colour);
}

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

bool vcCadView::DrawTextLabel(const std::wstring& text, int x, int y, vcPixelRect& box, vcSavedBackground* saved,
                              bool transparent, int placement, uint32_t textColour)
{
    if (text.empty())
        return false;
    std::vector<std::wstring> lines;
    size_t start = 0;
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
    item.text = std::move(lines);
    item.lineHeight = lineHeight;
    item.transparent = transparent;
    if (saved) {
        SaveBackground(box, *saved);
        m_overlay.Replace(saved->id, item);
    } else if (m_canvas) {
        item.Paint(*m_canvas);
    }
    return true;
}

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
    m_overlay.Remove(saved.id);
    saved.id = 0;
}
