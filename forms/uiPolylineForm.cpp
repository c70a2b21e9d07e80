/*
 * Turns typed numbers into polyline points and hands them to the document's polyline tool. The
 * mode selects the pair that counts: GetTypedPoint combines it with the polyline's end point, and
 * AddTypedPoint passes the outcome to the tool. Cursor positions come in through SetLastPoint and
 * feed GetReadouts. The form stores no pointer to the tool or the polyline but looks them up on
 * each call, so both read as null once another tool is active.
 */
#include "forms/uiPolylineForm.h"

#include <cmath>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcDrawPolylineTool.h"
#include "drawing/CircleShapes.h"
#include "document/uiFormShell.h"
#include "util/utNumberFormat.h"

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
const wchar_t* const kToolName = L"vcDrawPolylineTool";
}  // namespace

uiPolylineForm::uiPolylineForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(nullptr, &job)
{
    SetFullHeight(true);
    vcSetDrawingForm(this);
}

uiPolylineForm::~uiPolylineForm()
{
    // Another form may have registered itself since; its registration must survive this
    // destructor.
    if (vcGetDrawingForm() == this)
        vcSetDrawingForm(nullptr);
    // Null when the user has already gone on to another tool, which is then left active. The
    // polyline has to be finished before the select tool is activated, since the tool is reachable
    // only while it is active.
    if (vcDrawPolylineTool* tool = GetTool()) {
        BramlexCadDoc* doc = GetDoc();
        // What was drawn so far stays in the drawing.
        if (CanFinish())
            tool->FinishPolyline(doc->GetView(), false);
        doc->ActivateSelectTool(false, false);
    }
}

void uiPolylineForm::Start()
{
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateTool(kToolName);
        if (doc->GetSelectionList().GetCount() > 0) {
            doc->DeselectAll();
            doc->RedrawView(true);
            uiGetFormShell().UpdateSelectionStatus();
        }
        uiGetFormShell().FocusView();
    }
    mode = ModeNone;
    ShowValues();
    RefreshControls();
}

vcDrawPolylineTool* uiPolylineForm::GetTool() const
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || !doc->IsToolActive(kToolName))
        return nullptr;
    return dynamic_cast<vcDrawPolylineTool*>(doc->GetCurrentTool());
}

vcCadPolyline* uiPolylineForm::GetPolyline() const
{
    vcDrawPolylineTool* tool = GetTool();
    return tool ? tool->GetPolyline() : nullptr;
}

gePoint2 uiPolylineForm::GetLastPoint() const
{
    vcCadPolyline* polyline = GetPolyline();
    if (!polyline || polyline->IsEmpty())
        return {};
    return polyline->GetEndPoint();
}

void uiPolylineForm::EnterMode(int newMode, bool load)
{
    if (vcDrawPolylineTool* tool = GetTool())
        tool->EraseRubberLine(GetDoc()->GetView());
    mode = newMode;
    if (load)
        ShowValues();
    RefreshControls();
}

gePoint2 uiPolylineForm::GetTypedPoint() const
{
    const gePoint2 last = GetLastPoint();
    const double tol = GetChangeTolerance();
    switch (mode) {
    case ModeAbsolute:
        // A point within the tolerance of the last one would add a segment of no real length. With
        // no last point yet, an absolute point is accepted wherever it lies and can start the
        // polyline.
        if (!last.IsUnset() && (absolute - last).Length() <= tol)
            return {};
        return absolute;
    case ModeAngle: {
        // The negated range test also refuses a NaN angle. A negative length is allowed and runs
        // the opposite way.
        if (last.IsUnset() || length == 0.0 || !(angle >= -360.0 && angle <= 360.0))
            return {};
        double a = angle;
        if (a < 0)
            a += 360.0;
        // Brings the angle into -180 to 180 degrees. Typed 270 becomes (360 - 270) * -1 = -90, so
        // a length of 10 from (5, 5) gives (5, -5); typed -90 first becomes 270 and ends at the
        // same point.
        if (a > 180.0)
            a = (360.0 - a) * -1.0;
        a *= kDegreesToRadians;
        return last + gePoint2(std::cos(a), std::sin(a)) * length;
    }
    case ModeRelative:
        if (last.IsUnset() || (relative.x == 0.0 && relative.y == 0.0))
            return {};
        return last + relative;
    default:
        return {};
    }
}

bool uiPolylineForm::AddTypedPoint()
{
    vcDrawPolylineTool* tool = GetTool();
    if (tool)
        tool->EraseRubberLine(GetDoc()->GetView());
    // The fields are read before anything is judged, so the point comes from what they hold now.
    ReadControls();
    if (!tool || RefusesTypedNumber())
        return false;
    const gePoint2 p = GetTypedPoint();
    if (p.IsUnset()) {
        RefreshControls();
        return false;
    }
    tool->AddPoint(GetDoc()->GetView(), p);
    RefreshControls();
    return true;
}

bool uiPolylineForm::CanFinish() const
{
    vcCadPolyline* polyline = GetPolyline();
    if (!polyline || polyline->IsEmpty())
        return false;
    // The cast is there only because GetContour is called on a non-const polyline. A contour that
    // forms a circle cannot be finished from here.
    const vdContour* contour = const_cast<vcCadPolyline*>(polyline)->GetContour();
    return !(contour && IsCircleContour(*contour));
}

bool uiPolylineForm::CanRemoveLast() const
{
    vcCadPolyline* polyline = GetPolyline();
    return polyline && !polyline->IsEmpty();
}

void uiPolylineForm::Finish()
{
    // CanFinish is true only with a polyline from the active tool, so GetTool needs no null test
    // of its own here.
    if (CanFinish())
        GetTool()->FinishPolyline(GetDoc()->GetView(), false);
    RefreshControls();
}

void uiPolylineForm::RemoveLast()
{
    if (CanRemoveLast())
        GetTool()->RemoveLastPoint(GetDoc()->GetView());
    RefreshControls();
}

uiPolylineForm::Readouts uiPolylineForm::GetReadouts() const
{
    Readouts r;
    if (cursor.IsUnset() || !IsToolActive())
        return r;
    r.x = utFormatLength(cursor.x);
    r.y = utFormatLength(cursor.y);
    const gePoint2 last = GetLastPoint();
    if (last.IsUnset())
        return r;
    const gePoint2 d = cursor - last;
    // So close to the last point a direction means nothing, so all four relative texts are set to
    // zero.
    if (d.Length() <= 0.0001) {
        r.angle = r.length = r.dx = r.dy = L"0.0";
        return r;
    }
    r.dx = utFormatLength(d.x);
    r.dy = utFormatLength(d.y);
    r.length = utFormatLength(d.Length());
    double degrees = std::atan2(d.y, d.x) / kDegreesToRadians;
    // atan2 can return exactly -180 for a cursor straight to the left; this shows it as 180, so
    // one direction has one reading.
    if (degrees <= -180.0)
        degrees += 360.0;
    if (degrees > 180.0)
        degrees -= 360.0;
    r.angle = utFormatDouble(degrees, 0, 1, 1);
    return r;
}

// Despite its name this stores the cursor position; the polyline's last point comes from
// GetLastPoint. The tool argument is not used.
void uiPolylineForm::SetLastPoint(const gePoint2& point, vcDrawPolylineTool*)
{
    cursor = point;
    RefreshControls();
}
