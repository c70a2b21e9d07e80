// A holding tab: a position on a contour object's contour, kept and stored by that object. The tab
// knows no contour of its own; every operation is given the one it lies on.
#pragma once
#include "geometry/vdContourCarriage.h"

class vcCadView;

class vcToolpathTab : public vdContourCarriage {
    DECLARE_SERIAL(vcToolpathTab)
public:
    vcToolpathTab() = default;
    vcToolpathTab(const vcToolpathTab& other) = default;
    // At the position of the contour nearest the point.
    vcToolpathTab(const vdContour* contour, const gePoint2& point);
    vcToolpathTab(int spanIndex, double parameter) : vdContourCarriage(spanIndex, parameter) {}

    // A yellow square with a small mark; in XOR mode only the outline, so that drawing it again
    // removes it. Nothing unless show is set and the tab lies on the contour.
    void Draw(const vdContour* contour, vcCadView* view, bool xorMode, bool show) const;

    // The position first, then the tab's own version 1.
    void Serialize(CArchive& ar) override;

    // The program-wide tab display switch: while it is on, contour objects draw their tabs. The tab
    // tool and the profile form's tab page switch it.
    static bool IsDisplayOn() { return s_display; }
    static void SetDisplay(bool on) { s_display = on; }

private:
    static bool s_display;
};
