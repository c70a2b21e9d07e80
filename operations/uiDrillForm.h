// The drilling form without its window: the depths, the peck settings, the tool and the toolpath
// name, what the controls show and which of them are enabled, choosing and editing the tool,
// Calculate, the values remembered from run to run (settings section "uiDrillForm" and the
// default tool file "Drilling.default") and reading the values back from a drilling toolpath.
// The window (uiDrillFormWindow) only moves values between its controls and this form.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "document/bcdDocumentRef.h"
#include "drawing/vcGeometryFilter.h"
#include "toolpath/mcDrillParameterData.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathPosData.h"

class mcTool;
class mcToolpath;
class wxWindow;

class uiDrillForm {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr int TemplateId = 630;
    static constexpr unsigned CaptionId = 355;
    static constexpr int IconId = 630;
    static constexpr const wchar_t* Section = L"uiDrillForm";
    static constexpr unsigned IdsNameFormat = 356;
    static constexpr unsigned IdsNoTool = 258;
    static constexpr unsigned IdsToolNotAllowed = 260;

    // Controls of the layout.
    static constexpr int IdStartDepth = 1182, IdCutDepth = 1183, IdRetractGap = 1186;
    static constexpr int IdStartUnit = 1085, IdCutUnit = 1184, IdRetractUnit = 1086;
    static constexpr int IdToolName = 1188, IdChooseTool = 1177, IdEditTool = 1178;
    static constexpr int IdPeck = 1000;
    static constexpr int IdPeckLabel1 = 1242, IdPeckLabel2 = 1243, IdPeckLabel3 = 1244, IdPeckStep = 1245;
    static constexpr int IdSafeZ = 1058, IdHome = 1054, IdName = 1047;
    static constexpr int IdCalculate = 1, IdClose = 2;

    // Proposes a name, sets the ordering options of drilling and copies the checked job position
    // data. The form works on doc's selection and toolpaths.
    explicit uiDrillForm(BramlexCadDoc& doc);
    ~uiDrillForm();

    // What opening the form does before the controls are filled: a new form loads the values
    // remembered from the last Calculate.
    void Init();

    // The controls' values into the record: depths as their size, the retract gap as typed.
    void ReadControls(double startDepth, double cutDepth, bool peck, double retractGap, const std::wstring& name);

    // Texts of the read-outs.
    std::wstring UnitLabel() const;
    std::wstring SafeZText() const;
    std::wstring HomeText() const;
    // The tool's stepdown and the unit label; a single blank without a tool.
    std::wstring PeckStepText() const;
    std::wstring ToolNameText() const;
    // The tool's group path, the tooltip of the tool name.
    std::wstring ToolTipText() const;

    struct ControlState {
        bool toolName = false;  // the tool name enabled
        bool chooseTool = true;
        bool editTool = false;
        bool peckControls = false;  // labels, retract gap and peck step read-out
        bool calculate = false;
    };
    ControlState GetControlState() const;

    // The tool dialog in browse mode (choose) or on the form's tool (edit); true when the tool
    // was replaced.
    bool ChooseTool(wxWindow* parent);
    bool EditTool(wxWindow* parent);
    // The tool as the tool database now holds it, after the database was changed; true when it
    // changed.
    bool RereadTool();
    void SetPeck(bool on) { m_record.m_peckDrill = on; }

    // Calculate: builds the toolpath from the selection (after the controls were read). The
    // toolpath made, or null. With it the form remembers its values and, unless the view swaps to
    // the simulation, keeps the toolpath's UUID so that the next Calculate replaces it.
    mcToolpath* Calculate();
    // Called after a successful Calculate unless Ctrl was held or the option is off; the form is
    // then replaced (the application installs it where a simulation form exists).
    void SetShowSimulation(std::function<void(mcToolpath*)> show) { m_showSimulation = std::move(show); }

    void LoadDefaults();
    void SaveDefaults() const;
    bool LoadToolpath(mcToolpath* toolpath);

    // The tool and the depth it cuts to (the record's cut depth).
    const mcTool* GetTool(double& cutDepth) const;
    const mcTool* GetTool() const { return m_tool.get(); }
    void SetTool(std::unique_ptr<mcTool> tool);

    mcDrillParameterData& Record() { return m_record; }
    const mcDrillParameterData& Record() const { return m_record; }
    mcSequencingData& Sequencing() { return m_sequencing; }
    mcToolpathPosData& Position() { return m_posData; }
    vcGeometryFilter& Filter() { return m_filter; }

    // The shared counter of proposed names, back at 1 (tests).
    static void ResetNameCounter();

private:
    std::unique_ptr<mcTool> RunToolDialog(wxWindow* parent, bool edit) const;

    bcdDocumentRef m_doc;
    mcDrillParameterData m_record;
    mcSequencingData m_sequencing;
    mcToolpathPosData m_posData;
    vcGeometryFilter m_filter;
    std::unique_ptr<mcTool> m_tool;
    std::function<void(mcToolpath*)> m_showSimulation;
};
