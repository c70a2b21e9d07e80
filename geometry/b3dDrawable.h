// Base of everything shown in the 3D view: a cached bounding box, the owner's show/hide switch and
// the scene (b3dDrawableList) the drawable is in. The scene never owns its drawables; a drawable
// leaves its scene when it is destroyed.
#pragma once
#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "platform/CObject.h"

class b3dDrawableList;
class b3dGraphicsView;

class b3dDrawable : public CObject {
    DECLARE_DYNAMIC(b3dDrawable)
public:
    // Box unset, visible, in no scene.
    b3dDrawable() = default;
    // Leaves the scene, which repaints the view.
    ~b3dDrawable() override;
    b3dDrawable(const b3dDrawable&) = delete;
    b3dDrawable& operator=(const b3dDrawable&) = delete;

    // What each drawable overrides (Draw and ComputeBoundingBox it must).
    void Serialize(CArchive& ar) override;
    // The cached box, computed through ComputeBoundingBox when it is empty.
    virtual const geBox3& GetBoundingBox();
    // Surfaces are drawn in the scene's first pass and counted in its extents only on request.
    virtual bool IsSurface() const { return false; }
    // Empties the cached box so that the next GetBoundingBox computes it again.
    virtual void InvalidateBoundingBox() { m_boundingBox.Reset(); }
    // Hit test at a window pixel: the model point hit and, for height grids, the grid cell. With a
    // loose flag the drawable may fall back to a looser test and then sets the flag.
    virtual bool Pick(b3dGraphicsView* view, int x, int y, gePoint3& point, int& column, int& row, bool* loose);
    // Draws with the view's current state; false stops the current drawing pass.
    virtual bool Draw(b3dGraphicsView* view) = 0;
    // Fills the cached box (leaving it empty when there is nothing to show).
    virtual void ComputeBoundingBox() = 0;

    // In a scene and visible.
    bool IsShown() const { return m_list && m_visible; }
    bool IsVisible() const { return m_visible; }
    // With redraw, repaints the scene's view when the drawable is in a scene.
    void SetVisible(bool visible, bool redraw);
    // Repaints the scene's view when the drawable is shown.
    void Redraw();
    b3dDrawableList* GetDrawableList() const { return m_list; }

protected:
    geBox3 m_boundingBox;

private:
    friend class b3dDrawableList;
    bool m_visible = true;
    b3dDrawableList* m_list = nullptr;
};
