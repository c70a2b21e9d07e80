/*
 * Records drawing calls as a flat list of items that refer by index into shared arrays of points,
 * pictures and layers. Each item carries a box of the pixels it may touch, so a reader can tell
 * what an area needs without looking at the points. Calls that could show nothing are dropped as
 * they come in. Pictures and text become finished pixels here, while a layer is held by reference
 * and keeps its own list, whose pixels may be supplied later through SetPixels.
 */
#include "drawing/vcSceneList.h"

#include <algorithm>
#include <limits>

#include "platform/LargeBuffer.h"
#include "util/utImage.h"

namespace {
// A one-pixel pen drawn through pixel centres touches at most the pixel beside each end; a pixel
// more on every side keeps the box safe from the stroker's rounding.
constexpr int penReach = 2;

// Needs at least one point. The extra 1 makes right and bottom exclusive: points (2, 3) and (5, 3)
// with grow 2 give left 0, top 1, right 8, bottom 6.
vcPixelRect PointsBox(const vcPixel* points, size_t count, int grow)
{
    int l = points[0].x, r = points[0].x, t = points[0].y, b = points[0].y;
    for (size_t i = 1; i < count; ++i) {
        l = std::min(l, points[i].x);
        r = std::max(r, points[i].x);
        t = std::min(t, points[i].y);
        b = std::max(b, points[i].y);
    }
    return {l - grow, t - grow, r + grow + 1, b + grow + 1};
}
}  // namespace

bool vcSamplePicture(const utImage& picture, const vcPixelRect& rect, int surfaceWidth, int surfaceHeight,
                     vcScenePicture& out, vcPixel& at)
{
    if (!picture.IsValid() || rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    // Only the part inside the surface is sampled, so a deep zoom costs no more than the window.
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, surfaceWidth), bottom = std::min(rect.bottom, surfaceHeight);
    if (right <= left || bottom <= top)
        return false;
    const int w = right - left, h = bottom - top;
    const bool transparent = picture.GetTransparentIndex() >= 0;
    out.width = w;
    out.height = h;
    out.opaque = !transparent;
    // Zero is fully transparent, so the loop below can simply skip the transparent pixels.
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    const int pw = picture.GetWidth(), ph = picture.GetHeight();
    // The column for each x is the same in every row, so it is worked out once. A picture 4 wide
    // stretched over 8 pixels takes columns 0, 0, 1, 1, 2, 2, 3, 3. The product is formed in 64
    // bits because a deep zoom makes the offset into rect very large.
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int>(int64_t(x + left - rect.left) * pw / rect.Width());
    for (int y = 0; y < h; ++y) {
        // Screen rows run down, picture rows up.
        const int64_t fromTop = int64_t(y + top - rect.top) * ph / rect.Height();
        const int row = ph - 1 - static_cast<int>(fromTop);
        uint32_t* to = out.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const int column = columns[static_cast<size_t>(x)];
            if (transparent && picture.IsTransparent(column, row))
                continue;
            const uint32_t c = picture.GetPixelColour(column, row);
            // The source keeps red in the low byte and the result keeps blue there, so the two
            // change places: 0x0000FF becomes 0xFFFF0000.
            to[x] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        }
    }
    at = {left, top};
    return true;
}

vcSceneList::vcSceneList(int width, int height, vcSceneText* text) : m_width(width), m_height(height), m_text(text) {}

vcSceneList::~vcSceneList()
{
    // The arrays are emptied by hand because members are destroyed only after this body; the
    // request would otherwise be made while they still held their memory.
    if (m_points.size() >= largePoints) {
        m_items = {};
        m_points = {};
        ReturnFreedMemorySoon();
    }
}

void vcSceneList::SetPen(uint32_t colour, bool dotted)
{
    // A pen set again between lines of one colour makes no item.
    if (m_penSet && m_penColour == colour && m_penDotted == dotted)
        return;
    // Without this flag a first pen of colour 0, not dotted, would equal the initial fields and
    // never be recorded.
    m_penSet = true;
    m_penColour = colour;
    m_penDotted = dotted;
    Item item;
    item.kind = Kind::pen;
    item.colour = colour;
    item.dotted = dotted;
    m_items.push_back(item);
}

