/*
 * Turns what the measure tool reports into texts and enabled and shown flags, kept in maps by
 * control id for the window to copy. The constructor loads the units and names, creates the map
 * entries and activates the tool. The mode methods choose which rows are live and pass the mode to
 * the tool. After that each MeasurementChanged picks a reader by the tool's state, which rewrites
 * the maps before the controls are refreshed.
 */
#include "forms/uiMeasureForm.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "drawing/vcMeasureTool.h"
#include "document/uiFormShell.h"
#include "geometry/vdSpan.h"
#include "util/utAppServices.h"
#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

namespace {
using F = uiMeasureForm;

// The rows of the object mode: their captions and their values.
struct RowIds {
    std::vector<int> captions;
    std::vector<int> values;
};
// Indexed by the Row enum, so the entries must stay in the order of its values. SetRow disables
// the captions of a row that is off but leaves them shown; its values are hidden as well.
const RowIds kRows[] = {
    {{1308, 1012}, {F::SpanName, F::SpanLength}},
    {{1314, 1310, 1311}, {F::StartX, F::StartY}},
    {{1315, 1316, 1317}, {F::EndX, F::EndY}},
    {{1321, 1322, 1323}, {F::CentreX, F::CentreY}},
    {{1011}, {F::Radius}},
    {{1326, 1327, 1329, 1331}, {F::ContourArea, F::ContourLength, F::ContourSpans}},
};
const std::initializer_list<int> kTwoPointCaptions = {1294, 1295, 1296, 1299, 1300, 1301, 1128, 1153, 1129, 1130};
// These are emptied on each switch of mode, in either direction.
const std::initializer_list<int> kTwoPointValues = {F::FirstX,   F::FirstY, F::SecondX, F::SecondY,
                                                    F::Distance, F::Angle,  F::OffsetX, F::OffsetY};
// Every value control of both modes. ClearReadouts walks this list, so a value missing here would
// keep its old text; a new one also belongs in kRows or in kTwoPointValues.
const std::initializer_list<int> kReadouts = {
    F::FirstX,     F::FirstY,   F::SecondX,   F::SecondY,   F::Distance, F::Angle,   F::OffsetX,
    F::OffsetY,    F::SpanName, F::SpanLength, F::StartX,  F::StartY,   F::EndX,    F::EndY,
    F::CentreX,    F::CentreY,  F::Radius,    F::ContourArea, F::ContourLength, F::ContourSpans};
// Captions of both modes, followed by the two controls that Start hides.
const std::initializer_list<int> kCaptions = {1294, 1295, 1296, 1299, 1300, 1301, 1128, 1153, 1129, 1130,
                                              1308, 1012, 1314, 1310, 1311, 1315, 1316, 1317, 1321, 1322,
                                              1323, 1011, 1326, 1327, 1329, 1331, F::HiddenA, F::HiddenB};
const int kPictures[] = {F::PictureLine, F::PictureBezier, F::PictureArc, F::PictureCommon};

std::wstring Loaded(unsigned id)
{
    std::wstring text;
    utLoadString(id, text);
    return text;
}
}  // namespace

uiMeasureForm::uiMeasureForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"MeasureForm", &job)
{
    // Read once, when the form is made, and must come before the area unit is chosen below. The
    // decimals and the length argument used later depend on it too.
    m_metric = GetAppServices().IsJobMetric();
    m_unit = GetAppServices().GetUnitLabel();
    m_angleUnit = Loaded(IdsAngleUnit);
    m_spanNames[0] = Loaded(IdsStraightSpan);
    m_spanNames[1] = Loaded(IdsArcSpan);
    m_spanNames[2] = Loaded(IdsBezierSpan);
    m_areaUnit = Loaded(m_metric ? IdsAreaMetric : IdsAreaInches);
    // Indexing creates the entry with its defaults, empty text, enabled and shown, so GetField
    // finds every control before the first measurement.
    for (int id : kCaptions)
        m_fields[id];
    for (int id : kReadouts)
        m_fields[id];
    for (int id : kPictures)
        m_pictures[id] = false;
    if (BramlexCadDoc* doc = GetDoc()) {
        // The view is redrawn only if there was a selection to clear.
        if (!doc->GetSelectionList().IsEmpty()) {
            doc->DeselectAll();
            doc->RedrawView();
        }
        doc->ActivateTool(L"vcMeasureTool");
    }
}

uiMeasureForm::~uiMeasureForm()
{
    // GetDoc can answer null, and then there is no view to hand back.
    if (BramlexCadDoc* doc = GetDoc())
        doc->ActivateSelectTool(false, false);
}

const std::initializer_list<int>& uiMeasureForm::ReadoutIds()
{
    return kReadouts;
}

const std::initializer_list<int>& uiMeasureForm::CaptionIds()
{
    return kCaptions;
}

