// The values and the behaviour of the job setup form: the job material's units, size, thickness,
// Z zero, XY datum and datum offset, and whether an existing drawing is scaled or centred to follow
// a new size. The form edits a copy of the job's block and previews each change live on the job and
// the drawing; OK makes it final, Cancel puts the block and every object back. It opens for the job
// setup command, for a new job (in the start-up toolbox) and after a file was opened or imported
// into a job without material.
#pragma once
#include <optional>

#include "document/uiFormShell.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcValueRanges.h"
#include "util/controls/utCommandIds.h"

class BramlexCadDoc;

// The form's values at one moment, to tell what OK changed.
struct SheetFormValues {
    bool valid = false;
    double width = 0.0;
    double height = 0.0;
    bool zOnSurface = true;
    double thickness = 0.0;
    int xyDatum = 0;
    bool useOffset = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool centreDrawing = false;
    bool scaleDrawing = false;
    bool metric = false;

    // Width, height, datum, offsets (while used), the fit options or the units differ.
    bool SizeOrSetupDiffers(const SheetFormValues& other) const;
    // The Z zero or the thickness differs.
    bool ZSetupDiffers(const SheetFormValues& other) const;
    // The offset flag, the offsets (while used) or the datum differ.
    bool XYDatumDiffers(const SheetFormValues& other) const;
};

// What the form asks of its window beyond the data exchange.
class SheetFormView : public uiFormView {
public:
    // The form's one timer (id 1234321), single shot as the form uses it.
    virtual void StartTimer(int /*milliseconds*/) {}
    virtual void StopTimer() {}
    virtual void FocusWidth() {}
};

class SheetForm : public uiDrawingPanelPresenter {
public:
    static constexpr int CmdJobSetup = cmd::JobSetup;
    static constexpr int TemplateId = 208;
    static constexpr unsigned IdsCaption = 158;
    static constexpr int Icon = 208;
    static constexpr int TimerId = 1234321;
    // Pictures of Z zero on the surface and on the table.
    static constexpr int PictureSurface = 208;
    static constexpr int PictureTable = 209;
    static constexpr int CmdZoomExtents = cmd::ZoomToExtentsMaximized;
    static constexpr int CmdCloseJob = cmd::Close;
    static constexpr int CmdRestoreLayout = cmd::RestoreWindowLayout;
    static constexpr double UnitsToMillimetres = 25.4;
    static constexpr double UnitsToInches = 0.03937007874;

    // How the form was opened.
    struct Options {
        bool newJob = false;
        int commandToPost = CmdZoomExtents;
        bool cancelAllowed = true;
        bool unitsMayChange = true;
        bool drawingFollowsUnits = true;
        bool fitOptions = true;
        bool leaveNotModified = false;
    };
    static Options ForJobSetupCommand() { return {}; }
    static Options ForNewJob() { return {true, CmdZoomExtents, true, true, false, false, true}; }
    // A file opened (imported: true) into a job without material.
    static Options ForOpenedFile(bool imported) { return {false, CmdZoomExtents, false, true, false, imported, false}; }

    // job: the job set up (none: the block alone is edited).
    SheetForm(BramlexCadDoc* job, mcMaterialBlock* block, const Options& options);
    ~SheetForm() override;
    void SetView(SheetFormView* view)
    {
        m_view = view;
        uiDrawingPanelPresenter::SetView(view);
    }

    // The job-setup flag: a form exists. The job setup command is ignored meanwhile and the
    // commands that test it stay disabled.
    static bool IsOpen() { return uiOpenJobSetupForms() > 0; }
    // A job setup step (OK, Cancel, the fit options) is running.
    static bool IsBusy() { return s_busy != 0; }

    // The live block becomes block; the starting and the edited block copies of it.
    void SetMaterialBlock(mcMaterialBlock* block);
    const Options& GetOptions() const { return m_options; }
    const mcMaterialBlock& GetEditedBlock() const { return m_edited; }
    const mcMaterialBlock& GetStartingBlock() const { return m_starting; }
    const geMatrix3& GetAppliedTransform() const { return m_applied; }

