// The values and the behaviour of the rectangle and ellipse form: an axis-parallel rectangle (with
// square, rounded or inverted corners) or ellipse from typed size and anchor, created on the active
// layer or put in the place of the single selected shape of the same kind. The drawing tools of the
// two shapes work through the form shown (the drawing layer's current drawing form while it exists):
// they read its corner radius, report dragged boxes to it and, for the ellipse, apply it on a click.
#pragma once
#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/controls/utCommandIds.h"

class vcCadObject;

class RectangleEllipseForm : public uiDrawingPanelPresenter, public vcSelectionMonitor, public vcRectangleEllipseFormOps {
public:
    // Commands, layouts, captions and pictures of the two shapes.
    static constexpr int CmdRectangle = cmd::Rectangle;
    static constexpr int CmdEllipse = cmd::Ellipse;
    static constexpr int RectangleTemplate = 234;
    static constexpr int EllipseTemplate = 425;
    static constexpr unsigned IdsRectangleCaption = 213;
    static constexpr unsigned IdsEllipseCaption = 214;
    static constexpr int RectangleIcon = 234;
    static constexpr int EllipseIcon = cmd::Ellipse;
    // Undo descriptions.
    static constexpr int IdsNewRectangle = 329;
    static constexpr int IdsNewEllipse = 343;
    static constexpr int IdsReplaceShape = 342;
    // Corner pictures (square, rounded, inverted).
    static constexpr int PictureSquare = 436;
    static constexpr int PictureRounded = 437;
    static constexpr int PictureInverted = 435;

    enum CornerType { CornerSquare = 0, CornerRounded = 1, CornerInverted = 2 };

    // Sets the defaults, reads the shape's settings section and, with a job open, makes the select
    // tool active with handles and follows the selection. The form becomes the drawing form the
    // tools ask.
    RectangleEllipseForm(BramlexCadDoc& job, bool rectangle);
    ~RectangleEllipseForm() override;

    // Once the window's controls exist: refreshes them, makes the shape's drawing tool active and
    // takes over the selection (loads the one editable shape, or clears a selection it cannot edit).
    void Start();

    bool IsRectangleMode() const { return m_rectangle; }
    // "vcDrawRectangleTool" or "vcDrawEllipseTool".
    const wchar_t* GetToolName() const;

    // Values (what the controls show).
    int anchorIndex = 4;
    gePoint2 anchor{0.0, 0.0};
    double width = 10.0;
    double height = 10.0;
    int cornerType = CornerSquare;
    double cornerRadius = 10.0;  // magnitude

    // The signed radius for the rectangle builder: 0 for square corners and in ellipse mode, the
    // magnitude for rounded, minus it for inverted.
    double GetCornerRadius() override;
    // Width, height and the anchor from the box; corner type and magnitude from a signed radius
    // (0 keeps the magnitude and selects square corners); then shows them.
    void SetFromBox(const geBox2& box, double signedCornerRadius) override;
    // An unset point is ignored.
    void SetAnchorPoint(const gePoint2& point) override;
    // Whether the form can edit the object: a closed rectangle (of four lines, or rounded or
    // inverted) in rectangle mode, an axis-parallel ellipse in ellipse mode. radius gets the
    // rectangle's signed corner radius.
    bool IsEditableShape(vcCadObject* object, double* radius) override;
    // The single selected object when the form can edit it.
    vcCadObject* GetEditableSelection(double* radius);

    // Apply (control 1): replaces the editable selected shape, or adds a new one. True when the
    // drawing changed.
    bool Apply();
    void OnApply() override { Apply(); }
    // The replace path, given the selected shape's box and signed corner radius.
    bool ReplaceSelected(const geBox2& box, double oldRadius);
    // An anchor radio (1090-1094) was clicked.
    void OnAnchorClicked();
    // A corner radio (1450-1452) was clicked.
    void OnCornerClicked();
    // Writes the values into the shape's settings section.
    void SaveSettings() const;

    // State the window shows.
    bool IsApplyEnabled() const { return width > 0.0 && height > 0.0; }
    unsigned GetApplyCaptionId();
    bool IsCornerRadiusEnabled() const { return m_rectangle && cornerType != CornerSquare; }
    // 1 for the picture of the chosen corner type, 0 for the others.
    int GetCornerPictureIndex(int pictureId) const;

    // vcSelectionMonitor
    void SelectionChanged() override;

private:
    bool m_rectangle;
};
