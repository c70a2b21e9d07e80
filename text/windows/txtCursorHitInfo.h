// What a cursor hit test of a text block found: the character, its word and line, the glyph
// contour and span hit, which end of the span for a node hit, and the character's placement.
#pragma once
#include "drawing/vCursorHitInfo.h"
#include "geometry/geMatrix3.h"

class txtChar;
class txtLine;
class txtWord;
class vdContour;

class txtCursorHitInfo : public vCursorHitInfo {
    DECLARE_DYNAMIC(txtCursorHitInfo)
public:
    txtCursorHitInfo(int kind, vcCadObject* block, const gePoint2& hitPoint, const gePoint2& cursor);

    void ForgetObject() override;
    // The glyph's contour and span, placed by the character's matrix.
    bool GetHitSpan(const vdContour*& hitContour, int& index, const geMatrix3*& placement) const override;

    txtChar* ch = nullptr;
    txtWord* word = nullptr;
    txtLine* line = nullptr;
    vdContour* contour = nullptr;
    double parameter = 0.0;  // 0 the span's start, 1 its end
    int spanIndex = -1;
    geMatrix3 matrix;
};
