// The imported toolpath form without its window. A toolpath that this program's builders did not
// make cannot be recalculated; this form edits it in place: its start depth (which shifts its
// cutting moves), its tool, its name and the job position data it takes. The cut depth (from the
// start depth down to the toolpath's lowest point) only feeds the check against the material.
// The window (uiImportedToolpathFormWindow) only moves values between its controls and this form.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "document/bcdDocumentRef.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utUuid.h"
#include "util/controls/utCommandIds.h"

class mcTool;
class mcToolpath;
class wxWindow;

class uiImportedToolpathForm {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr int TemplateId = 345;
    static constexpr unsigned CaptionId = 379;
    static constexpr int IconId = 345;
    static constexpr int CommandId = cmd::EditImportedToolpath;
    static constexpr unsigned IdsNoTool = 258, IdsToolNotAllowed = 260, IdsMaterialTooThin = 127;
    static constexpr const wchar_t* NoToolpathText = L"uiImportedToolpathForm::OnInitDialog - no toolpath selected!";

    // Controls of the layout.
    static constexpr int IdStartDepth = 1182, IdCutDepth = 1183, IdStartUnit = 1085, IdCutUnit = 1184;
    static constexpr int IdToolName = 1188, IdEditTool = 1178, IdName = 1047, IdSafeZ = 1058, IdHome = 1054;
    static constexpr int IdCalculate = 1, IdClose = 2;

    // Copies the checked job position data. The form works on doc's toolpaths.
    explicit uiImportedToolpathForm(BramlexCadDoc& doc);
    ~uiImportedToolpathForm();

    // Takes the toolpath's values; false without a toolpath, a tool, or (for a toolpath with
    // vectors) an open document, whose vectors are then selected.
    bool LoadToolpath(mcToolpath* toolpath);
    void ReadToolpathValues(mcToolpath* toolpath);
    bool HasToolpath() const { return !utIsNilUuid(m_uuid); }

    // The controls' values: depths as their size.
    void ReadControls(double startDepth, double cutDepth, const std::wstring& name);
    void OnStartDepthChanged() { m_startChanged = true; }
    void OnNameChanged() { m_nameChanged = true; }

    std::wstring UnitLabel() const;
    std::wstring SafeZText() const;
    std::wstring HomeText() const;
    std::wstring ToolNameText() const;

    struct ControlState {
        bool tool = false;  // the tool name and its edit button
        bool calculate = false;
    };
    ControlState GetControlState() const;

    // The tool dialog on the form's tool, its geometry editable only with Shift and Ctrl held;
    // true when the tool was replaced.
    bool EditTool(wxWindow* parent);

    // Calculate: checks the tool and the depth (message 127), then applies the changes to the
    // toolpath. True when the toolpath was changed; the form then hands over to the simulation.
    bool Calculate();
    void SetShowSimulation(std::function<void()> show) { m_showSimulation = std::move(show); }

    double GetStartDepth() const { return m_startDepth; }
    double GetCutDepth() const { return m_cutDepth; }
    const std::wstring& GetName() const { return m_name; }
    const mcTool* GetTool() const { return m_tool.get(); }
    const UUID& GetUUID() const { return m_uuid; }
    bool PositionDiffers() const { return m_positionDiffers; }
    // The form's document while it is the open job; none once it has gone.
    BramlexCadDoc* GetDocument() const { return m_doc.Get(); }

private:
    bcdDocumentRef m_doc;
    mcToolpathPosData m_toolpathPos;
    mcToolpathPosData m_jobPos;
    std::wstring m_name;
    UUID m_uuid{};
    double m_startDepth = 0.0;
    double m_startDepthRead = 0.0;
    double m_cutDepth = 0.0;
    std::unique_ptr<mcTool> m_tool;
    bool m_toolChanged = false;
    bool m_startChanged = false;
    bool m_nameChanged = false;
    bool m_positionDiffers = false;
    std::function<void()> m_showSimulation;
};

// The form's keys on the toolpath: "EditingDialog", "ToolpathType", "StartDepth" and "InMM" (the job's
// units, metric).
void WriteImportedToolpathParameters(const std::wstring& type, mcToolpath* toolpath, double startDepth, bool metric);
