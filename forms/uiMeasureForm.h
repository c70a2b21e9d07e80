// The measure form: chooses what the measure tool measures (two points, or the span and contour
// under a click) and reads out what the tool reports, in the job's units. The form is one of the
// tool's monitors; its read-outs are kept here as texts with their enabled and shown states, and
// its window only copies them into the controls.
#pragma once
#include <map>
#include <string>

#include "drawing/vcMeasureToolMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/controls/utCommandIds.h"

class vcMeasureTool;

class uiMeasureForm : public uiDrawingPanelPresenter, public vcMeasureToolMonitor {
public:
    static constexpr int CmdMeasure = cmd::Measure;
    static constexpr int TemplateId = 348;
    static constexpr unsigned IdsCaption = 427;
    static constexpr int Icon = 348;

    // Strings: the angle unit, the three span kinds, the area units, the open contour's "area".
    static constexpr unsigned IdsAngleUnit = 428;
    static constexpr unsigned IdsStraightSpan = 429;
    static constexpr unsigned IdsArcSpan = 430;
    static constexpr unsigned IdsBezierSpan = 431;
    static constexpr unsigned IdsAreaMetric = 432;
    static constexpr unsigned IdsAreaInches = 433;
    static constexpr unsigned IdsOpenContour = 434;

    // Controls.
    static constexpr int ModeTwoPoints = 1001, ModeObject = 1002;
    static constexpr int FirstX = 1297, FirstY = 1298, SecondX = 1302, SecondY = 1303;
    static constexpr int Distance = 1304, Angle = 1305, OffsetX = 1306, OffsetY = 1307;
    static constexpr int PictureLine = 373, PictureBezier = 374, PictureArc = 375, PictureCommon = 376;
    static constexpr int SpanName = 1309, SpanLength = 1333;
    static constexpr int StartX = 1312, StartY = 1313, EndX = 1318, EndY = 1319;
    static constexpr int CentreX = 1324, CentreY = 1325, Radius = 1320;
    static constexpr int ContourArea = 1328, ContourLength = 1330, ContourSpans = 1332;
    static constexpr int HiddenA = 1003, HiddenB = 2075;

    // A read-out or caption as the window shows it.
    struct Field {
        std::wstring text;
        bool enabled = true;
        bool shown = true;
    };

    // Joins the tool's monitors, clears the selection and makes the measure tool active.
    explicit uiMeasureForm(BramlexCadDoc& job);
    // Hands the view back to the select tool.
    ~uiMeasureForm() override;

    // The form's opening state: pictures blank, read-outs empty, object rows off, two-point mode.
    void Start();
    void OnTwoPointMode();
    void OnObjectMode();
    // 0 two points, 1 object: set on the measure tool when it is the view's active tool.
    void SetToolMode(int mode);
    int GetMode() const { return m_mode; }

    void MeasurementChanged(vcMeasureTool* tool) override;
    // The right button was released with the tool: the form closes itself.
    bool CloseRequested(vcMeasureTool* tool) override;

    const Field& GetField(int id) const;
    bool IsPictureShown(int id) const;
    // Every control the form drives, for the window to walk.
    static const std::initializer_list<int>& ReadoutIds();
    static const std::initializer_list<int>& CaptionIds();

    // The angle of d counter-clockwise from +X in degrees, folded into (-180, 180].
    static double DirectionDegrees(double dx, double dy);

private:
    enum Row { RowSpan, RowStart, RowEnd, RowCentre, RowRadius, RowContour };

    void SetText(int id, const std::wstring& text);
    void ClearReadouts();
    void BlankPictures();
    void EnableTwoPointRows(bool enable);
    // Every object control enabled and emptied, then each row enabled and shown or disabled and
    // hidden by its flag.
    void ShowObjectRows(bool span, bool centre, bool radius, bool contour);
    void HideObjectRows();
    void SetRow(Row row, bool on);
    void ReadObject(const vcMeasureTool& tool);
    void ReadPoints(const vcMeasureTool& tool);

    std::wstring Coordinate(double value) const;
    std::wstring WithUnit(double value, int metricDecimals, int inchDecimals, const std::wstring& unit) const;

    std::map<int, Field> m_fields;
    std::map<int, bool> m_pictures;
    int m_mode = 0;
    bool m_metric = true;
    std::wstring m_unit;
    std::wstring m_angleUnit;
    std::wstring m_spanNames[3];
    std::wstring m_areaUnit;
    std::wstring m_openContour;
};
