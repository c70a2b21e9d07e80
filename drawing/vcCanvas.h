// The surface the drawing view draws on. The window supplies one that draws through the GUI
// toolkit; tests use vcRecordingCanvas. Colours are 0x00BBGGRR values, coordinates client pixels
// with y downwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class utImage;
class vcCanvas;

// A picture a canvas makes, drawn into once and put on that canvas again and again: what a large
// object draws at one mapping. Transparent where nothing was drawn.
class vcCanvasLayer {
public:
    virtual ~vcCanvasLayer() = default;
    // The canvas that draws into the picture, until EndDrawing.
    virtual vcCanvas& BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    // Whether the picture holds much memory (a recording of millions of points): a view keeps
    // only one such picture of an object.
    virtual bool IsLarge() const { return false; }
};

struct vcPixel {
    int x = 0;
    int y = 0;
    bool operator==(const vcPixel&) const = default;
};

struct vcPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const vcPixelRect&) const = default;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class vcCanvas {
public:
    virtual ~vcCanvas() = default;
    // Makes a one-pixel pen of the colour current, solid or dotted.
    virtual void SetPen(uint32_t colour, bool dotted) = 0;
    // Lines through the points with the current pen.
    virtual void DrawLines(const vcPixel* points, size_t count) = 0;
    // Fills the rectangle (right and bottom exclusive) with the colour; the pen is not used.
    virtual void FillRect(const vcPixelRect& rect, uint32_t colour) = 0;
    // Fills the polygon through the points (closed back to the first) with the colour; the pen is
    // not used.
    virtual void FillPolygon(const vcPixel* points, size_t count, uint32_t colour) = 0;
    // Size of one line of text in the label font.
    virtual vcPixel TextExtent(const std::wstring& text) = 0;
    // One line of text in the label font with its top-left corner at (x, y); opaque text fills its
    // cell with the background colour first.
    virtual void DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                          uint32_t background) = 0;
    // The picture stretched into the rectangle (right and bottom exclusive) pixel for pixel, without
    // smoothing; its transparent pixels leave what is beneath.
    virtual void DrawPicture(const utImage& picture, const vcPixelRect& rect) = 0;
    // A transparent picture of the surface's size in pixels; none where this canvas keeps none
    // (its drawing then goes straight onto the canvas).
    virtual std::unique_ptr<vcCanvasLayer> MakeLayer(int /*width*/, int /*height*/) { return nullptr; }
    // Puts a picture this canvas made over what is drawn, its top-left corner at the surface's;
    // false (nothing drawn) for a picture another kind of canvas made.
    virtual bool DrawLayer(vcCanvasLayer& /*layer*/) { return false; }
};
