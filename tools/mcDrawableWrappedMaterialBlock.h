// The job's material block wrapped round a rotary axis, shown in the 3D view as a cylinder whose
// radius is the material thickness: 50 line strips of an end centre, the rim and the other end.
// Axis 1 lays the cylinder along Y, axis 2 along X; any other axis shows nothing.
#pragma once
#include <cstdint>

#include "geometry/b3dDrawable.h"

class mcMaterialBlock;

class mcDrawableWrappedMaterialBlock : public b3dDrawable {
    DECLARE_DYNAMIC(mcDrawableWrappedMaterialBlock)
public:
    // Active for axis 1 or 2 when the block has a box.
    mcDrawableWrappedMaterialBlock(const mcMaterialBlock* block, int wrapAxis);

    const geBox3& GetBoundingBox() override;
    void ComputeBoundingBox() override;
    bool Draw(b3dGraphicsView* view) override;

    void SetWrapAxis(int axis);
    int GetWrapAxis() const { return m_axis; }
    bool IsActive() const { return m_active; }
    // Twice the thickness when active on axis 1 or 2 with a block box; else 0.
    double GetWrapDiameter() const;

    uint32_t GetLineColour() const { return m_colour; }
    void SetLineColour(uint32_t colour) { m_colour = colour; }

private:
    double GetRadius() const;

    const mcMaterialBlock* m_block;
    int m_axis = 0;
    uint32_t m_colour = 0;
    bool m_active = false;
};
