#include "drawing/windows/vcSceneRaster.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "util/utThreadPool.h"

namespace {
using Item = vcSceneList::Item;
using Kind = vcSceneList::Kind;

// The toolkit strokes a path of one pen once, however many polylines it holds; cairo's stroke of
// one path sorts its edges, so paths are kept to a few thousand points, as the canvas keeps them.
constexpr size_t pathPoints = 4096;
// The toolkit's dotted one-pixel pen: one pixel on, three off, from each polyline's start.
constexpr double dots[] = {1.0, 3.0};

bool Meets(const vcPixelRect& a, const vcPixelRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void SetColour(cairo_t* cr, uint32_t colour)
{
    cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          ((colour >> 16) & 0xFF) / 255.0, 1.0);
}

// A cairo surface over a picture's pixels (read only).
cairo_surface_t* Surface(const vcScenePicture& picture)
{
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.pixels.data()));
    return cairo_image_surface_create_for_data(data, picture.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                               picture.width, picture.height, picture.width * 4);
}

void PutPicture(cairo_t* cr, const vcScenePicture& picture, int x, int y, const vcPixelRect& band)
{
    const int l = std::max(x, band.left), t = std::max(y, band.top);
    const int r = std::min(x + picture.width, band.right), b = std::min(y + picture.height, band.bottom);
    if (r <= l || b <= t)
        return;
    cairo_surface_t* surface = Surface(picture);
    cairo_set_source_surface(cr, surface, x, y);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_fill(cr);
    cairo_surface_destroy(surface);
}

// What one band does with a layer that keeps its pixels: where the band's rows of it go.
using KeptLayers = std::map<const vcSceneLayer*, vcScenePicture*>;

class BandPainter {
public:
    BandPainter(const vcPixelRect& band, const std::atomic<bool>* cancel, const KeptLayers* kept)
        : m_band(band), m_cancel(cancel), m_kept(kept)
    {
    }

    // Replays the list onto cr (translated so that scene pixels land on the band); false when
    // cancelled.
    bool Replay(cairo_t* cr, const vcSceneList& list)
    {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        uint32_t colour = 0;
        bool dotted = false;
        size_t pending = 0;
        auto flush = [&] {
            if (pending == 0)
                return;
            pending = 0;
            Stroke(cr, colour, false);
        };
        const std::vector<Item>& items = list.GetItems();
        for (size_t i = 0; i < items.size(); ++i) {
            if ((i & 1023) == 1023 && m_cancel && m_cancel->load(std::memory_order_relaxed))
                return false;
            const Item& item = items[i];
            if (item.kind == Kind::pen) {
                if (item.colour != colour || item.dotted != dotted)
                    flush();
                colour = item.colour;
                dotted = item.dotted;
                continue;
            }
            if (!Meets(item.box, m_band))
                continue;
            switch (item.kind) {
            case Kind::lines: {
                if (pending > 0 && pending + item.count > pathPoints)
                    flush();
                if (pending == 0)
                    cairo_new_path(cr);
                const vcPixel* p = list.GetPoints(item);
                cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
                for (uint32_t k = 1; k < item.count; ++k)
                    cairo_line_to(cr, p[k].x + 0.5, p[k].y + 0.5);
                if (dotted)
                    Stroke(cr, colour, true);  // each dotted polyline on its own, as the canvas draws it
                else
                    pending += item.count;
                break;
            }
            case Kind::fill:
                flush();
                SetColour(cr, item.colour);
                cairo_rectangle(cr, item.box.left, item.box.top, item.box.Width(), item.box.Height());
                cairo_fill(cr);
                break;
            case Kind::polygon: {
                flush();
                const vcPixel* p = list.GetPoints(item);
                cairo_new_path(cr);
                cairo_move_to(cr, p[0].x, p[0].y);
                for (uint32_t k = 1; k < item.count; ++k)
                    cairo_line_to(cr, p[k].x, p[k].y);
                SetColour(cr, item.colour);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                break;
            }
            case Kind::picture:
                flush();
                PutPicture(cr, list.GetPicture(item), item.box.left, item.box.top, m_band);
                break;
            case Kind::layer:
                flush();
                if (!PutLayer(cr, list.GetLayer(item)))
                    return false;
                break;
            case Kind::pen:
                break;
            }
        }
        flush();
        return true;
    }

private:
    // The current path with the pen; the path is relative to pixel corners, the pen's centre line
    // runs through pixel centres (the 0.5 above).
    static void Stroke(cairo_t* cr, uint32_t colour, bool dotted)
    {
        SetColour(cr, colour);
        cairo_set_dash(cr, dotted ? dots : nullptr, dotted ? 2 : 0, 0.0);
        cairo_stroke(cr);
    }

