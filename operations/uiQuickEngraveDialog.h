// The quick engrave form without its window: the engraving values (depth, outline or fill, fill
// stepover, raster fill, nose cone), the tool and the toolpath name, what the controls show and
// which of them are enabled, Calculate, Save straight to a machine file through the saver, the
// values remembered from run to run (settings section "uiQuickEngraveDialog", "Material" and the
// default tool file "QuickEngrave.default"), picking the vectors by the filter, and reading the
// values back from a quick engrave toolpath. The window (uiQuickEngraveDialogWindow) only moves
// values between its controls and this form.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "document/bcdDocumentRef.h"
#include "drawing/vcGeometryFilter.h"
#include "post/mcToolpathSaver.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcToolpathMonitor.h"
#include "toolpath/mcToolpathPosData.h"
#include "geometry/mcToolpathShowOptions.h"
#include "tools/mcValueRanges.h"
#include "util/controls/utCommandIds.h"

class mcTool;
class mcToolpath;
class wxWindow;

class uiQuickEngraveDialog : public mcToolpathSaver, public mcToolpathMonitor {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr int TemplateId = 427;
    static constexpr unsigned CaptionId = 497;
    static constexpr int IconId = 427;
    static constexpr int EditIconId = 600;
    static constexpr int CommandId = cmd::QuickEngraving;
    static constexpr const wchar_t* Section = L"uiQuickEngraveDialog";
    static constexpr unsigned IdsNameFormat = 496, IdsOtherToolpathCurrent = 498, IdsNoTool = 258,
                              IdsToolNotAllowed = 260, IdsByHand = 808, IdsByFilter = 809;
    static constexpr int LastNameNumber = 99;

    // Controls of the layout besides the saver's.
    static constexpr int IdName = 1047, IdToolName = 1498, IdChooseTool = 1496, IdEditTool = 1497;
    static constexpr int IdCutDepth = 1500, IdCutUnit = 1184, IdOutline = 1486, IdFill = 1487;
    static constexpr int IdStepover = 1131, IdStepoverUnit = 1086, IdOffsetFill = 1454, IdRasterFill = 1455;
    static constexpr int IdRasterAngle = 1457, IdSecondRaster = 2011, IdUseNoseCone = 1490;
    static constexpr int IdNoseDepth = 1491, IdNoseUnit = 1190, IdNosePasses = 1494, IdNoseSpin = 1495;
    // The nose cone takes at most this many passes.
    static constexpr int MaxNosePasses = mcValueRanges::kMostNoseConePasses;
    static constexpr int IdSafeZ = 1058, IdHome = 1054;
    static constexpr int IdFilterReadout = 1960, IdSelectByFilter = 1959, IdFilterLabel = 1964;
    static constexpr int IdPictureCross = 448, IdPictureRaster = 449, IdPictureOutline = 450, IdPictureOffset = 452;
    static constexpr int IdGroupBox = 1986, IdSecondGroupBox = 1983, IdThirdGroupBox = 1985;
    static constexpr int IdCalculate = 1, IdClose = 2;
    static constexpr int IdFillLabel = 1502, IdRasterLabel = 1456, IdRasterUnit = 1458, IdNoseLabel = 1493,
                         IdPassesLabel = 1492;

    // Works on doc's selection; attaches to the global toolpath manager; documentParameters are the
    // saver's variables. Saves the 3D view's three move switches and switches them off (they come
    // back with the form).
    uiQuickEngraveDialog(BramlexCadDoc& doc, utParameterList* documentParameters, bool styleGroupBox,
                         mcSaverServices services = {});
    ~uiQuickEngraveDialog() override;

    // What opening the form does before its controls are filled: a new form loads the values
    // remembered from the last Calculate; then the saver starts.
    bool OnInitDialog() override;
    bool StylesGroupBox() const { return m_styleGroupBox; }

    // The controls' values into the form: lengths as their size, passes at least 1.
    struct Values {
        double cutDepth = 0.0;
        bool outline = true;
        double stepover = 0.0;
        bool rasterFill = false;
        double rasterAngle = 0.0;
        bool secondRaster = false;
        bool useNoseCone = false;
        double noseConeDepth = 0.0;
        int noseConePasses = 1;
        std::wstring name;
    };
    void ReadControls(const Values& values);
    Values GetValues() const;

    // Texts of the read-outs.
    std::wstring UnitLabel() const;
    std::wstring SafeZText() const;
    std::wstring HomeText() const;
    std::wstring ToolNameText() const;
    std::wstring FilterText() const;

    struct ControlState {
        int outlinePicture = 0, offsetPicture = 0, rasterPicture = 0, crossPicture = 0;  // 1 lit
        bool fillControls = false;
        bool rasterControls = false;
        bool noseControls = false;
        bool toolName = false;
        bool chooseTool = true;
        bool editTool = false;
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
    void SetTool(std::unique_ptr<mcTool> tool);
    const mcTool* GetTool() const { return m_tool.get(); }

    // A typed name starts a new toolpath with the next Calculate.
    void OnNameChanged();
    // The passes spin: up by one or down by one, within 1 and 100.
    int SpinPasses(int delta);

    // Calculate (after the controls were read): the toolpath made, or null. The form remembers the
    // toolpath's UUID so that the next Calculate replaces it.
    mcToolpath* Calculate();
    // Save: calculates first when nothing was calculated, then writes the machine file of the
    // form's toolpath when it is the current one (message 498 when another one is).
    void Save();
    // Called after a Calculate while 2D previews are off (the program shows the 3D view).
    void SetShow3dView(std::function<void()> show) { m_show3dView = std::move(show); }

    // Filter command 1959: the filter, without its tool-width rule, picks the vectors (the
    // selector dialog shown unless Ctrl is held or none is installed).
    void SelectByFilter();
    // The document's selection changed: a change the filter did not make clears its mark.
    void SelectionChanged();
    bool IsSelectedByFilter() const { return m_filter.m_filterUsed; }

    void LoadDefaults();
    void SaveDefaults() const;
    bool LoadToolpath(mcToolpath* toolpath);

    // The saver's questions.
    bool CanSave() override;
    bool PrepareWrappedOutput(bool wrapX, mcToolpathInfo& header) override;
    // Tooltip of the tool name: the tool's group path.
    std::wstring ToolTipText() const;

    mcPocketParameterData& Record() { return m_record; }
    const mcPocketParameterData& Record() const { return m_record; }
    bool IsOutline() const { return m_outline; }
    mcToolpathPosData& Position() { return m_posData; }
    vcGeometryFilter& Filter() { return m_filter; }

    // The toolpath list changes what Save can do.
    void OnToolpathsChanged() override { UpdateControls(); }
    void OnCurrentToolpathChanged(mcToolpath*) override { UpdateControls(); }
    void OnToolpathRemoved(mcToolpath*) override { UpdateControls(); }

    // The shared counter of proposed names, back at 1 (tests).
    static void ResetNameCounter();
    // The form's document while it is the open job; none once it has gone.
    BramlexCadDoc* GetDocument() const { return m_doc.Get(); }

private:
    std::unique_ptr<mcTool> RunToolDialog(wxWindow* parent, bool edit) const;

    bcdDocumentRef m_doc;
    mcPocketParameterData m_record;
    bool m_outline = true;
    mcToolpathPosData m_posData;
    vcGeometryFilter m_filter;
    std::unique_ptr<mcTool> m_tool;
    bool m_styleGroupBox;
    bool m_selectorOpen = false;
    mcToolpathShowOptions m_savedShowOptions;
    std::function<void()> m_show3dView;
};
