/*
 * Paints the material box into an off-screen bitmap and packs the result into a GIF held in
 * memory. The pixel size is settled first, then a temporary view draws through a memory device
 * context, the bitmap becomes an image, its colours are cut down to a palette and the GIF handler
 * writes it out. A stage that fails ends the call with its result code, and the caller's byte
 * vector is touched only after encoding has succeeded. It needs a running wxWidgets application
 * and a view that belongs to the document passed in.
 */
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
#include "drawing/windows/vcWxCanvas.h"

namespace {
// At most 256 colours, each pixel its nearest palette colour: the palette is the picture's own
// colours when it has few enough, else the one the quantizer chooses; no error diffusion either way.
bool ReduceColours(wxImage& image)
{
    const int n = image.GetWidth() * image.GetHeight();
    unsigned char* data = image.GetData();
    std::vector<unsigned char> r, g, b;
    // The count stops soon after it passes 256, so a picture rich in colours is not counted to its
    // end.
    if (image.CountColours(256) <= 256) {
        std::map<uint32_t, int> seen;
        for (int i = 0; i < n; ++i) {
            const uint32_t key = data[3 * i] | (data[3 * i + 1] << 8) | (data[3 * i + 2] << 16);
            // emplace succeeds only the first time a colour is met, so the palette holds each
            // colour once, in scan order.
            if (seen.emplace(key, static_cast<int>(r.size())).second) {
                r.push_back(data[3 * i]);
                g.push_back(data[3 * i + 1]);
                b.push_back(data[3 * i + 2]);
            }
        }
    } else {
        wxPalette* chosen = nullptr;
        wxImage scratch;
        // With flags 0 the quantizer only chooses the palette and leaves scratch unfilled; the
        // loop below maps the pixels. The palette it hands back belongs to this function and is
        // deleted once its entries are copied.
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
        // Remembers the palette index found for each colour, so the search through the palette
        // runs once per distinct colour and not once per pixel.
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
                    // The strict comparison lets the lowest palette index win when two entries are
                    // equally near.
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
    // Written as a negated comparison so that a NaN size is refused as well.
    if (size <= 9 || !(width > 0.0001) || !(height > 0.0001))
        return false;
    if (width > height) {
        // A material of 200 x 100 at size 150 gives 150 x 75. One of 1000 x 1 at size 100 gives
        // 0.1 + 0.5, cut to 0 rows, which the last line refuses.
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
    if (!wxTheApp || view.GetDocument() != &document || box.IsEmpty() || !bcdPreviewSize(box.GetWidth(), box.GetHeight(), size, w, h))
        return bcdPreviewResult::noBitmap;
    wxImage image;
    {
        wxBitmap bitmap(w, h, 32);
        if (!bitmap.IsOk())
            return bcdPreviewResult::noBitmap;
        // Drawn by a view of its own: the window's view keeps its mapping, so the window may paint
        // while a large drawing is drawn here (the drawing lets it answer under a step's bar).
        vcCadView picture;
        picture.DrawAsideOf(view);
        picture.SetClientSize(w, h);
        picture.ZoomToBox(box, 0.05, false);
        picture.showAxes = false;
        picture.showMaterialBackground = false;
        {
            // The device context has to be gone before the bitmap is converted below, because a
            // bitmap should not be read while it is still selected into one.
            wxMemoryDC dc(bitmap);
            if (!dc.IsOk())
                return bcdPreviewResult::noBitmap;
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            vcWxCanvas canvas(dc);
            picture.OnDraw(canvas);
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
