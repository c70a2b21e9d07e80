// A canvas that only records what is drawn on it, for tests of drawing code. Text is measured as
// 7 pixels a character and 12 pixels high.
#pragma once
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"
#include "util/utImage.h"

class vcRecordingCanvas : public vcCanvas {
public:
    struct Op {
        enum Kind { pen, lines, fill, text, polygon, picture };
        Kind kind = pen;
        uint32_t colour = 0;
        bool dotted = false;  // pen
        std::vector<vcPixel> points;  // lines, polygon
        vcPixelRect rect;     // fill, picture
        utImage image;        // picture: a copy as it was drawn
        int x = 0, y = 0;     // text
        std::wstring str;
        bool transparent = false;
    };

    void SetPen(uint32_t colour, bool dotted) override;
    void DrawLines(const vcPixel* points, size_t count) override;
    void FillRect(const vcPixelRect& rect, uint32_t colour) override;
    void FillPolygon(const vcPixel* points, size_t count, uint32_t colour) override;
    vcPixel TextExtent(const std::wstring& text) override;
    void DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                  uint32_t background) override;
    void DrawPicture(const utImage& picture, const vcPixelRect& rect) override;
    // A layer records on a canvas of its own; drawing it copies what it recorded here.
    std::unique_ptr<vcCanvasLayer> MakeLayer(int width, int height) override;
    bool DrawLayer(vcCanvasLayer& layer) override;
    // Layers made, and layers drawn.
    int layersMade = 0;
    int layersDrawn = 0;

    // Line drawings carry the pen current when they were drawn.
    std::vector<Op> ops;
    size_t Count(Op::Kind kind) const;
    void Clear() { ops.clear(); }

private:
    uint32_t m_penColour = 0;
    bool m_penDotted = false;
};
