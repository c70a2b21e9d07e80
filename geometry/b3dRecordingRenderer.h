// A renderer with a pixel buffer in memory and a screen it presents to, keeping the calls it got,
// for tests of the view's paint cycle.
#pragma once
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/b3dRenderer.h"

// Carries out the paint cycle in plain arrays: clearing and drawing change back, and the two swaps
// copy it to screen, whole or by area. A test can then compare the two buffers and read the order
// of the recorded calls. SetViewport sizes both buffers, so it has to come before drawing, reading
// or presenting. Reads leave no entry in calls, and failRead makes them fail on demand.
class b3dRecordingRenderer : public b3dRenderer {
public:
    int width = 0, height = 0;
    uint32_t clearColour = 0;
    // RGBA, rows bottom-up: what is drawn, and what was last presented.
    std::vector<uint8_t> back, screen;
    std::vector<std::string> calls;

    // Neither this nor ScreenPixel checks its position: x and y must lie inside the viewport, with
    // row 0 at the bottom.
    uint32_t BackPixel(int x, int y) const { return Pixel(back, x, y); }
    uint32_t ScreenPixel(int x, int y) const { return Pixel(screen, x, y); }

    void SetViewport(int w, int h) override
    {
        width = w;
        height = h;
        // Both buffers start again as zeros, so a resize loses what was drawn and presented.
        back.assign(static_cast<size_t>(w) * h * 4, 0);
        screen = back;
        calls.push_back("viewport " + std::to_string(w) + "x" + std::to_string(h));
    }
    void SetClearColour(uint32_t colour) override
    {
        clearColour = colour;
        char text[32];
        std::snprintf(text, sizeof text, "clear colour %06X", static_cast<unsigned>(colour));
        calls.push_back(text);
    }
    void Clear() override
    {
        for (size_t i = 0; i + 3 < back.size(); i += 4) {
            // Red is the low byte, so the colour 0x00CCFF is stored as 255, 204, 0 with alpha 0.
            back[i] = clearColour & 0xFF;
            back[i + 1] = (clearColour >> 8) & 0xFF;
            back[i + 2] = (clearColour >> 16) & 0xFF;
            back[i + 3] = 0;
        }
        calls.push_back("clear");
    }
    void DrawPixels(int x, int y, int w, int h, const uint8_t* rgba, bool blend) override
    {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // A picture may hang over an edge: pixels outside are skipped, while the recorded
                // call keeps the unclipped position and size.
                if (x + c < 0 || x + c >= width || y + r < 0 || y + r >= height)
                    continue;
                const uint8_t* s = rgba + (static_cast<size_t>(r) * w + c) * 4;
                uint8_t* d = &back[(static_cast<size_t>(y + r) * width + x + c) * 4];
                // Alpha is mixed like the colours: a source of 200 at alpha 128 over 100 gives
                // (200 * 128 + 100 * 127) / 255 = 150.
                for (int k = 0; k < 4; ++k)
                    d[k] = blend ? static_cast<uint8_t>((s[k] * s[3] + d[k] * (255 - s[3])) / 255) : s[k];
            }
        calls.push_back(std::string(blend ? "blend " : "pixels ") + std::to_string(x) + "," + std::to_string(y) +
                        " " + std::to_string(w) + "x" + std::to_string(h));
    }
    bool ReadPixels(int x, int y, int w, int h, uint8_t* rgba) override
    {
        // Unlike DrawPixels, an area reaching outside is refused, not clipped, and rgba stays
        // untouched.
        if (failRead || x < 0 || y < 0 || x + w > width || y + h > height)
            return false;
        for (int r = 0; r < h; ++r)
            std::copy_n(&back[(static_cast<size_t>(y + r) * width + x) * 4], static_cast<size_t>(w) * 4,
                        rgba + static_cast<size_t>(r) * w * 4);
        return true;
    }
    bool ReadPixelsRGB(int x, int y, int w, int h, uint8_t* rgb) override
    {
        // Reading through ReadPixels applies the same range check and failRead here; the alpha
        // byte is then dropped.
        std::vector<uint8_t> rgba(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4);
        if (!ReadPixels(x, y, w, h, rgba.data()))
            return false;
        for (size_t i = 0; i < rgba.size() / 4; ++i)
            std::copy_n(&rgba[i * 4], 3, rgb + i * 3);
        return true;
    }
    void SwapBuffers() override
    {
        // A copy, not an exchange: back keeps its picture for later reads and partial swaps.
        screen = back;
        calls.push_back("swap");
    }
    void SwapRect(int x, int y, int w, int h) override
    {
        for (int r = y; r < y + h && r < height; ++r)
            for (int c = x; c < x + w && c < width; ++c)
                if (r >= 0 && c >= 0)
                    std::copy_n(&back[(static_cast<size_t>(r) * width + c) * 4], 4,
                                &screen[(static_cast<size_t>(r) * width + c) * 4]);
        calls.push_back("swap rect " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                        std::to_string(h));
    }
    bool failRead = false;

private:
    // 0x00BBGGRR.
    uint32_t Pixel(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};
