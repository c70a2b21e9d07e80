// What the extended list control draws its rows with: a device context reduced to the few
// operations a row needs, so that the row painting can be followed without a window.
#pragma once
#include <cstdint>
#include <string>

#include "util/controls/utListView.h"

class CListPainter {
public:
    enum SysColour { COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNFACE };
    // Text alignment inside its rectangle.
    enum Align { AlignLeft = LVCFMT_LEFT, AlignRight = LVCFMT_RIGHT, AlignCentre = LVCFMT_CENTER };

    virtual ~CListPainter() = default;
    virtual uint32_t GetSysColour(SysColour which) = 0;
    virtual void FillSolidRect(const utLVRect& rect, uint32_t colour) = 0;
    virtual void SetTextColour(uint32_t colour) = 0;
    virtual void SetTextBkColour(uint32_t colour) = 0;
    // One line, vertically centred, no prefix processing, an ellipsis where it does not fit.
    virtual void DrawText(const std::wstring& text, const utLVRect& rect, Align align) = 0;
    // Image index of the list (LVSIL_SMALL or LVSIL_STATE) at (x, y), cut to width and height;
    // overlay is the item's overlay image (0 none). False when the image cannot be read.
    virtual bool DrawImage(int list, int index, int x, int y, int width, int height, int overlay, bool selected) = 0;
    virtual void DrawFocusRect(const utLVRect& rect) = 0;
};
