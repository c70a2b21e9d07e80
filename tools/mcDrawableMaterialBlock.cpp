/*
 * Reports and draws the box of a material block, fetching it from the block at each call. The
 * block is held by plain pointer and must outlive this object.
 */
#include "tools/mcDrawableMaterialBlock.h"

#include "tools/mcMaterialBlock.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_DYNAMIC(mcDrawableMaterialBlock, b3dDrawable)

mcDrawableMaterialBlock::mcDrawableMaterialBlock(const mcMaterialBlock* block) : m_block(block) {}

const geBox3& mcDrawableMaterialBlock::GetBoundingBox()
{
    ComputeBoundingBox();
    return m_boundingBox;
}

void mcDrawableMaterialBlock::ComputeBoundingBox()
{
    m_boundingBox = m_block ? m_block->GetBox() : geBox3();
}

bool mcDrawableMaterialBlock::Draw(b3dGraphicsView* view)
{
    if (!view)
        return false;
    if (!m_block || m_block->IsEmpty())
        return true;
    view->SetPenColour(m_colour);
    view->SetDepthTest(true);
    const bool ok = view->DrawBoxEdges(m_block->GetBox());
    // Switched off again before the result is returned, so a failed draw does not leave depth
    // testing on.
    view->SetDepthTest(false);
    return ok;
}
