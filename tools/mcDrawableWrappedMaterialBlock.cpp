/*
 * Shows a material block as a cylinder about the X or Y axis, with the thickness as its radius.
 * The axis number decides whether the object is active, and the bounding box and the drawing both
 * depend on that flag and on the block having a size. Sizes come from the block at each call, so
 * it must outlive this object.
 */
#include "tools/mcDrawableWrappedMaterialBlock.h"

#include <cmath>
#include <numbers>

#include "tools/mcMaterialBlock.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_DYNAMIC(mcDrawableWrappedMaterialBlock, b3dDrawable)

namespace {
bool IsWrapAxis(int axis)
{
    return axis == 1 || axis == 2;
}
}  // namespace

mcDrawableWrappedMaterialBlock::mcDrawableWrappedMaterialBlock(const mcMaterialBlock* block, int wrapAxis)
    : m_block(block), m_axis(wrapAxis)
{
    // An empty block leaves the object inactive; Draw tests the axis again later, so a block that
    // gains a size afterwards still appears.
    if (m_block && !m_block->IsEmpty())
        m_active = IsWrapAxis(wrapAxis);
}

void mcDrawableWrappedMaterialBlock::SetWrapAxis(int axis)
{
    m_axis = axis;
    m_active = IsWrapAxis(axis);
    m_boundingBox.Reset();
}

double mcDrawableWrappedMaterialBlock::GetWrapDiameter() const
{
    if (!m_active || !IsWrapAxis(m_axis) || !m_block || m_block->IsEmpty())
        return 0.0;
    return 2.0 * m_block->GetThickness();
}

double mcDrawableWrappedMaterialBlock::GetRadius() const
{
    if (!m_block || m_block->IsEmpty())
        return 0.0;
    const double d = GetWrapDiameter();
    return d != 0.0 ? d / 2.0 : m_block->GetThickness();
}

const geBox3& mcDrawableWrappedMaterialBlock::GetBoundingBox()
{
    ComputeBoundingBox();
    return m_boundingBox;
}

void mcDrawableWrappedMaterialBlock::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    if (!m_block || m_block->IsEmpty() || !m_active)
        return;
    const geBox3& box = m_block->GetBox();
    const double r = GetRadius();
    if (m_axis == 1) {
        // The cylinder is centred on the line x = 0, z = 0, so just its extent along Y comes from
        // the block's position.
        m_boundingBox.AddXYZ(-r, box.minY, -r);
        m_boundingBox.AddXYZ(r, box.maxY, r);
    } else if (m_axis == 2) {
        m_boundingBox.AddXYZ(box.minX, -r, -r);
        m_boundingBox.AddXYZ(box.maxX, r, r);
    }
}

bool mcDrawableWrappedMaterialBlock::Draw(b3dGraphicsView* view)
{
    if (!view)
        return false;
    if (!m_active)
        m_active = IsWrapAxis(m_axis);
    if (!m_active || !m_block || m_block->IsEmpty())
        return true;
    const geBox3& box = m_block->GetBox();
    const double r = GetRadius();
    const bool alongY = m_axis == 1;
    const gePoint3 c0 = alongY ? gePoint3(0, box.minY, 0) : gePoint3(box.minX, 0, 0);
    const gePoint3 c1 = alongY ? gePoint3(0, box.maxY, 0) : gePoint3(box.maxX, 0, 0);
    gePoint3 e = alongY ? gePoint3(r, 0, 0) : gePoint3(0, 0, r);
    view->SetPenColour(m_colour);
    // With 49 steps to a turn, strip 49 closes the circle and strip 50 repeats the first one.
    const double step = 2.0 * std::numbers::pi / 49.0;
    for (int k = 1; k <= 50; ++k) {
        const double t = k * step;
        const gePoint3 h = alongY ? gePoint3(r * std::cos(t), 0, r * std::sin(t)) : gePoint3(0, r * std::sin(t), r * std::cos(t));
        // The path runs from one centre out to the rim, along a chord, down the length, back along
        // the far chord and in to the other centre.
        const gePoint3 strip[6] = {c0, c0 + e, c0 + h, c1 + h, c1 + e, c1};
        if (!view->DrawPolyline(strip, 6))
            return false;
        // The next strip starts at this rim point, which leaves no gap between strips.
        e = h;
    }
    return true;
}
