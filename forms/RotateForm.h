// The rotate form: turns the selection by a typed angle about an anchor point of its box. The
// point is taken at the first Apply and kept for the next ones, so repeated Applies turn about
// one centre although the box moves, until an anchor is clicked or the selection changes. The
// anchor holds for the whole run.
#pragma once
#include "forms/uiTransformForm.h"
#include "util/controls/utCommandIds.h"

class RotateForm : public uiTransformForm {
public:
    static constexpr int CmdRotate = cmd::Rotate;
    static constexpr int TemplateId = 232;
    static constexpr unsigned IdsCaption = 184;
    static constexpr int Icon = 232;
    static constexpr int KindRotate = 304;
    static constexpr unsigned IdsCannotRotate = 425;
    // Angles below this (degrees) turn nothing.
    static constexpr double MinimumAngle = 0.0001;

    // With a job open: the select tool with handles, and the selection followed.
    explicit RotateForm(BramlexCadDoc& job);

    // Once the window's controls exist: enables, and angle 0 in the field.
    void Start();

    static int GetRunAnchor();
    // An anchor was clicked: the rotation centre is forgotten.
    void SetAnchor(int anchor);

    // Values (what the controls show).
    int anchor = AnchorCentre;
    double angle = 0.0;

    // The centre of the Applies so far; unset before the first and after it was forgotten.
    const gePoint2& GetCentre() const { return m_centre; }

    // Apply (control 1): drops from the selection what cannot turn (with a message), then turns
    // the rest. True when the selection turned.
    bool Apply();

    bool AreControlsEnabled() const { return HasSelectionOrNoDoc(); }

    // vcSelectionMonitor
    void SelectionChanged() override;
    void SelectionTransformed() override;

private:
    void SaveControls();

    gePoint2 m_centre;
};
