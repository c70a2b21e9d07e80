/*
 * Measures text and renders it into small ARGB pictures with premultiplied colour, kept in a map
 * by text and colours. Draw looks in the map first; on a miss it measures through Extent, draws on
 * a transparent bitmap and copies the pixels out. The origin it returns is where the text's corner
 * lies inside the picture.
 */
#include "drawing/windows/vcWxSceneText.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

#include "drawing/windows/vcWxCanvas.h"

vcWxSceneText::vcWxSceneText() = default;
vcWxSceneText::~vcWxSceneText() = default;

vcPixel vcWxSceneText::Extent(const std::wstring& text)
{
    // A memory DC needs a bitmap selected to measure, so a 1 by 1 one is made on first use and
    // kept with it.
    if (!m_measure) {
        m_measureBitmap = std::make_unique<wxBitmap>(1, 1, 24);
        m_measure = std::make_unique<wxMemoryDC>(*m_measureBitmap);
    }
    vcWxCanvas canvas(*m_measure);
    return canvas.TextExtent(text);
}

std::shared_ptr<const vcScenePicture> vcWxSceneText::Draw(const std::wstring& text, uint32_t colour, bool transparent,
                                                          uint32_t background, vcPixel& origin)
{
    const Key key{text, colour, transparent, background};
    if (auto found = m_drawn.find(key); found != m_drawn.end()) {
        origin = found->second.origin;
        return found->second.picture;
    }
    // A label seldom changes: the pictures of the last few hundred are enough.
    if (m_drawn.size() > 500)
        m_drawn.clear();
    const vcPixel extent = Extent(text);
    // A margin of a line's height on each side holds what a glyph draws outside its cell.
    const int margin = std::max(extent.y, 4);
    // Text of 30 by 12 gets a margin of 12, a 54 by 36 picture and the origin (12, 12).
    const int w = extent.x + 2 * margin, h = extent.y + 2 * margin;
    Drawn drawn;
    drawn.origin = {margin, margin};
    {
        wxImage clear(w, h, true);
        clear.InitAlpha();
        std::fill_n(clear.GetAlpha(), static_cast<size_t>(w) * h, static_cast<unsigned char>(0));
        wxBitmap bitmap(clear, 32);
        {
            // The inner block ends the DC's hold on the bitmap before it is converted.
            wxMemoryDC dc(bitmap);
            vcWxCanvas canvas(dc);
            canvas.DrawText(margin, margin, text, colour, transparent, background);
        }
        const wxImage image = bitmap.ConvertToImage();
        auto picture = std::make_shared<vcScenePicture>();
        picture->width = w;
        picture->height = h;
        picture->opaque = false;
        picture->pixels.assign(static_cast<size_t>(w) * h, 0);
        const unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        for (size_t i = 0; i < picture->pixels.size(); ++i) {
            const uint32_t a = alpha ? alpha[i] : 255;
            if (a == 0)
                continue;
            // Premultiplies, rounding down: 200 at alpha 128 gives 100.
            auto pre = [a](unsigned char c) { return static_cast<uint32_t>(c) * a / 255; };
            picture->pixels[i] = a << 24 | pre(rgb[3 * i]) << 16 | pre(rgb[3 * i + 1]) << 8 | pre(rgb[3 * i + 2]);
        }
        drawn.picture = std::move(picture);
    }
    origin = drawn.origin;
    return m_drawn.emplace(key, std::move(drawn)).first->second.picture;
}
