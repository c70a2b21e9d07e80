#include "tools/mcMaterialBlock.h"

#include <limits>

namespace {
// The largest finite double marks an unset coordinate; a box is empty while its minimum x has it.
constexpr double kUnset = std::numeric_limits<double>::max();
}  // namespace

mcMaterialBlock::mcMaterialBlock()
{
    ClearBox();
}

void mcMaterialBlock::SetBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ)
{
    m_min[0] = minX;
    m_min[1] = minY;
    m_min[2] = minZ;
    m_max[0] = maxX;
    m_max[1] = maxY;
    m_max[2] = maxZ;
}

void mcMaterialBlock::ClearBox()
{
    for (int i = 0; i < 3; ++i) {
        m_min[i] = kUnset;
        m_max[i] = -kUnset;
    }
}

bool mcMaterialBlock::IsEmpty() const
{
    return m_min[0] == kUnset;
}

double mcMaterialBlock::Size(int axis) const
{
    return IsEmpty() ? 0.0 : m_max[axis] - m_min[axis];
}

double mcMaterialBlock::GetWidth() const { return Size(0); }
double mcMaterialBlock::GetHeight() const { return Size(1); }
double mcMaterialBlock::GetThickness() const { return Size(2); }
