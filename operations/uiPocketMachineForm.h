// The pocket form without its window: the values of a pocket toolpath (depths, one tool or a
// carving tool with an area clearance tool, offset or raster clearance, cut direction, allowance,
// ramping, order of the regions), what its controls show and allow, the tools chosen through the
// tool database dialog, and Calculate, which hands everything to the pocket builder. The window
// exchanges PocketFormValues with its controls and shows PocketFormControls.
#pragma once
#include <memory>
#include <string>

#include "document/bcdDocumentRef.h"
#include "operations/PocketBuilder.h"
#include "toolpath/mcToolpathPosData.h"

class mcTool;
class mcToolpath;
class wxWindow;

// What the user types and picks; depths as typed (the form keeps their absolute values).
struct PocketFormValues {
    double startDepth = 0.0;
    double cutDepth = 0.0;
    bool useAreaClearTool = false;
    std::wstring name;
    int cutDirection = 0;
    bool raster = false;
    double rasterAngle = 0.0;
    int profileType = 0;  // raster boundary pass: 0 none, 1 first, 2 last
    double allowance = 0.0;
    bool ramping = false;
    double rampDistance = 0.0;
    bool project = false;
    bool keepSelectionOrder = false;
};

// What the controls show and whether they are enabled.
struct PocketFormControls {
    int picture = 0;
    std::wstring toolText, secondToolText;
    bool toolTextEnabled = false, chooseTool = true, editTool = false;
    bool secondToolTextEnabled = false, chooseSecondTool = false, editSecondTool = false;
    bool cutDirection = true, rasterControls = false, rampControls = false;
    bool calculate = false;
};

class uiPocketMachineForm {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr int TemplateId = 600;
    static constexpr const wchar_t* Section = L"uiPocketMachineForm";
    // Controls.
    static constexpr int IdStartDepth = 1182, IdCutDepth = 1183, IdStartUnit = 1085, IdCutUnit = 1184;
    static constexpr int IdToolName = 1188, IdChooseTool = 1177, IdEditTool = 1178;
    static constexpr int IdUseAreaClearTool = 1001, IdSecondToolName = 1191, IdChooseSecondTool = 1179,
                         IdEditSecondTool = 1180;
    static constexpr int IdOffsets = 1454, IdRaster = 1455, IdCutDirectionLabel = 1196, IdCutDirection0 = 1194,
                         IdCutDirection1 = 1195;
    static constexpr int IdRasterAngleLabel = 1456, IdRasterAngleUnit = 1458, IdRasterAngle = 1457,
                         IdProfilePassLabel = 1461, IdProfilePass = 1459;
    static constexpr int IdAllowanceLabel = 1462, IdAllowance = 1463, IdAllowanceUnit = 1189;
    static constexpr int IdRamp = 1460, IdRampLabel = 1464, IdRampDistance = 1005, IdRampUnit = 1190;
    static constexpr int IdKeepOrder = 1973, IdSafeZ = 1058, IdHome = 1054, IdProject = 1000, IdName = 1047;
    static constexpr int IdHeading1 = 1185, IdHeading2 = 1187, IdHeading3 = 1192;
    // Pictures: raster without boundary pass, raster (direction 0, 1), offsets (direction 0, 1).
    static constexpr int PictureRasterOnly = 439, PictureRaster0 = 443, PictureRaster1 = 442, PictureOffset0 = 292,
                         PictureOffset1 = 291;
    static constexpr int Pictures[] = {291, 292, 439, 440, 441, 442, 443};
    // Strings.
    static constexpr unsigned IdsProgress = 116, IdsNoTool = 258, IdsNoSecondTool = 257, IdsAngleWarning = 276,
                              IdsNamePattern = 353, IdsInlayNamePattern = 692, IdsCaption = 352,
                              IdsInlayCaption = 691, IdsMillimetres = 125, IdsInches = 126;
    static constexpr unsigned IdsProfilePass[] = {490, 491, 492};

    enum class Outcome { Nothing, KeepOpen, ShowSimulation };

    // Mode 0 pocket, 1 inlay pocket. Checks and copies the job position data and proposes a name.
    // The form works on doc's selection and toolpaths.
    explicit uiPocketMachineForm(BramlexCadDoc& doc, int pocketMode = 0);
    ~uiPocketMachineForm();
    uiPocketMachineForm(const uiPocketMachineForm&) = delete;
    uiPocketMachineForm& operator=(const uiPocketMachineForm&) = delete;

    static unsigned CaptionIdFor(int pocketMode) { return pocketMode == 1 ? IdsInlayCaption : IdsCaption; }
    static int IconIdFor(int pocketMode) { return pocketMode == 1 ? 577 : 600; }
    unsigned GetCaptionId() const { return CaptionIdFor(m_settings.record.m_pocketMode); }
    int GetIconId() const { return IconIdFor(m_settings.record.m_pocketMode); }

    // The first free name of the pattern among doc's toolpaths, from the counter shared by the
    // pocket forms of the run.
    static std::wstring ProposeName(const BramlexCadDoc& doc, int pocketMode);
    static void ResetNameCounter();

    // A new toolpath loads the remembered values and tools; the group UUID is made once.
    void InitDialog();

    PocketFormValues GetValues() const;
    void SetValues(const PocketFormValues& values);
    PocketFormControls UpdateControls() const;
    // The group path of the tool (1188) or second tool (1191), the controls' tooltip.
    std::wstring GetValueForControl(int id) const;
    // "12.000 mm" and "X:0.00 Y:0.00 Z:20.00".
    std::wstring SafeZText() const;
    std::wstring HomeText() const;
    std::wstring UnitLabel() const;

    // Through the tool database dialog; true when the tool changed.
    bool ChooseTool(wxWindow* parent);
    bool EditTool(wxWindow* parent);
    // The tools as the tool database now holds them, after the database was changed; true when
    // one changed.
    bool RereadTools();
    bool ChooseSecondTool(wxWindow* parent);
    bool EditSecondTool(wxWindow* parent);

    // False, after the tool check's own message, without a usable tool (and second tool when asked
    // for); warns (276) when the clearance tool is more pointed than the carving tool.
    bool ValidateTools();
    Outcome OnCalculate();

    void LoadDefaults(bool loadTools);
    void SaveDefaults();
    bool LoadToolpath(mcToolpath* toolpath);

    const mcTool* GetTool() const { return m_tool.get(); }
    const mcTool* GetSecondTool() const { return m_secondTool.get(); }
    void SetTool(std::unique_ptr<mcTool> tool) { m_tool = std::move(tool); }
    void SetSecondTool(std::unique_ptr<mcTool> tool) { m_secondTool = std::move(tool); }
    PocketSettings& GetSettings() { return m_settings; }
    const mcToolpathPosData& GetPosition() const { return m_position; }

private:
    void SetKeepSelectionOrder(bool on);

    bcdDocumentRef m_doc;
    PocketSettings m_settings;
    mcToolpathPosData m_position;
    std::unique_ptr<mcTool> m_tool;
    std::unique_ptr<mcTool> m_secondTool;
};
