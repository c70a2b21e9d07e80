// The values and the behaviour of the polyline form: the points of the polyline that the polyline
// tool is drawing typed as absolute coordinates, as an angle and a length from the last point, or
// as offsets from it; read-outs of where the cursor is relative to the last point; finishing the
// polyline and taking back its last point. The polyline, its undo step and its end are the tool's.
#pragma once
#include <string>

#include "drawing/vcDrawingForm.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/controls/utCommandIds.h"

class vcCadPolyline;

class uiPolylineForm : public uiDrawingPanelPresenter, public vcPolylineFormOps {
public:
    static constexpr int CmdPolyline = cmd::Polyline;
    static constexpr int TemplateId = 457;
    static constexpr unsigned IdsCaption = 507;
    static constexpr int Icon = 457;

    enum Mode { ModeNone = 0, ModeAbsolute = 1, ModeAngle = 2, ModeRelative = 3 };

    explicit uiPolylineForm(BramlexCadDoc& job);
    ~uiPolylineForm() override;

    // Once the window's controls exist: the polyline tool becomes active and the selection is
    // cleared.
    void Start();

    // Values of the three pairs; only the pair of the entry mode counts.
    int mode = ModeNone;
    gePoint2 absolute{0.0, 0.0};
    double angle = 0.0;
    double length = 0.0;
    gePoint2 relative{0.0, 0.0};
    gePoint2 cursor;  // unset until the tool reports one

    // The tool while it is the document's active tool, and its polyline in progress.
    vcDrawPolylineTool* GetTool() const;
    vcCadPolyline* GetPolyline() const;
    // The polyline's end point; unset while it is empty.
    gePoint2 GetLastPoint() const;

    // Focus entered one of the pairs: the tool's rubber band goes and the pair becomes the mode;
    // with load the pair's fields show the form's values (not when the user is typing into them).
    void EnterMode(int newMode, bool load = true);
    // The point the mode's pair makes; unset when the pair is refused.
    gePoint2 GetTypedPoint() const;
    // Add (1134), finish (1135) and remove the last point (1136).
    bool AddTypedPoint();
    void Finish();
    void RemoveLast();
    // Close: the form goes (the polyline drawn so far stays, finished by the destructor).
    void Close() override { OnClose(); }

    // What the window enables and shows.
    bool IsToolActive() const { return GetTool() != nullptr; }
    bool CanUseRelativePairs() const { return !GetLastPoint().IsUnset(); }
    bool CanAdd() const { return !GetTypedPoint().IsUnset(); }
    bool CanFinish() const;
    bool CanRemoveLast() const;
    // The cursor's X and Y and, relative to the last point, angle, length, dX and dY; empty texts
    // where nothing is to be shown.
    struct Readouts {
        std::wstring x, y, angle, length, dx, dy;
    };
    Readouts GetReadouts() const;

    // vcPolylineFormOps
    void SetLastPoint(const gePoint2& point, vcDrawPolylineTool* tool) override;
};
