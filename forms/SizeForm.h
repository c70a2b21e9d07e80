// The size form: scales the selection to a typed width and height about an anchor point of its
// box, keeping its proportions when asked (typing one size then writes the other). The anchor and
// the keep-proportions choice hold for the whole run.
#pragma once
#include "forms/uiTransformForm.h"
#include "util/controls/utCommandIds.h"

// What the size form asks of its window beyond the common view: writing the linked size into its
// field without that counting as typing.
class SizeFormView : public uiFormView {
public:
    virtual void ShowLinkedSize(bool /*width*/, double /*value*/) {}
};

class SizeForm : public uiTransformForm {
public:
    static constexpr int CmdSize = cmd::Size;
    static constexpr int TemplateId = 229;
    static constexpr unsigned IdsCaption = 161;
    static constexpr int Icon = 229;
    static constexpr int KindSize = 305;
    // Sizes within this of the selection's (in either unit) change nothing.
    static constexpr double MinimumChange = 0.001;

    // With a job open: the select tool with handles, and the selection followed.
    explicit SizeForm(BramlexCadDoc& job);

    void SetSizeView(SizeFormView* view)
    {
        m_sizeView = view;
        SetView(view);
    }
    // Once the window's controls exist: enables and fills the fields.
    void Start();

    // The run-wide choices.
    static int GetRunAnchor();
    static bool GetRunKeepProportions();
    void SetAnchor(int anchor);
    // The check box was clicked: with keep proportions ticked the other size is linked at once.
    void SetKeepProportions(bool on);

    // Values (what the controls show): the typed width and height.
    int anchor = AnchorCentre;
    bool keepProportions = true;
    double width = 0.0;
    double height = 0.0;
    bool fieldsEmpty = true;
    bool applyEnabled = false;

    // The selection's width and height at the last refresh.
    double GetSelectionWidth() const { return m_width; }
    double GetSelectionHeight() const { return m_height; }
    bool WasWidthEditedLast() const { return m_widthLast; }

    // The selection's size into the fields.
    void RefreshFields();
    // The width or height field was typed into; taken is false when the field refuses its text
    // (typed is then what a lenient reading gives), which greys Apply and writes nothing linked.
    void OnWidthChanged(double typed, bool taken = true);
    void OnHeightChanged(double typed, bool taken = true);
    // Writes the size not edited last from the one that was, in the selection's proportions.
    void LinkProportions();
    // Apply (control 1). True when the selection was scaled.
    bool Apply();

    bool AreFieldsEnabled() const { return HasSelectionOrNoDoc(); }
    // Why Apply is greyed for the typed sizes (a size not above 0); empty otherwise.
    std::wstring GetProblem() const;
    static constexpr unsigned IdsWidthNotPositive = 957;
    static constexpr unsigned IdsHeightNotPositive = 958;

    // vcSelectionMonitor
    void SelectionChanged() override;
    void SelectionTransformed() override;

private:
    void SaveControls();
    // A refused text in the width (or height) field: Apply greyed, and what it linked taken back.
    void UnlinkRefused(bool widthField);

    SizeFormView* m_sizeView = nullptr;
    double m_width = 0.0;
    double m_height = 0.0;
    bool m_widthLast = true;
    bool m_linking = false;
    // Which field the size shown in the other one was linked from since the last refresh.
    enum class Linked { None, FromWidth, FromHeight };
    Linked m_linkedFrom = Linked::None;
};
