// The rectangle and ellipse form as the drawing tools reach it: while the form is shown, the
// rectangle and ellipse tools read its corner radius, report their boxes to it and apply it.
#include "drawing/vcDrawingForm.h"
#include "forms/RectangleEllipseForm.h"

namespace {
class ShownRectangleEllipseForm : public vcRectangleEllipseFormOps {
public:
    double GetCornerRadius() override { return Form() ? Form()->GetCornerRadius() : 0.0; }
    void SetFromBox(const geBox2& box, double cornerRadius) override
    {
        if (Form())
            Form()->SetFromBox(box, cornerRadius);
    }
    void SetAnchorPoint(const gePoint2& point) override
    {
        if (Form())
            Form()->SetAnchorPoint(point);
    }
    void OnApply() override
    {
        if (Form())
            Form()->OnApply();
    }
    bool IsEditableShape(vcCadObject* object, double* cornerRadius) override
    {
        return Form() && Form()->IsEditableShape(object, cornerRadius);
    }

private:
    static RectangleEllipseForm* Form() { return RectangleEllipseForm::GetShown(); }
};

vcDrawingForm* ShownForm()
{
    static ShownRectangleEllipseForm ops;
    return RectangleEllipseForm::GetShown() ? &ops : nullptr;
}

const bool registered = (vcAddDrawingFormSource(&ShownForm), true);
}  // namespace