    // Values (what the controls show).
    int units = 1;  // 0 inches, 1 millimetres
    int zZero = 0;  // 0 surface, 1 table
    int xyDatum = 0;
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0;
    bool useOffset = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool centreDrawing = false;
    bool scaleDrawing = false;
    bool widthTyped = false;
    bool heightTyped = false;

    // Data exchange. Saving reads the controls and redefines the edited block (which keeps its
    // values when a size is not above 0); loading shows the edited block and clears the typed marks.
    void SaveData();
    void LoadData();
    SheetFormValues GetValues() const;

    // Once the controls exist: loads them, and with a job open clears the selection, starts the
    // timer and remembers the drawing's box and the values to compare OK against.
    void Start();
    // Enables and offsets; the window then shows them.
    void UpdateControls();
    // A size not above 0 would make OK keep the block as it was while the job says it changed,
    // so it greys OK.
    bool IsOkEnabled() const { return width > 0.0 && height > 0.0 && thickness > 0.0; }
    // Why OK is greyed (the material's width, height or thickness not above 0); empty otherwise.
    std::wstring GetProblem() const;
    static constexpr unsigned IdsMaterialWidthNotPositive = 960;
    static constexpr unsigned IdsMaterialHeightNotPositive = 961;
    static constexpr unsigned IdsMaterialThicknessNotPositive = 962;
    static constexpr unsigned IdsMaterialTooLarge = 965;
    // Beyond any machine: a width, height or thickness over 100 m asks before OK takes it (a
    // typing slip such as 99999999999 would otherwise turn the 2D view into a line).
    static constexpr double LargestSizeMm = mcValueRanges::kLargestSizeMm;
    // True when the sizes are within LargestSizeMm, or the person answers Yes to using them.
    bool ConfirmSize();
    bool AreOffsetsEnabled() const { return useOffset; }
    unsigned GetUnitLabelId() const;
    int GetZPicture() const { return zZero == 0 ? PictureSurface : PictureTable; }

    // Handlers.
    // 1073 and 1074 mark their field typed; these and 1082, 1084, 1087 restart the timer.
    void OnEditChanged(int controlId);
    void OnTimer();
    void OnDatumClicked();
    void OnZZeroClicked();
    // 1075 or 1086: the radio now holds the new units.
    void OnUnitsClicked();
    void OnFitClicked();
    void OnOffsetClicked() { UpdateControls(); }
    // 1576: the job type (flat material, the only kind this form sets up).
    void OnJobTypeClicked() { UpdateControls(); }
    // 1579: Z zero on the surface with the datum in the centre.
    void OnSurfaceCentreClicked();
    void OnOK();
    void OnCancel();

    // The live preview: the edited block becomes the job's and the drawing follows.
    void LiveUpdate();
    // Undoes the transform applied so far and applies the one of the current values.
    void ApplyDrawingTransform();
    // The transform the drawing gets for the current values.
    geMatrix3 ComputeTransform() const;

private:
    SheetFormView* m_view = nullptr;
    Options m_options;
    mcMaterialBlock* m_live = nullptr;
    mcMaterialBlock m_starting;
    mcMaterialBlock m_edited;
    bool m_firstTimer = true;
    bool m_updating = false;
    geBox2 m_drawingBox;
    SheetFormValues m_initial;
    geMatrix3 m_applied = geMatrix3::Identity();
    // The last change of units that converted the sizes: the block before it and after it. Going
    // back gives each size not edited meanwhile its value from before, not its number converted
    // twice.
    struct UnitSwitch {
        mcMaterialBlock before;
        mcMaterialBlock after;
    };
    std::optional<UnitSwitch> m_unitSwitch;

    // Reads the controls; a number field that still shows the edited block's value (rounded to
    // the field's decimals) stands for that value itself.
    void ReadValues();
    void ConvertUnits(bool oldMetric, bool newMetric);

    static unsigned char s_busy;
};
