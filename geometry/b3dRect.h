// A rectangle of whole pixels (left, top, right, bottom), as the view's pixel bounds and the
// desktop's monitor rectangles are kept.
#pragma once
#include <cstdint>

struct b3dRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const b3dRect&) const = default;
    // No area: right not beyond left or bottom not below top.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // The smallest rectangle holding both; an empty one adds nothing.
    static b3dRect Union(const b3dRect& a, const b3dRect& b)
    {
        if (a.IsEmpty())
            return b.IsEmpty() ? b3dRect{} : b;
        if (b.IsEmpty())
            return a;
        return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
    }
};
