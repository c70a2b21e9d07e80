// The values and the behaviour of the circle form: a circle from a typed centre and radius (or
// diameter), created on the active layer or put in the place of the single selected circle. The
// circle tool works through the form shown: it reports dragged circles to it and, on a click, sets
// the centre and applies the form.
#pragma once
#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/controls/utCommandIds.h"

class vcCadObject;

class CCircleForm : public uiDrawingPanelPresenter, public vcSelectionMonitor, public vcCircleFormOps {
public:
    static constexpr int CmdCircle = cmd::Circle;
    static constexpr int TemplateId = 236;
    static constexpr unsigned IdsCaption = 119;
    static constexpr int Icon = 236;
    static constexpr int IdsNewCircle = 344;
    static constexpr int IdsReplaceShape = 342;
    static constexpr int PictureDiameter = 172;
    static constexpr int PictureRadius = 173;

    // Defaults, the "uiCircleForm" section and, with a job open, the select tool with handles and
    // the selection followed. The form becomes the drawing form the circle tool asks.
    explicit CCircleForm(BramlexCadDoc& job);
    ~CCircleForm() override;

    // Once the window's controls exist: makes the circle tool active and loads the one editable
    // circle selected, or clears a selection it cannot edit.
    void Start();

    // Values (what the controls show). The size field shows the radius, or twice it.
    bool useDiameter = false;
    gePoint2 centre{0.0, 0.0};
    double radius = 0.0;
    // A field left empty (the window says so when it reads the controls).
    bool fieldEmpty = false;

    // The choice of entering diameters, shared by every circle form of the run.
    static bool GetRunUseDiameter();
    void SetUseDiameter(bool on);

    // vcCircleFormOps
    void SetFromBox(const geBox2& box) override;
    void SetCentrePoint(const gePoint2& point) override;
    void ApplyValues(bool select) override;
    bool IsEditableCircle(vcCadObject* object) override;

    // Apply (control 1). True when the drawing changed.
    bool Apply(bool select = false);
    // The single selected object when it is an editable circle.
    vcCadObject* GetEditableSelection();
    // The square whose diagonal is the selected circle's diameter, about its centre.
    static geBox2 TurnedBox(const geBox2& bounds);
    void SaveSettings() const;

    bool IsApplyEnabled() const { return radius > 0.0; }
    unsigned GetApplyCaptionId();
    // 1 for the picture of the chosen way of entering the size, 0 for the other.
    int GetPictureIndex(int pictureId) const;

    // vcSelectionMonitor
    void SelectionChanged() override;

private:
    bool ReplaceSelected(vcCadObject* old);
};
