// The drawing side of the 3D view: what drawables call to put lines on the screen. The OpenGL
// window implements the primitives; tests use b3dRecordingView. Plain C++, so drawables never
// depend on the window toolkit.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

class b3dGraphicsView {
public:
    virtual ~b3dGraphicsView() = default;

    // Colours are 0x00BBGGRR (red in the low byte).
    uint32_t GetPenColour() const { return m_penColour; }
    // Sets the colour of the lines drawn from now on; nothing when it is already the pen colour.
    void SetPenColour(uint32_t colour);

    // One line strip of the first count points in the pen colour; fewer than two points draw
    // nothing. True unless the drawing failed.
    bool DrawPolyline(const gePoint3* points, int count);
    bool DrawPolyline(const std::vector<gePoint3>& points) { return DrawPolyline(points.data(), static_cast<int>(points.size())); }
    // The same strip with every point at height z.
    bool DrawPolylineAtHeight(const gePoint2* points, double z, int count);

    // Two short lines crossing at each of the first count points, halfSize from the point along X
    // and along Y.
    bool DrawCrossMarkers(const gePoint3* points, double halfSize, int count);
    // The twelve edges of the box; nothing for an empty box.
    bool DrawBoxEdges(const geBox3& box);
    // 0 shows the job flat; another mode shows wrapped jobs round their rotary axis. A change
    // repaints the view.
    int GetRotaryDisplayMode() const { return m_rotaryDisplayMode; }
    void SetRotaryDisplayMode(int mode);

    // Whether what is drawn from now on is hidden behind nearer things (on in a new view).
    bool IsDepthTestOn() const { return m_depthTest; }
    void SetDepthTest(bool on);

    // Marks the view's picture invalid and asks for a repaint (erase: clear the background first).
    virtual void Redraw(bool erase) = 0;

protected:
    // The primitives a real view implements.
    virtual void ApplyPenColour(uint32_t colour) = 0;
    // At least two points.
    virtual bool DrawLineStrip(const gePoint3* points, int count) = 0;
    virtual void ApplyDepthTest(bool) {}

private:
    uint32_t m_penColour = 0;
    int m_rotaryDisplayMode = 0;
    bool m_depthTest = true;
};