void vcSceneList::DrawLines(const vcPixel* points, size_t count)
{
    // Items index points with 32 bits, so a call that would take the array past that range is
    // dropped whole rather than wrapping round.
    if (count < 2 || m_points.size() + count > std::numeric_limits<uint32_t>::max())
        return;
    Item item;
    item.kind = Kind::lines;
    // Taken before the points are appended, so it is the index of this item's first point.
    item.first = static_cast<uint32_t>(m_points.size());
    item.count = static_cast<uint32_t>(count);
    item.box = PointsBox(points, count, penReach);
    m_points.insert(m_points.end(), points, points + count);
    m_items.push_back(item);
}

void vcSceneList::FillRect(const vcPixelRect& rect, uint32_t colour)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    Item item;
    item.kind = Kind::fill;
    item.colour = colour;
    item.box = rect;
    m_items.push_back(item);
}

void vcSceneList::FillPolygon(const vcPixel* points, size_t count, uint32_t colour)
{
    if (count < 3 || m_points.size() + count > std::numeric_limits<uint32_t>::max())
        return;
    Item item;
    item.kind = Kind::polygon;
    item.colour = colour;
    item.first = static_cast<uint32_t>(m_points.size());
    item.count = static_cast<uint32_t>(count);
    item.box = PointsBox(points, count, 1);
    m_points.insert(m_points.end(), points, points + count);
    m_items.push_back(item);
}

vcPixel vcSceneList::TextExtent(const std::wstring& text)
{
    return m_text ? m_text->Extent(text) : vcPixel{};
}

void vcSceneList::DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                           uint32_t background)
{
    // Without a text helper nothing is recorded, and TextExtent answers 0 by 0.
    if (!m_text || text.empty())
        return;
    vcPixel origin;
    if (std::shared_ptr<const vcScenePicture> drawn = m_text->Draw(text, colour, transparent, background, origin))
        AddPicture(std::move(drawn), x - origin.x, y - origin.y);
}

void vcSceneList::DrawPicture(const utImage& picture, const vcPixelRect& rect)
{
    auto sampled = std::make_shared<vcScenePicture>();
    vcPixel at;
    // The sampled part starts where rect meets the surface, so it is placed at the returned corner
    // and not at rect's own.
    if (vcSamplePicture(picture, rect, m_width, m_height, *sampled, at))
        AddPicture(std::move(sampled), at.x, at.y);
}

void vcSceneList::AddPicture(std::shared_ptr<const vcScenePicture> picture, int x, int y)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return;
    Item item;
    item.kind = Kind::picture;
    item.first = static_cast<uint32_t>(m_pictures.size());
    item.box = {x, y, x + picture->width, y + picture->height};
    m_pictures.push_back(std::move(picture));
    m_items.push_back(item);
}

std::unique_ptr<vcCanvasLayer> vcSceneList::MakeLayer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_unique<vcSceneLayerRef>(std::make_shared<vcSceneLayer>(width, height, m_text));
}

bool vcSceneList::DrawLayer(vcCanvasLayer& layer)
{
    auto* ref = dynamic_cast<vcSceneLayerRef*>(&layer);
    if (!ref)
        return false;
    Item item;
    item.kind = Kind::layer;
    item.first = static_cast<uint32_t>(m_layers.size());
    // A layer has no position of its own: its box starts at the surface's corner and has the
    // layer's size.
    item.box = {0, 0, ref->GetLayer()->GetList().GetWidth(), ref->GetLayer()->GetList().GetHeight()};
    // Shared ownership keeps the layer's recording alive for this scene even after the view lets
    // go of its own reference.
    m_layers.push_back(ref->GetLayer());
    m_items.push_back(item);
    return true;
}

std::shared_ptr<const vcScenePicture> vcSceneLayer::GetPixels() const
{
    // The lock covers only the pointer; the pixels are const, so a caller may go on reading its
    // copy after SetPixels has put in another.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pixels;
}

void vcSceneLayer::SetPixels(std::shared_ptr<const vcScenePicture> pixels)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pixels = std::move(pixels);
}