    // A layer is drawn on a clear picture of the band and that is put on, as the canvas puts its
    // layers on; a layer that keeps its pixels puts those on instead.
    bool PutLayer(cairo_t* cr, const vcSceneLayer& layer)
    {
        const vcSceneList& list = layer.GetList();
        const std::shared_ptr<const vcScenePicture> kept = layer.GetPixels();
        if (kept && kept->width == list.GetWidth() && kept->height == list.GetHeight()) {
            PutPicture(cr, *kept, 0, 0, m_band);
            return true;
        }
        const int w = m_band.Width(), h = m_band.Height();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* into = cairo_create(surface);
        cairo_translate(into, -m_band.left, -m_band.top);
        BandPainter inner(m_band, m_cancel, nullptr);
        const bool drawn = inner.Replay(into, list);
        cairo_destroy(into);
        cairo_surface_flush(surface);
        if (drawn) {
            cairo_set_source_surface(cr, surface, m_band.left, m_band.top);
            cairo_rectangle(cr, m_band.left, m_band.top, w, h);
            cairo_fill(cr);
            if (m_kept) {
                auto found = m_kept->find(&layer);
                if (found != m_kept->end())
                    KeepRows(surface, *found->second);
            }
        }
        cairo_surface_destroy(surface);
        return drawn;
    }

    // The band's rows of a layer as the layer's kept pixels (the band spans the layer's width).
    void KeepRows(cairo_surface_t* surface, vcScenePicture& to) const
    {
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* from = cairo_image_surface_get_data(surface);
        const int l = std::max(m_band.left, 0), r = std::min(m_band.right, to.width);
        for (int y = std::max(m_band.top, 0); y < std::min(m_band.bottom, to.height); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y - m_band.top) * stride);
            std::memcpy(to.pixels.data() + static_cast<size_t>(y) * to.width + l, row + (l - m_band.left),
                        static_cast<size_t>(r - l) * 4);
        }
    }

    vcPixelRect m_band;
    const std::atomic<bool>* m_cancel;
    const KeptLayers* m_kept;
};
}  // namespace

bool vcSceneRaster::Draw(const vcSceneList& scene, int top, int bottom, vcScenePicture& pixels, utThreadPool& pool,
                         const std::atomic<bool>* cancel)
{
    const vcPixelRect area{0, top, scene.GetWidth(), bottom};
    const int w = area.Width(), h = area.Height();
    if (w <= 0 || h <= 0 || pixels.width != w || pixels.height != h ||
        pixels.pixels.size() != static_cast<size_t>(w) * h)
        return false;
    // Layers drawn over the whole scene keep what they drew.
    std::map<vcSceneLayer*, std::shared_ptr<vcScenePicture>> keeping;
    KeptLayers kept;
    if (area == vcPixelRect{0, 0, scene.GetWidth(), scene.GetHeight()}) {
        for (const Item& item : scene.GetItems()) {
            if (item.kind != Kind::layer)
                continue;
            vcSceneLayer& layer = scene.GetLayer(item);
            const vcSceneList& list = layer.GetList();
            if (layer.GetPixels() || list.GetWidth() != w || list.GetHeight() != h || keeping.count(&layer))
                continue;
            auto picture = std::make_shared<vcScenePicture>();
            picture->width = w;
            picture->height = h;
            picture->opaque = false;
            picture->pixels.assign(static_cast<size_t>(w) * h, 0);
            kept[&layer] = picture.get();
            keeping[&layer] = std::move(picture);
        }
    }
    // More bands than threads, so that a band of many lines does not hold up the rest.
    const int threads = std::max(1, pool.ThreadCount());
    const int rows = std::max(32, (h + threads * 4 - 1) / (threads * 4));
    const int bands = (h + rows - 1) / rows;
    std::atomic<bool> failed{false};
    const bool ran = pool.Run(bands, [&](int index) {
        if (cancel && cancel->load()) {
            failed.store(true);
            return;
        }
        const int first = index * rows;
        const int last = std::min(h, first + rows);
        unsigned char* data = reinterpret_cast<unsigned char*>(pixels.pixels.data() + static_cast<size_t>(first) * w);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, w, last - first, w * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_translate(cr, 0, -(area.top + first));
        BandPainter painter({0, area.top + first, w, area.top + last}, cancel,
                            kept.empty() ? nullptr : &kept);
        if (!painter.Replay(cr, scene))
            failed.store(true);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }, [cancel] { return !cancel || !cancel->load(); });
    if (!ran || failed.load() || (cancel && cancel->load()))
        return false;
    for (auto& [layer, picture] : keeping)
        layer->SetPixels(std::move(picture));
    return true;
}
