/*
 * Keeps what a cursor test of a text block found and hands out the glyph span hit.
 */
#include "text/windows/txtCursorHitInfo.h"

IMPLEMENT_DYNAMIC(txtCursorHitInfo, vCursorHitInfo)

txtCursorHitInfo::txtCursorHitInfo(int k, vcCadObject* block, const gePoint2& hit, const gePoint2& cursor)
    : vCursorHitInfo(k, block, hit, cursor)
{
}

void txtCursorHitInfo::ForgetObject()
{
    vCursorHitInfo::ForgetObject();
    ch = nullptr;
    word = nullptr;
    line = nullptr;
    contour = nullptr;
}

// The placement points into this object, so it must not be used after the hit info is gone.
bool txtCursorHitInfo::GetHitSpan(const vdContour*& hitContour, int& index, const geMatrix3*& placement) const
{
    hitContour = contour;
    index = spanIndex;
    placement = &matrix;
    return true;
}
