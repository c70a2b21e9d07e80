// The 3D scene: drawables in drawing order (each listed once, none owned) and the view that shows
// them. The program has one, theDrawableList; the view attaches itself while it exists.
#pragma once
#include <functional>
#include <list>
#include <string>

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"

class b3dDrawable;
class b3dGraphicsView;
class b3dPositionReadout;

// The modifier keys as they are at the moment of asking (not as an event carried them).
struct b3dModifierKeys {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
using b3dKeyStateSource = std::function<b3dModifierKeys()>;
using b3dDebugLog = std::function<void(const std::wstring&)>;

class b3dDrawableList {
public:
    b3dDrawableList() = default;
    // The drawables still listed are left in no scene.
    ~b3dDrawableList();
    b3dDrawableList(const b3dDrawableList&) = delete;
    b3dDrawableList& operator=(const b3dDrawableList&) = delete;

    bool SetView(b3dGraphicsView* view);
    b3dGraphicsView* GetView() const { return m_view; }
    // Asks the view, when there is one, to repaint with the background erased.
    void Redraw();

    // At the tail (or the head); false, changing nothing, when the drawable is listed already.
    // A drawable in another scene leaves that one first.
    bool Add(b3dDrawable* drawable, bool redraw, bool atHead = false);
    // Leaves the drawable in no scene; false when it is not listed.
    bool Remove(b3dDrawable* drawable, bool redraw);
    bool Contains(const b3dDrawable* drawable) const;
    int GetCount() const { return static_cast<int>(m_drawables.size()); }

    // Two passes in list order over the shown drawables: the surfaces (when asked), then the rest.
    // A drawable answering false ends its pass; a failing surface ends the whole drawing.
    void Draw(b3dGraphicsView* view, bool surfaces);
    // The union of the shown drawables' boxes (surfaces only when asked); empty when none has one.
    // With Shift, Ctrl and Alt held the box and the count go to the debug log.
    geBox3 GetBoundingBox(bool includeSurfaces);

    // The hover read-out at a window pixel. With an out point: the first strict hit on a shown
    // surface fills it and nothing is written. Without: each shown surface writes its point (or,
    // with Shift held, a variant chosen by the keys) to the read-out, a later one replacing an
    // earlier; a surface missed strictly but hit loosely writes X and Y only. The read-out is
    // cleared when nothing answers, when the view hides surfaces and when the scene is empty.
    // True when a surface answered.
    bool Pick(b3dGraphicsView* view, int x, int y, gePoint3* point = nullptr);

    // Where the read-out goes (the main frame), the keyboard the picking reads and the debug log
    // (none: nothing written, no key down).
    void SetPositionReadout(b3dPositionReadout* readout) { m_readout = readout; }
    b3dPositionReadout* GetPositionReadout() const { return m_readout; }
    b3dKeyStateSource SetKeyStateSource(b3dKeyStateSource source);
    b3dDebugLog SetDebugLog(b3dDebugLog log);

private:
    b3dModifierKeys ReadKeys() const;
    void WriteReadout(bool show, double x, double y, double z, bool xyOnly);

    b3dGraphicsView* m_view = nullptr;
    std::list<b3dDrawable*> m_drawables;
    b3dPositionReadout* m_readout = nullptr;
    b3dKeyStateSource m_keys;
    b3dDebugLog m_debugLog;
};

extern b3dDrawableList theDrawableList;
