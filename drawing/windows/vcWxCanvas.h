// The drawing view's canvas over a wxDC: the cached bitmap while the scene is painted, the paint
// context for the feedback on top. Lines are drawn without antialiasing so that one-pixel pens
// stay one pixel wide and the picture matches the pixel mapping exactly.
#pragma once
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include "drawing/vcCanvas.h"

class vcWxCanvas : public vcCanvas {
public:
    // The label font: DejaVu Serif, 12 pixels high.
    static const wxFont& LabelFont();
    static wxColour Colour(uint32_t colour) { return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

    explicit vcWxCanvas(wxDC& dc);
    ~vcWxCanvas() override;

    void SetPen(uint32_t colour, bool dotted) override;
    void DrawLines(const vcPixel* points, size_t count) override;
    void FillRect(const vcPixelRect& rect, uint32_t colour) override;
    void FillPolygon(const vcPixel* points, size_t count, uint32_t colour) override;
    vcPixel TextExtent(const std::wstring& text) override;
    void DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                  uint32_t background) override;
    void DrawPicture(const utImage& picture, const vcPixelRect& rect) override;
    // A 32-bit picture with its own alpha, cleared to transparent.
    std::unique_ptr<vcCanvasLayer> MakeLayer(int width, int height) override;
    bool DrawLayer(vcCanvasLayer& layer) override;

private:
    // Polylines of a solid pen wait in one path, stroked at once when the pen changes, anything
    // else is drawn or the canvas goes: a stroke each cost the toolkit more than its pixels for a
    // drawing of many small objects, and opaque one-pixel lines without smoothing cover the same
    // pixels stroked together or apart.
    void Flush();

    wxDC& m_dc;
    wxPen m_pen;
    uint32_t m_colour = 0;
    bool m_dotted = false;
    wxGraphicsPath m_pending;
    size_t m_pendingPoints = 0;
};
