// The values and the behaviour of the text form: a typed text turned into a text block, placed at
// an anchor with a height (the plain variant) or fitted into a box (the auto-layout variant). The
// blocks it makes carry its settings, so selecting one reads them back and Apply then replaces that
// block in one undo step. The text entry tool works through the form shown: a click gives it the
// anchor, and it draws the form's layout box.
#pragma once
#include <string>
#include <vector>

#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/utUuid.h"
#include "text/windows/txtAutoLayoutSettings.h"
#include "util/controls/utCommandIds.h"

class txtBlock;
class vcCadObject;

// What the text form asks of its window besides the common exchange: the text field and the two
// font lists.
class uiTextFormView : public uiFormView {
public:
    // The text field shows the form's text.
    virtual void ShowText() {}
    // The lists show their faces again (the single-line list after it was filled).
    virtual void ShowFontLists() {}
};

class uiTextAutoLayoutForm : public uiDrawingPanelPresenter, public vcSelectionMonitor, public vcTextAutoLayoutFormOps {
public:
    static constexpr int CmdAutoLayoutText = cmd::TextInABox;
    static constexpr int CmdText = cmd::Text;
    static constexpr int TemplateAutoLayout = 279;
    static constexpr int TemplatePlain = 344;
    static constexpr unsigned IdsCaptionAutoLayout = 363;
    static constexpr unsigned IdsCaptionPlain = 366;
    static constexpr unsigned IdsEmptyText = 364;
    static constexpr int IdsEditText = 365;
    static constexpr int IdsCreateText = 366;
    static constexpr unsigned IdsFontMissing = 854;
    // Why Apply made no text, and the question before text far larger than the material.
    static constexpr unsigned IdsNoFont = 951;
    static constexpr unsigned IdsFontNotLoaded = 952;
    static constexpr unsigned IdsNoGlyphs = 953;
    static constexpr unsigned IdsNoBox = 954;
    static constexpr unsigned IdsNoHeight = 955;
    static constexpr unsigned IdsHugeText = 956;
    static constexpr unsigned IdsHeightNotPositive = 959;
    // Text higher than this many times the material's larger side is asked about first.
    static constexpr double HugeTextFactor = 10.0;
    static constexpr int PreviewHeight = 25;
    static constexpr const wchar_t* FailedText = L"Failed to create text";
    static constexpr const wchar_t* NoLayerText = L"ERROR: No active layer!";
    static constexpr const wchar_t* TrueTypeFallback = L"Times New Roman";
    static constexpr const wchar_t* SingleLineFallback = L"Century";

    // What the controls show. The justification radios stand left, centre, right; the lists'
    // items are indices into the face lists (-1: nothing selected).
    struct Controls {
        std::wstring text;
        bool useTrueType = true;
        int trueTypeItem = -1;
        int singleLineItem = -1;
        bool bold = false;
        bool italic = false;
        int justifyRadio = 0;
        double height = 0.0;
        double width = 0.0;
        double anchorX = 0.0;
        double anchorY = 0.0;
        int spacingRadio = 1;
        int verticalItem = 0;
        int horizontalItem = 0;
    };

    // The choices every text form of the run shares.
    struct RunValues {
        UUID lastText{};
        int trueTypeIndex = -1;
        int singleLineIndex = -1;
        bool warnMissingFont = true;
    };
    static RunValues& Run();

    // The form of one variant: defaults, the "CreateText" section and, with a job open, the select
    // tool with handles and the selection followed.
    uiTextAutoLayoutForm(BramlexCadDoc& job, bool autoLayout);
    ~uiTextAutoLayoutForm() override;

    // The variant a text command opens on the job: 33055 the auto-layout form, 32831 the plain
    // one, unless exactly one text block of the other variant is selected.
    static bool OpensAutoLayout(BramlexCadDoc& job, int commandId);

    // The faces of the TrueType list, as the window's font list holds them (before Start).
    void SetTrueTypeFaces(std::vector<std::wstring> faces) { trueTypeFaces = std::move(faces); }
    // The face chosen when neither a stored face nor "Times New Roman" is in the list (the
    // desktop's serif face); without it the list's first face.
    void SetDefaultTrueTypeFace(std::wstring face) { m_defaultFace = std::move(face); }
    void SetView(uiTextFormView* view);
    // Once the window's controls exist: the text tool, the single-line list, the text box, the
    // selected block read, the fonts selected. Ctrl held silences the missing-font message for the
    // rest of the run.
    void Start();

    // Apply (control 1): creates a block or replaces the one made or read last. True when the
    // drawing changed.
    bool Apply();
    // The TrueType (true) or single-line (false) radio.
    void SetUseTrueType(bool on);
    // The single-line list's selection changed.
    void SingleLineChosen(int item);
    // The height field lost the focus.
    void HeightFieldLeft(double value);
    // The large text dialog closed with OK.
    void SetTextFromEditor(const std::wstring& text);

    bool IsApplyEnabled() const;
    // Why Apply is greyed for the typed height (not above 0); empty otherwise.
    std::wstring GetProblem() const;
    bool AllowsVerticalFaces() const { return !m_autoLayout; }

    // Reads a block's settings and text: its stored settings, or its older "altd" parameters
    // (adding the missing ones that are kept). The block's transform is applied. False when the
    // object is no text block or its settings cannot be read.
    bool ReadTextBlockSettings(vcCadObject* object, txtAutoLayoutSettings& into, std::wstring& text);
    // Whether the job's selection is one text block, and whether that block is laid out into a box.
    static bool IsSelectedTextAutoLayout(BramlexCadDoc* job, bool* automatic);
    void ShowSettings(const std::wstring& text);
    void SelectTrueTypeFont();
    void SelectSingleLineFont();
    // Controls to settings and back (the dialog data exchange).
    void TakeControls();
    void ShowControls();
    void LoadSettingsFromRegistry();
    void SaveSettingsToRegistry() const;

    // Justification stored 0 left, 1 right, 2 centre; radios ordered left, centre, right.
    static int RadioFromJustification(int justification);
    static int JustificationFromRadio(int radio);

    // vcTextAutoLayoutFormOps
    void SetAnchorPoint(double x, double y) override;
    bool IsAutoLayout() override { return m_autoLayout; }
    geBox2 GetTextBox() override { return settings.textBox; }
    bool IsAutoLayoutTextSelected(bool& automatic) override { return IsSelectedTextAutoLayout(GetDoc(), &automatic); }
    void Close() override;

    // vcSelectionMonitor
    void SelectionChanged() override;
    void SelectionTransformed() override;
    void SelectionCleared() override;

    txtAutoLayoutSettings settings;
    Controls controls;
    std::vector<std::wstring> trueTypeFaces;
    std::vector<std::wstring> singleLineFaces;

private:
    void ShowText() const;
    void RedrawTextBox() const;
    bool ReadOlderParameters(txtBlock& block, txtAutoLayoutSettings& into, std::wstring& text) const;

    // The TrueType face to fall back on: "Times New Roman", the default face, the first face.
    int FallbackTrueTypeIndex() const;
    // Asks before text far larger than the material is made; false when the user declined.
    bool ConfirmHeight() const;

    std::wstring m_defaultFace;
    bool m_autoLayout;
    bool m_applying = false;
    bool m_closing = false;
    uiTextFormView* m_textView = nullptr;
};

// The first item that begins with the name, case ignored (the lists' prefix search); -1 for none.
int uiFindFacePrefix(const std::vector<std::wstring>& faces, const std::wstring& name);