const uiMeasureForm::Field& uiMeasureForm::GetField(int id) const
{
    // Shared by all unknown ids. It is static because the method returns a reference, and it reads
    // as empty, enabled and shown.
    static const Field none;
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? none : it->second;
}

bool uiMeasureForm::IsPictureShown(int id) const
{
    const auto it = m_pictures.find(id);
    return it != m_pictures.end() && it->second;
}

double uiMeasureForm::DirectionDegrees(double dx, double dy)
{
    // The factor is 180 / pi. An offset of (0, -2) gives -90. An offset of (-1, -0.0) makes atan2
    // answer -180, which the second fold turns into 180, so the direction along -X has one reading
    // whatever the sign of the zero.
    double angle = std::atan2(dy, dx) * 57.29577951308232;
    if (angle > 180.0)
        angle -= 360.0;
    if (angle <= -180.0)
        angle += 360.0;
    return angle + 0.0;  // no "-0.0"
}

void uiMeasureForm::SetText(int id, const std::wstring& text)
{
    m_fields[id].text = text;
}

std::wstring uiMeasureForm::Coordinate(double value) const
{
    const int decimals = GetDecimals();
    return utFormatDouble(value, 1, decimals, decimals);
}

std::wstring uiMeasureForm::WithUnit(double value, int metricDecimals, int inchDecimals,
                                     const std::wstring& unit) const
{
    // The job's units pick the decimals: a radius passed with 3 and 4 uses 3 in a metric job and 4
    // otherwise. An empty unit adds no trailing space.
    std::wstring text = utFormatDouble(value, 1, m_metric ? metricDecimals : inchDecimals, 1);
    return unit.empty() ? text : text + L" " + unit;
}

void uiMeasureForm::ClearReadouts()
{
    for (int id : kReadouts)
        m_fields[id].text.clear();
}

void uiMeasureForm::BlankPictures()
{
    for (int id : kPictures)
        m_pictures[id] = false;
}

// The values are emptied whichever way the flag goes, so neither mode starts with old two-point
// results.
void uiMeasureForm::EnableTwoPointRows(bool enable)
{
    for (int id : kTwoPointCaptions)
        m_fields[id].enabled = enable;
    for (int id : kTwoPointValues) {
        m_fields[id].enabled = enable;
        m_fields[id].text.clear();
    }
}

void uiMeasureForm::SetRow(Row row, bool on)
{
    for (int id : kRows[row].captions)
        m_fields[id].enabled = on;
    for (int id : kRows[row].values) {
        m_fields[id].enabled = on;
        m_fields[id].shown = on;
    }
}

void uiMeasureForm::ShowObjectRows(bool span, bool centre, bool radius, bool contour)
{
    // Emptying every row first keeps values of the previous pick from lingering. When a line is
    // picked after an arc, the centre and radius texts are cleared here, then those rows are
    // disabled and hidden below.
    for (const RowIds& row : kRows) {
        for (int id : row.captions)
            m_fields[id].enabled = true;
        for (int id : row.values) {
            m_fields[id].enabled = true;
            m_fields[id].text.clear();
        }
    }
    SetRow(RowSpan, span);
    SetRow(RowStart, span);
    SetRow(RowEnd, span);
    SetRow(RowCentre, centre);
    SetRow(RowRadius, radius);
    SetRow(RowContour, contour);
}

// Only the flags change; the texts stay in the map until something clears them.
void uiMeasureForm::HideObjectRows()
{
    // Relies on RowSpan being the first and RowContour the last of consecutive enum values.
    for (int row = RowSpan; row <= RowContour; ++row)
        SetRow(static_cast<Row>(row), false);
}

void uiMeasureForm::Start()
{
    BlankPictures();
    ClearReadouts();
    HideObjectRows();
    // These two have no other code here that shows them again, so they stay hidden for the form's
    // life.
    m_fields[HiddenA].shown = false;
    m_fields[HiddenB].shown = false;
    m_fields[HiddenB].enabled = false;
    m_mode = 0;
    SetToolMode(0);
    ShowValues();
    RefreshControls();
}

void uiMeasureForm::OnTwoPointMode()
{
    BlankPictures();
    HideObjectRows();
    // HideObjectRows leaves the texts alone, so the object values are emptied here;
    // EnableTwoPointRows then empties its own.
    for (const RowIds& row : kRows)
        for (int id : row.values)
            m_fields[id].text.clear();
    EnableTwoPointRows(true);
    m_mode = 0;
    SetToolMode(0);
    RefreshControls();
}

void uiMeasureForm::OnObjectMode()
{
    EnableTwoPointRows(false);
    BlankPictures();
    // Object texts may stay behind in the hidden rows, since ShowObjectRows empties them before
    // any row is shown again.
    HideObjectRows();
    m_mode = 1;
    SetToolMode(1);
    RefreshControls();
}

