// The job's material block in the 3D view as the twelve edges of its box. It refers to the block
// without owning it and reads it at every draw, so a changed block shows at the next redraw.
#pragma once
#include <cstdint>

#include "geometry/b3dDrawable.h"

class mcMaterialBlock;

class mcDrawableMaterialBlock : public b3dDrawable {
    DECLARE_DYNAMIC(mcDrawableMaterialBlock)
public:
    explicit mcDrawableMaterialBlock(const mcMaterialBlock* block);

    // The block's box, read afresh every time.
    const geBox3& GetBoundingBox() override;
    void ComputeBoundingBox() override;
    // False without a view; nothing for an empty block.
    bool Draw(b3dGraphicsView* view) override;

    // 0x00BBGGRR.
    uint32_t GetLineColour() const { return m_colour; }
    void SetLineColour(uint32_t colour) { m_colour = colour; }

private:
    const mcMaterialBlock* m_block;
    uint32_t m_colour = 0x500000;  // blue 80
};
