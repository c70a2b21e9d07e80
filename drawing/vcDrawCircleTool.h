// Draws a circle through the cursor about the press point; the dragged circle is written into the
// circle form, and a click lets the form place its circle at the clicked point.
#pragma once
#include "drawing/vcDrawEllipseTool.h"

class vcDrawCircleTool : public vcDrawEllipseTool {
    DECLARE_DYNAMIC(vcDrawCircleTool)
public:
    static constexpr int KindCircle = 344;

    vcDrawCircleTool(const std::wstring& name, const vcToolRoles& roles, int cursorId);

    bool AcceptsObject(vcCadObject* object) override;

protected:
    vcCadObject* MakeShape(const geBox2& box) override;
    int ShapeKind() const override { return KindCircle; }
    void ReportBox(vcCadView* view, const geBox2& box) override;
    void PlaceAtClick(const gePoint2& point) override;
};