void uiMeasureForm::SetToolMode(int mode)
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    // The cast gives null when another tool is active, and that tool is left alone.
    if (auto* tool = dynamic_cast<vcMeasureTool*>(doc->GetCurrentTool()))
        tool->SetMode(mode, doc->GetView());
}

void uiMeasureForm::ReadObject(const vcMeasureTool& tool)
{
    const vdSpan* span = tool.GetPickedSpan();
    BlankPictures();
    // With nothing picked the pictures are already blank, so hiding the rows is enough; the caller
    // still refreshes the controls.
    if (!span) {
        HideObjectRows();
        return;
    }
    const bool arc = span->IsArc();
    // The arc test comes first, so at most one of the two flags is set. A span that is neither is
    // shown with the line picture and the straight name.
    const bool bezier = !arc && span->GetKind() == vdKindBezier;
    const vcMeasureTool::ContourInfo& info = tool.GetContourInfo();
    // Must run before the texts are set, because it empties every object value. Centre and radius
    // appear for arcs only, and the contour row only when the tool has valid contour data.
    ShowObjectRows(true, arc, arc, info.valid);
    m_pictures[arc ? PictureArc : bezier ? PictureBezier : PictureLine] = true;
    m_pictures[PictureCommon] = true;
    SetText(SpanName, m_spanNames[arc ? 1 : bezier ? 2 : 0]);
    if (arc) {
        SetText(CentreX, Coordinate(tool.GetArcCentre().x));
        SetText(CentreY, Coordinate(tool.GetArcCentre().y));
        SetText(Radius, WithUnit(tool.GetArcRadius(), 3, 4, m_unit));
    }
    SetText(StartX, Coordinate(span->GetStart().x));
    SetText(StartY, Coordinate(span->GetStart().y));
    SetText(EndX, Coordinate(span->GetEnd().x));
    SetText(EndY, Coordinate(span->GetEnd().y));
    // The argument follows the job's units; 0.00004 is 0.001 / 25.
    SetText(SpanLength, WithUnit(span->GetLength(m_metric ? 0.001 : 0.00004), 3, 4, m_unit));
    if (info.valid) {
        // An open contour shows a loaded text in place of an area, but its length and span count
        // are still given.
        if (info.open) {
            std::wstring open;
            utLoadString(IdsOpenContour, open);
            SetText(ContourArea, open);
        } else {
            // The sign is dropped, so an area of -50 reads as 50.
            SetText(ContourArea, WithUnit(std::abs(info.area), 1, 2, m_areaUnit));
        }
        SetText(ContourLength, WithUnit(info.length, 2, 3, m_unit));
        SetText(ContourSpans, std::to_wstring(info.spanCount));
    }
}

void uiMeasureForm::ReadPoints(const vcMeasureTool& tool)
{
    const gePoint2& first = tool.GetFirstPoint();
    const gePoint2& second = tool.GetSecondPoint();
    if (tool.GetState() == vcMeasureTool::stateFirstPlaced) {
        // With no second point yet there is nothing to measure, so even the first point's fields
        // are blank.
        if (second.IsUnset()) {
            ClearReadouts();
            return;
        }
        // From (10, 20) to (7, 24) the differences are -3 and 4: the distance is 5, the offsets
        // read as 3 and 4 without sign, and the angle is about 126.87 degrees before rounding.
        // Only the angle keeps the direction.
        const double dx = second.x - first.x;
        const double dy = second.y - first.y;
        SetText(SecondX, Coordinate(second.x));
        SetText(SecondY, Coordinate(second.y));
        SetText(Distance, WithUnit(std::hypot(dx, dy), 3, 4, m_unit));
        SetText(OffsetX, Coordinate(std::abs(dx)));
        SetText(OffsetY, Coordinate(std::abs(dy)));
        SetText(Angle, WithUnit(DirectionDegrees(dx, dy), 1, 1, m_angleUnit));
        SetText(FirstX, Coordinate(first.x));
        SetText(FirstY, Coordinate(first.y));
        return;
    }
    // No measurement runs: the second point's fields follow the cursor; a finished measurement
    // keeps its values.
    if (first.IsUnset()) {
        // Clearing comes first so that no distance, angle or first point from earlier stands
        // beside the moving cursor position.
        ClearReadouts();
        SetText(SecondX, Coordinate(tool.GetCursorPoint().x));
        SetText(SecondY, Coordinate(tool.GetCursorPoint().y));
    }
}

void uiMeasureForm::MeasurementChanged(vcMeasureTool* tool)
{
    if (!tool)
        return;
    // The tool's own state chooses the reader, not m_mode. The refresh below runs in either case,
    // also when the reader changed nothing.
    if (tool->GetState() == vcMeasureTool::statePickingSpans)
        ReadObject(*tool);
    else
        ReadPoints(*tool);
    RefreshControls();
}

bool uiMeasureForm::CloseRequested(vcMeasureTool*)
{
    // No member is used after this call, so the answer does not depend on the form's state once it
    // has closed.
    OnClose();
    return true;
}
