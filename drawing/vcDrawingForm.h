// What the drawing tools ask of the form shown in the main frame's drawing toolbox. Each drawing
// form is reached through the interface of its kind; the forms tell the drawing layer which form
// is shown, and the tools test its kind.
#pragma once
#include <functional>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class vcCadObject;
class vcCadView;
class vcDrawPolylineTool;
class vcDrawingHost;
class vcGuideHost;
class vcGuideLine;
class vdSpan;

class vcDrawingForm {
public:
    virtual ~vcDrawingForm() = default;
};

// The rectangle and ellipse form.
class vcRectangleEllipseFormOps : public virtual vcDrawingForm {
public:
    // The signed corner radius for the rectangle builder (0 for square corners and ellipses).
    virtual double GetCornerRadius() = 0;
    // Shows width, height and anchor of a dragged box, and the corner of the radius.
    virtual void SetFromBox(const geBox2& box, double cornerRadius) = 0;
    virtual void SetAnchorPoint(const gePoint2& point) = 0;
    // Creates the shape from the fields, or replaces the selected shape the form made.
    virtual void OnApply() = 0;
    // Whether the form can edit the object, and its signed corner radius.
    virtual bool IsEditableShape(vcCadObject* object, double* cornerRadius) = 0;
};

// The circle form.
class vcCircleFormOps : public virtual vcDrawingForm {
public:
    virtual void SetFromBox(const geBox2& box) = 0;
    virtual void SetCentrePoint(const gePoint2& point) = 0;
    // Creates or updates the circle; with select the new circle becomes the selection.
    virtual void ApplyValues(bool select) = 0;
    virtual bool IsEditableCircle(vcCadObject* object) = 0;
};

// The arc form, which drives the arc tool.
class vcArcFormOps : public virtual vcDrawingForm {
public:
    // The arc being edited; null while a new one is drawn.
    virtual const vdSpan* GetSelectedArcSpan() = 0;
    // Draws the arc preview, or removes it with erase.
    virtual void DrawPreview(vcCadView* view, bool erase) = 0;
    virtual void SetStartPoint(const gePoint2& point) = 0;
    virtual void SetEndPoint(const gePoint2& point) = 0;
    virtual void SetBulgeFromPoint(const gePoint2& point) = 0;
    virtual void CreateArc(bool select) = 0;
};

// The polyline form.
class vcPolylineFormOps : public virtual vcDrawingForm {
public:
    virtual void SetLastPoint(const gePoint2& point, vcDrawPolylineTool* tool) = 0;
    // Closes the form (as its Close button does).
    virtual void Close() = 0;
};

// The text form with automatic layout.
class vcTextAutoLayoutFormOps : public virtual vcDrawingForm {
public:
    // The anchor of the text to be created.
    virtual void SetAnchorPoint(double x, double y) = 0;
    // Whether the form's settings lay the text out into a box, and that box (empty when none).
    virtual bool IsAutoLayout() = 0;
    virtual geBox2 GetTextBox() = 0;
    // Whether a text block is selected, and whether it is laid out automatically.
    virtual bool IsAutoLayoutTextSelected(bool& automatic) = 0;
    // Closes the form (as its Close button does).
    virtual void Close() = 0;
};

// The form the drawing toolbox shows, or null: the one set, else the first that a registered
// source answers.
vcDrawingForm* vcGetDrawingForm();
void vcSetDrawingForm(vcDrawingForm* form);
// A source answers its form while that form is shown, null otherwise; the forms register theirs.
using vcDrawingFormSource = vcDrawingForm* (*)();
void vcAddDrawingFormSource(vcDrawingFormSource source);

template <typename Ops>
Ops* vcGetDrawingFormAs()
{
    return dynamic_cast<Ops*>(vcGetDrawingForm());
}

// The node properties dialog: shows a node's position in the job's units, modally. result is 1
// for OK; changed tells whether the user altered a value.
struct vcNodeProperties {
    int result = 0;
    double x = 0.0;
    double y = 0.0;
    bool changed = false;
};
using vcNodePropertiesRunner = std::function<vcNodeProperties(const gePoint2& position)>;
// The forms install the dialog (tests a script); answers the runner it replaces. Without one the
// dialog answers Cancel.
vcNodePropertiesRunner vcSetNodePropertiesRunner(vcNodePropertiesRunner runner);
vcNodeProperties vcRunNodePropertiesDialog(const gePoint2& position);

// The guide properties dialog, which the select tool runs modally on the job's guide under a
// right click. Installed by the forms; without one a right click on a guide does nothing.
using vcGuidePropertiesRunner = std::function<void(vcGuideHost& guides, vcGuideLine& guide, vcCadView* view)>;
vcGuidePropertiesRunner vcSetGuidePropertiesRunner(vcGuidePropertiesRunner runner);
void vcRunGuidePropertiesDialog(vcGuideHost& guides, vcGuideLine& guide, vcCadView* view);
