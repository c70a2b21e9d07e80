// The 3D scene: drawables in drawing order (each listed once, none owned) and the view that shows
// them. The program has one, theDrawableList; the view attaches itself while it exists.
#pragma once
#include <list>

#include "geometry/geBox3.h"

class b3dDrawable;
class b3dGraphicsView;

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
    geBox3 GetBoundingBox(bool includeSurfaces);

private:
    b3dGraphicsView* m_view = nullptr;
    std::list<b3dDrawable*> m_drawables;
};

extern b3dDrawableList theDrawableList;
