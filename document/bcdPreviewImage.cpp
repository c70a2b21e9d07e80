#include "document/bcdPreviewImage.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadView.h"
#include "drawing/vcCanvas.h"

namespace {
wxColour Colour(uint32_t c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The view's drawing onto a memory bitmap.
class bcdDCCanvas : public vcCanvas {
public:
    explicit bcdDCCanvas(wxDC& dc) : m_dc(dc) {}
    void SetPen(uint32_t colour, bool dotted) override
    {
        m_dc.SetPen(wxPen(Colour(colour), 1, dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
    }
    void DrawLines(const vcPixel* points, size_t count) override
    {
        if (count < 2)
            return;
        std::vector<wxPoint> p(count);
        for (size_t i = 0; i < count; ++i)
            p[i] = wxPoint(points[i].x, points[i].y);
        m_dc.DrawLines(static_cast<int>(count), p.data());
    }
    void FillRect(const vcPixelRect& rect, uint32_t colour) override
    {
        m_dc.SetBrush(wxBrush(Colour(colour)));
        const wxPen pen = m_dc.GetPen();
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.DrawRectangle(rect.left, rect.top, rect.Width(), rect.Height());
        m_dc.SetPen(pen);
    }
    void FillPolygon(const vcPixel* points, size_t count, uint32_t colour) override
    {
        if (count < 3)
            return;
        std::vector<wxPoint> p(count);
        for (size_t i = 0; i < count; ++i)
            p[i] = wxPoint(points[i].x, points[i].y);
        m_dc.SetBrush(wxBrush(Colour(colour)));
        const wxPen pen = m_dc.GetPen();
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.DrawPolygon(static_cast<int>(count), p.data());
        m_dc.SetPen(pen);
    }
    vcPixel TextExtent(const std::wstring& text) override
    {
        const wxSize s = m_dc.GetTextExtent(wxString(text));
        return {s.x, s.y};
    }
    void DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent, uint32_t background) override
    {
        m_dc.SetTextForeground(Colour(colour));
        m_dc.SetBackgroundMode(transparent ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
        m_dc.SetTextBackground(Colour(background));
        m_dc.DrawText(wxString(text), x, y);
    }

private:
    wxDC& m_dc;
};

// Puts the view's mapping and canvas back however the rendering ends.
class SavedMapping {
public:
    explicit SavedMapping(vcCadView& view)
        : m_view(view), m_origin(view.GetOrigin()), m_scale(view.GetScale()), m_width(view.GetClientWidth()),
          m_height(view.GetClientHeight()), m_canvas(view.GetDrawingCanvas())
    {
    }
    ~SavedMapping()
    {
        m_view.SetCanvas(m_canvas);
        m_view.SetClientSize(m_width, m_height);
        m_view.SetScale(m_scale);
        m_view.SetOrigin(m_origin);
    }
    SavedMapping(const SavedMapping&) = delete;
    SavedMapping& operator=(const SavedMapping&) = delete;

private:
    vcCadView& m_view;
    gePoint2 m_origin;
    double m_scale;
    int m_width;
    int m_height;
    vcCanvas* m_canvas;
};

// The box with a margin (a fraction of its size, half on each side) fills the client, centred.
void ZoomToBox(vcCadView& view, const geBox2& box, double margin)
{
    const double w = box.GetWidth() * (1.0 + margin), h = box.GetHeight() * (1.0 + margin);
    const double scale = std::min(view.GetClientWidth() / w, view.GetClientHeight() / h);
    view.SetScale(scale);
    const double cx = (box.minX + box.maxX) / 2.0, cy = (box.minY + box.maxY) / 2.0;
    view.SetOrigin(gePoint2(cx - view.GetClientWidth() / scale / 2.0, cy - view.GetClientHeight() / scale / 2.0));
}

// At most 256 colours, each pixel its nearest palette colour: the palette is the picture's own
// colours when it has few enough, else the one the quantizer chooses; no error diffusion either way.
bool ReduceColours(wxImage& image)
{
    const int n = image.GetWidth() * image.GetHeight();
    unsigned char* data = image.GetData();
    std::vector<unsigned char> r, g, b;
    if (image.CountColours(256) <= 256) {
        std::map<uint32_t, int> seen;
        for (int i = 0; i < n; ++i) {
            const uint32_t key = data[3 * i] | (data[3 * i + 1] << 8) | (data[3 * i + 2] << 16);
            if (seen.emplace(key, static_cast<int>(r.size())).second) {
                r.push_back(data[3 * i]);
                g.push_back(data[3 * i + 1]);
                b.push_back(data[3 * i + 2]);
            }
        }
    } else {
        wxPalette* chosen = nullptr;
        wxImage scratch;
        if (!wxQuantize::Quantize(image, scratch, &chosen, 256, nullptr, 0) || !chosen)
            return false;
        for (int i = 0; i < chosen->GetColoursCount(); ++i) {
            unsigned char pr, pg, pb;
            if (chosen->GetRGB(i, &pr, &pg, &pb)) {
                r.push_back(pr);
                g.push_back(pg);
                b.push_back(pb);
            }
        }
        delete chosen;
        if (r.empty())
            return false;
        std::map<uint32_t, int> nearest;
        for (int i = 0; i < n; ++i) {
            unsigned char* p = data + 3 * i;
            const uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
            auto it = nearest.find(key);
            if (it == nearest.end()) {
                int best = 0;
                long bestDistance = std::numeric_limits<long>::max();
                for (size_t k = 0; k < r.size(); ++k) {
                    const long dr = p[0] - r[k], dg = p[1] - g[k], db = p[2] - b[k];
                    const long d = dr * dr + dg * dg + db * db;
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(k);
                    }
                }
                it = nearest.emplace(key, best).first;
            }
            p[0] = r[static_cast<size_t>(it->second)];
            p[1] = g[static_cast<size_t>(it->second)];
            p[2] = b[static_cast<size_t>(it->second)];
        }
    }
    image.SetPalette(wxPalette(static_cast<int>(r.size()), r.data(), g.data(), b.data()));
    return true;
}
}  // namespace

bool bcdPreviewSize(double width, double height, int size, int& pixelsX, int& pixelsY)
{
    if (size <= 9 || !(width > 0.0001) || !(height > 0.0001))
        return false;
    if (width > height) {
        pixelsX = size;
        pixelsY = static_cast<int>(size * height / width + 0.5);
    } else {
        pixelsY = size;
        pixelsX = static_cast<int>(size * width / height + 0.5);
    }
    return pixelsX > 0 && pixelsY > 0;
}

bcdPreviewResult bcdCreatePreviewGif(BramlexCadDoc& document, vcCadView& view, int size, std::vector<uint8_t>& gif)
{
    const geBox2 box = document.GetMaterialBounds();
    int w = 0, h = 0;
    if (!wxTheApp || box.IsEmpty() || !bcdPreviewSize(box.GetWidth(), box.GetHeight(), size, w, h))
        return bcdPreviewResult::noBitmap;
    wxImage image;
    {
        wxBitmap bitmap(w, h, 32);
        if (!bitmap.IsOk())
            return bcdPreviewResult::noBitmap;
        SavedMapping saved(view);
        view.SetClientSize(w, h);
        ZoomToBox(view, box, 0.05);
        {
            wxMemoryDC dc(bitmap);
            if (!dc.IsOk())
                return bcdPreviewResult::noBitmap;
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            bcdDCCanvas canvas(dc);
            view.SetCanvas(&canvas);
            view.SelectPen(0, false, true);
            const gePoint2 outline[5] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY},
                                         {box.minX, box.maxY}, {box.minX, box.minY}};
            view.DrawPolyline(outline, 5, false);
            document.Draw(&view);
            view.SetCanvas(nullptr);
        }
        image = bitmap.ConvertToImage();
    }
    if (!image.IsOk())
        return bcdPreviewResult::noImage;
    if (image.HasAlpha())
        image.ClearAlpha();
    if (!ReduceColours(image))
        return bcdPreviewResult::noBuffer;
    wxGIFHandler handler;
    wxMemoryOutputStream out;
    if (!handler.SaveFile(&image, out, false))
        return bcdPreviewResult::noBuffer;
    gif.resize(out.GetSize());
    out.CopyTo(gif.data(), gif.size());
    return bcdPreviewResult::ok;
}
