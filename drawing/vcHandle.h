// One node-editing handle: a small square on a drawing object that the user picks, selects, drags
// and commands. It remembers where it was when the current drag began and the span it belongs to.
// Handles are made by their object on request and owned by the handle list, never by the object.
#pragma once
#include <cstdint>

#include "drawing/vcCanvas.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadView;
class vcHandleList;
class vcSelectTool;

class vcHandle : public CObject {
    DECLARE_DYNAMIC(vcHandle)
public:
    static constexpr uint32_t outlineColour = 0x00787814;   // RGB(20, 120, 120)
    static constexpr uint32_t selectedFill = 0x000000C8;    // RGB(200, 0, 0)
    static constexpr int halfSize = 3;

    vcHandle(const gePoint2& point, int spanIndex);
    // Handles are never stored.
    void Serialize(CArchive&) override {}

    virtual void Draw(vcCadView* view, bool xorMode);
    // The position becomes the start position plus (dx, dy); several is set when more than one
    // handle moves.
    virtual void MoveBy(double dx, double dy, bool several, vcHandleList* list);
    virtual void SetSelected(bool selected, vcHandleList* list, bool propagate);
    virtual bool IsArcMidpoint() const { return false; }
    // A command on the handle; true when the owner's geometry changed so that the handles must be
    // made again. The list is the tool's, by reference: a command that ends the editing clears it.
    virtual bool OnContextMenu(vcSelectTool* tool, vcHandleList*& list, vcCadView* view, unsigned flags,
                               vcPixel pixel, gePoint2 point);
    virtual bool OnKey(vcSelectTool* tool, vcHandleList* list, vcCadView* view, int key, int repeat, unsigned flags,
                       vcPixel pixel, gePoint2 point);

    bool IsSelected() const { return selected != 0; }
    // The handle's place in its list (set by the list).
    int GetListIndex() const { return m_listIndex; }

    gePoint2 position;
    gePoint2 startPosition;
    int32_t spanIndex;
    int32_t selected = 0;

private:
    friend class vcHandleList;
    int m_listIndex = -1;
};
