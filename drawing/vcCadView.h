// The drawing view's core: the mapping between world coordinates (job units, y upwards) and client
// pixels (y downwards), the pick tolerance, the one cached pen, the highlight of selected objects,
// the scratch point array and the small drawing toolkit that objects, tools and forms draw with.
// It draws on whatever vcCanvas the window hands it; feedback that the tools remove by drawing it
// a second time goes to the feedback overlay instead, since the desktop cannot XOR onto a window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"
#include "drawing/vcFeedbackOverlay.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

// A highlight colour that draws each selected object in its own colour.
constexpr uint32_t vcHighlightOwnColour = 0xFFFFFFFEu;

inline constexpr uint32_t vcRGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// What SaveBackground keeps: the overlay item that stands for the covered rectangle until
// RestoreBackground takes it away.
struct vcSavedBackground {
    unsigned id = 0;
    vcPixelRect rect;
};

class vcCadView {
public:
    static constexpr double minScale = 0.00001;
    static constexpr double maxScale = 100000.0;
    static constexpr int maxLabelLines = 20;

    vcCadView();
    virtual ~vcCadView() = default;
    vcCadView(const vcCadView&) = delete;
    vcCadView& operator=(const vcCadView&) = delete;

    // Mapping.
    void WorldToClient(const gePoint2& world, vcPixel& pixel) const;
    vcPixel WorldToClient(const gePoint2& world) const;
    void ClientToWorld(const vcPixel& pixel, gePoint2& world) const;
    gePoint2 ClientToWorld(const vcPixel& pixel) const;
    // Records the client size and recomputes the visible box; true.
    bool SetClientSize(int width, int height);
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }
    const geBox2& GetVisibleBox() const { return m_visibleBox; }
    gePoint2 GetOrigin() const { return {m_originX, m_originY}; }
    double GetScale() const { return m_scale; }
    // Set the mapping directly (zooming and panning); the visible box follows.
    void SetOrigin(const gePoint2& origin);
    void SetScale(double scale);
    // The pick tolerance in world units.
    double GetWorldPickTolerance() const { return pickTolerance / m_scale; }

    // Hit and snap distance in pixels.
    int pickTolerance = 4;

    // Highlight of selected objects.
    uint32_t GetHighlightColour() const { return m_highlightColour; }
    bool IsHighlightDotted() const { return m_highlightDotted; }
    void SetHighlight(uint32_t colour, bool dotted);
    void ResetHighlight() { SetHighlight(vcRGB(255, 0, 255), true); }

    // The scratch array drawing code fills with world points and draws with DrawPointArray.
    std::vector<gePoint2>& GetScratchPoints() { return m_scratch; }

    // The canvas drawing goes to (none: drawing does nothing); a new canvas gets the cached pen.
    void SetCanvas(vcCanvas* canvas);
    vcCanvas* GetDrawingCanvas() const { return m_canvas; }
    vcFeedbackOverlay& GetOverlay() { return m_overlay; }

    // Drawing toolkit.
    // Makes the pen current unless it is the cached one already (or when forced).
    void SelectPen(uint32_t colour, bool dotted, bool force = false);
    uint32_t GetPenColour() const { return m_penColour; }
    bool IsPenDotted() const { return m_penDotted; }
    void DrawPolyline(const gePoint2* points, int count, bool xorMode);
    void DrawPixelPolyline(const vcPixel* points, int count, bool xorMode);
    // DrawPolyline over the first count points; throws std::invalid_argument for an empty array.
    void DrawPointArray(const std::vector<gePoint2>& points, int count, bool xorMode);
    // Rubber band: a second identical call removes it. The cached pen is left as it was.
    void DrawXorRectangle(const vcPixel& corner1, const vcPixel& corner2, bool dotted, uint32_t colour);
    // A filled polygon (world points) outlined with a one-pixel pen of the same colour.
    void DrawFilledPolygon(const gePoint2* points, int count, uint32_t colour);
    // A filled disc of a world radius, outlined in the same colour.
    void DrawFilledDisc(const gePoint2& centre, double radius, uint32_t colour);
    void DrawMarkerSquare(const gePoint2& centre, int halfSize, uint32_t colour, bool xorMode, bool fill,
                          uint32_t fillColour);
    // Placement: 0 above right, 1 above centred, 2 above left, 3 centred, 4 below left, 5 below
    // centred, other below right of (x, y). box gets the covered rectangle. With saved, the label
    // is shown as feedback until RestoreBackground (saved). False for empty text.
    bool DrawTextLabel(const std::wstring& text, int x, int y, vcPixelRect& box, vcSavedBackground* saved,
                       bool transparent, int placement, uint32_t textColour);
    void SaveBackground(const vcPixelRect& rect, vcSavedBackground& saved);
    void RestoreBackground(vcSavedBackground& saved, const vcPixelRect& rect);

    // Window services; the window layer overrides them, the plain core has no window.
    virtual void Invalidate(bool /*erase*/) {}
    virtual void CaptureMouse() {}
    virtual void ReleaseMouse() {}

private:
    void UpdateVisibleBox();
    std::vector<vcPixel> ToPixels(const gePoint2* points, int count) const;
    void Lines(std::vector<vcPixel> pixels, bool xorMode);

    double m_originX = 0.0;
    double m_originY = 0.0;
    geBox2 m_visibleBox;
    double m_scale = 10.0;
    int m_clientHeight = 0;
    int m_clientWidth = 0;
    uint32_t m_penColour = vcRGB(1, 2, 3);  // no caller asks for it, so the first request makes a pen
    bool m_penDotted = false;
    uint32_t m_highlightColour = vcRGB(255, 0, 255);
    bool m_highlightDotted = true;
    std::vector<gePoint2> m_scratch;
    vcCanvas* m_canvas = nullptr;
    vcFeedbackOverlay m_overlay;
};
