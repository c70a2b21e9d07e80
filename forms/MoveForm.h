// The move form: moves the selection so that an anchor point of its box lands on a typed position
// (absolute), or by typed offsets (relative). The anchor and the mode hold for the whole run.
#pragma once
#include "forms/uiTransformForm.h"
#include "util/controls/utCommandIds.h"

class MoveForm : public uiTransformForm {
public:
    static constexpr int CmdMove = cmd::Move;
    static constexpr int TemplateId = 230;
    static constexpr unsigned IdsCaption = 164;
    static constexpr int Icon = 230;
    static constexpr int KindMove = 320;
    // Offsets below this (in either unit) move nothing.
    static constexpr double MinimumMove = 0.0001;

    // With a job open: the select tool with handles, and the selection followed.
    explicit MoveForm(BramlexCadDoc& job);
    // The select tool becomes active without handles (with a job open), unless another transform
    // form has taken this one's place.
    ~MoveForm() override;

    // Once the window's controls exist: enables and fills the fields.
    void Start();

    // The run-wide choices.
    static int GetRunAnchor();
    static bool GetRunAbsolute();
    void SetAnchor(int anchor);
    void SetAbsolute(bool absolute);

    // Values (what the controls show). x, y: the anchor's target or the offsets.
    int anchor = AnchorCentre;
    bool absolute = true;
    double x = 0.0;
    double y = 0.0;
    // The fields are empty and, with Apply, disabled (nothing selected).
    bool fieldsEmpty = true;
    bool applyEnabled = false;

    // The anchor point of the selection (absolute) or 0, 0 (relative) into the fields.
    void RefreshFields();
    // Apply (control 1). True when the selection moved.
    bool Apply();

    // Enables of the controls: the fields and labels while something is selected (or no job is
    // open); the anchors only in absolute mode as well.
    bool AreFieldsEnabled() const;
    bool AreAnchorsEnabled() const;

    // vcSelectionMonitor
    void SelectionChanged() override;
    void SelectionTransformed() override;

private:
    void SaveControls();
};
