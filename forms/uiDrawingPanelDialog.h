// The window base of the drawing forms: a task-panel form whose frame is the styled group box 1986,
// with the control helpers the forms share (numbers in the job's decimals, radio groups, check
// boxes, enabling, picture states). The behaviour lives in the forms' presenters.
#pragma once
#include <initializer_list>
#include <map>
#include <string>

#include "util/controls/utTaskPanelDlg.h"
#include "util/utEditDouble.h"

class utXPGroupBox;
class wxTextCtrl;

// The names the reasons give the forms' number fields (string ids).
struct uiFieldName {
    enum : unsigned {
        Radius = 1210,
        Diameter = 1211,
        CentreX = 1212,
        CentreY = 1213,
        Width = 1214,
        Height = 1215,
        AnchorX = 1216,
        AnchorY = 1217,
        CornerRadius = 1218,
        StartX = 1219,
        StartY = 1220,
        EndX = 1221,
        EndY = 1222,
        ArcHeight = 1223,
        ThirdPointX = 1224,
        ThirdPointY = 1225,
        X = 1226,
        Y = 1227,
        Angle = 1228,
        Length = 1229,
        TextHeight = 1230,
        Thickness = 1231,
        DatumOffsetX = 1232,
        DatumOffsetY = 1233,
        Tolerance = 1234,
        StartDepth = 1235,
        CutDepth = 1236,
        Allowance = 1237,
        RampDistance = 1238,
        RasterAngle = 1239,
        Distance = 1240,
        HomeX = 1241,
        HomeY = 1242,
        HomeZ = 1243,
        SafeZGap = 1244,
        RetractGap = 1245,
        Stepover = 1246,
        Spacing = 1247,
        NoseConeDepth = 1248
    };
    // The name in the loaded language.
    static std::wstring Get(unsigned id);
};

// What a form's number field takes (utNumberRange): a size above 0 (or from 0), a place, a
// signed length, a depth to cut to (signed, not 0), an angle in degrees, or any number.
enum class uiNumberKind { Size, SizeOrZero, Position, SignedSize, Depth, Angle, Any };
// Gives the form's field with the id its range in the job's units (metric) and its name.
void uiSetNumberField(wxWindow* form, int id, uiNumberKind kind, unsigned nameId, bool metric);

class uiDrawingPanelDialog : public utTaskPanelDlg {
public:
    static constexpr int GroupBoxId = 1986;

    uiDrawingPanelDialog();
    // A form that said why its Apply is greyed takes that back from the status bar.
    ~uiDrawingPanelDialog() override;
    // The base's initialisation, then the group box: style 2, a light grey caption over a white
    // client and a bold title. A change in any number field refreshes the form (UpdateControls).
    // False when the base fails.
    bool OnInitDialog() override;
    utXPGroupBox* GetGroupBox() const;

    // Picture states: 1 shows the picture as it is, 0 dimmed.
    void SetImageIndex(int pictureId, int index);

    // Why the first number field that counts refuses its text (see utCheckNumberFields); empty
    // when every one takes its number. The fields are marked as they stand.
    std::wstring GetNumberProblem(std::initializer_list<int> ids = {});

protected:
    wxTextCtrl* GetEdit(int id) const;
    // What a number field takes, in the job's units; the reasons call the field by the name.
    void SetNumberRange(int id, const utNumberRange& range);
    void SetNumberField(int id, uiNumberKind kind, unsigned nameId);
    // The number a field holds (what its range reads, also when the field refuses it).
    double GetDouble(int id) const;
    void SetDouble(int id, double value, bool metric);
    // Radio groups number their controls from first; -1 when none is set.
    int GetRadio(int first, int count) const;
    void SetRadio(int first, int count, int value);
    bool GetCheck(int id) const;
    void SetCheck(int id, bool on);
    void EnableControl(int id, bool enable);
    void SetControlText(int id, const wxString& text);

private:
    std::map<int, wxBitmap> m_pictures;  // the pictures as loaded, for SetImageIndex
};

// Enables the form's button while the form allows it and every number field that counts takes
// its text; says in the status bar why it is greyed: the refused number first, else the form's
// own problem. True when the button is enabled.
bool uiShowApplyState(wxWindow* form, int buttonId, bool allowed, const std::wstring& formProblem = {},
                      std::initializer_list<int> ids = {});
