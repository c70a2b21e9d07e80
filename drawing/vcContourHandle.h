// A node-editing handle on a contour: a node (the first, a further one, or the end node of an open
// contour), the middle of an arc, or one of the two control points of a Bézier span. It knows its
// span in the object's contour and in the handle list's working copy, and whether it belongs to a
// smooth node.
#pragma once
#include <cstdint>

#include "drawing/vcHandle.h"
#include "geometry/vdContour.h"

class vcContourHandleList;

class vcContourHandle : public vcHandle {
    DECLARE_DYNAMIC(vcContourHandle)
public:
    enum Kind : int32_t {
        firstNode = 0,
        node = 1,
        endNode = 2,
        arcMidpoint = 3,
        firstControl = 4,
        secondControl = 5,
    };
    static constexpr uint32_t cornerColour = 0;               // black
    static constexpr uint32_t smoothColour = 0x00DC0000;      // RGB(0, 0, 220)

    vcContourHandle(const gePoint2& point, int spanIndex, int kind, vdSpanPos spanPosition,
                    vdSpanPos copySpanPosition);

    void Draw(vcCadView* view, bool xorMode) override;
    // A control point of a smooth node, moved alone, swings the control point on the far side of
    // the node onto the line through both, keeping that one's distance; at a corner both lose
    // their smooth marks.
    void MoveBy(double dx, double dy, bool several, vcHandleList* list) override;
    void SetSelected(bool selected, vcHandleList* list, bool propagate) override;
    bool IsArcMidpoint() const override { return kind == arcMidpoint; }
    bool OnContextMenu(vcSelectTool* tool, vcHandleList*& list, vcCadView* view, unsigned flags, vcPixel pixel,
                       gePoint2 point) override;
    bool OnKey(vcSelectTool* tool, vcHandleList* list, vcCadView* view, int key, int repeat, unsigned flags,
               vcPixel pixel, gePoint2 point) override;

    bool IsNode() const { return kind == firstNode || kind == node || kind == endNode; }
    bool IsControlPoint() const { return kind == firstControl || kind == secondControl; }
    bool IsSmooth() const { return smooth != 0; }

    int32_t kind;
    uint8_t smooth = 0;
    uint8_t spare = 0;
    vdSpanPos spanPosition;
    vdSpanPos copySpanPosition;
};
