// The virtual trackball of the 3D view: a left-button drag turns the model as if the pointer
// rolled a ball under the window.
#pragma once
#include "geometry/bcUnitQuaternion.h"

class CBallController {
public:
    // sensitivity: the ball's radius in normalised window units, clamped to 0.1..1.
    explicit CBallController(float sensitivity = 0.8f, const bcUnitQuaternion& rotation = {});
    virtual ~CBallController() = default;

    float GetRadius() const { return m_radius; }
    void SetWindowSize(int width, int height);
    // Pixel positions, top-left origin.
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp() { m_dragging = false; }
    bool IsDragging() const { return m_dragging; }

    // Ends any drag.
    void SetRotation(const bcUnitQuaternion& rotation);
    const bcUnitQuaternion& GetRotation() const { return m_rotation; }
    const bcUnitQuaternion& GetDragStartRotation() const { return m_dragStart; }
    void GetRotationMatrix(float m[16]) const { m_rotation.GetMatrix(m); }

private:
    // -1..1 across the window, y up.
    void Normalise(int x, int y, float& nx, float& ny) const;
    // The point on the ball near the centre, on a hyperbolic sheet further out, so that a drag
    // outside the ball still turns smoothly.
    bcVector3 Lift(float x, float y) const;

    float m_radius;
    float m_width = 1, m_height = 1;
    bcUnitQuaternion m_rotation;
    bcUnitQuaternion m_dragStart;
    float m_lastX = 0, m_lastY = 0;
    bool m_dragging = false;
};
