// The profile form without its window: the depths, cut side and direction, allowance, start
// point and tab options, ramping, tool, pass depths and name of a profile toolpath, remembered
// between uses in the settings section "uiProfileMachineForm" and the default tool file, and the
// Calculate that hands them to the profile builder. The window exchanges uiProfileFormFields with
// its controls and shows what UpdateControls answers.
#pragma once
#include <memory>
#include <string>

#include "document/bcdDocumentRef.h"
#include "operations/ProfileBuilder.h"
#include "operations/uiToolpathDialogData.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/controls/utCommandIds.h"

class mcTool;
class mcToolpath;
class wxWindow;

// The values of the form's controls, as typed (the form takes depths as absolute values).
struct uiProfileFormFields {
    double startDepth = 0.0;
    double cutDepth = 0.0;
    double allowance = 0.0;
    int profileType = 0;  // the side radios, -1 when none is set
    int cutDirection = 0;
    bool keepStartPoints = false;
    bool useTabs = false;
    double tabLength = 0.0;
    double tabThickness = 0.0;
    bool ramping = false;
    double rampDistance = 0.0;
    double inlayStepDepth = 0.0;  // profile mode 2 only
    double inlayStepWidth = 0.0;
    bool projectToolpath = false;
    std::wstring name;
};

// What the controls show besides their values.
struct uiProfileFormState {
    int picture = 0;  // the one of the pictures 293 to 298 that applies
    bool allowanceEnabled = true;
    std::wstring toolName;
    bool toolNameEnabled = false;
    bool editToolEnabled = false;
    bool calculateEnabled = false;
    bool rampFieldsEnabled = false;
    bool tabFieldsEnabled = false;
    bool sideRadiosShown = true;
    bool inlayFieldsShown = false;
};

class uiProfileMachineForm {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr const wchar_t* Section = L"uiProfileMachineForm";
    static constexpr const wchar_t* TabSection = L"uiTabForm";
    static constexpr int TemplateId = 598;
    static constexpr int CommandId = cmd::ProfileToolpath;
    static constexpr int TabTemplateId = 599;
    static constexpr unsigned TabCaptionId = 347;
    static constexpr int TabIconId = 599;
    static constexpr unsigned IdsNoTool = 258;
    static constexpr unsigned IdsInlayStepTooDeep = BuilderMessage::InlayStepTooDeep;
    static constexpr unsigned IdsInlayStepWidth = BuilderMessage::InlayStepWidth;
    static constexpr unsigned IdsInlayStepDepth = BuilderMessage::InlayStepDepth;
    static constexpr unsigned IdsNothingSelected = 102;
    static constexpr int FirstPicture = 293;

    enum CalcResult {
        CalcRefused,   // validation stopped it; nothing was built
        CalcNotBuilt,  // the builder built nothing (it has told the user)
        CalcKeptOpen,  // built; the form stays and replaces that toolpath next time
        CalcReplaced,  // built; the simulation takes the form's place
    };

    // Takes the snapshot over (may be null). The profile command builds mode 0 without one. The
    // form works on doc's selection and toolpaths.
    uiProfileMachineForm(BramlexCadDoc& doc, std::unique_ptr<uiToolpathDialogData> snapshot, int profileMode);
    // Both display switches off.
    ~uiProfileMachineForm();
    uiProfileMachineForm(const uiProfileMachineForm&) = delete;
    uiProfileMachineForm& operator=(const uiProfileMachineForm&) = delete;

    static unsigned GetCaptionId(int profileMode);
    static int GetIconId(int profileMode);
    unsigned GetCaptionId() const { return GetCaptionId(m_s.record.m_profileMode); }
    int GetIconId() const { return GetIconId(m_s.record.m_profileMode); }
    // The next proposed name (the counter runs for the whole program); empty once it reached 99.
    static void ResetNameCounter();

    // The opening: defaults or the snapshot for a new toolpath, the mode's forced side. Then the
    // window shows GetFields and reads them back.
    void Open();
    bool LoadToolpath(mcToolpath* toolpath);
    void LoadDefaults();
    void SaveDefaults() const;
    // The form's values with its tool (which leaves the form) for the form that takes its place.
    std::unique_ptr<uiToolpathDialogData> SaveDialogData();
    void RestoreDialogData(uiToolpathDialogData& snapshot);

    uiProfileFormFields GetFields() const;
    // Saving direction: depths as absolute values, the sequencing options 0, 2 and 6.
    void SetFields(const uiProfileFormFields& fields);
    // The safe Z and home read-outs.
    std::wstring SafeZText() const;
    std::wstring HomeText() const;

    // Sets the tab display switch from the tab option.
    uiProfileFormState UpdateControls();

    void SetProfileType(int type);
    void SetCutDirection(int direction);
    void ToggleKeepStartPoints();
    void ToggleUseTabs();
    // The typed cut depth: the passes are recalculated from it and the tool's stepdown.
    void OnCutDepthChanged(double typed);
    // The tool database dialog in browse mode (select) or on the form's tool (edit); true when the
    // tool changed.
    bool SelectTool(wxWindow* parent);
    bool EditTool(wxWindow* parent);
    // The tool as the tool database now holds it, after the database was changed; true when it
    // changed.
    bool RereadTool();
    // Reads fields first (the window has done so). Null when the tab form cannot open (no
    // document, or nothing selected: 102 shown); otherwise the snapshot with the tab settings.
    std::unique_ptr<uiToolpathDialogData> EditTabs();
    CalcResult OnCalculate();
    // Close: the start-point switch off.
    void OnClose();

    // The group path of the tool (the tool name's tooltip).
    std::wstring GetToolGroupPath() const;
    const mcTool* GetTool(double& cutDepth) const;
    const mcTool* GetTool() const { return m_tool.get(); }
    void SetTool(std::unique_ptr<mcTool> tool) { m_tool = std::move(tool); }

    // The form's document while it is the open job; none once it has gone.
    BramlexCadDoc* GetDocument() const { return m_doc.Get(); }
    ProfileSettings& Settings() { return m_s; }
    const ProfileSettings& Settings() const { return m_s; }
    mcToolpathPosData& Position() { return m_position; }
    int GetProfileMode() const { return m_s.record.m_profileMode; }
    bool IsNewToolpath() const;
    // The tool kinds offered: end mills, and in mode 0 also the shaped tools.
    std::vector<int> AllowedToolKinds() const;

private:
    bool ChangeTool(std::unique_ptr<mcTool> tool);
    void RecalculatePasses();
    void ApplyModeRules();
    double ToolStepdown() const;

    bcdDocumentRef m_doc;
    ProfileSettings m_s;
    mcToolpathPosData m_position;
    std::unique_ptr<mcTool> m_tool;
    std::unique_ptr<uiToolpathDialogData> m_snapshot;
    bool m_handedOver = false;  // the tab form took over: the tab display stays for it
};
