// The simulation form, without its window: it cuts the current, the visible or all toolpaths into
// the job's simulation block, animates one toolpath move by move or steps through it, resets the
// material, keeps the pieces cut free, and colours the material (a plain colour, a picture of the
// texture list, or the inlay colour). The window (view3d/windows/CSimulationFormWindow) hands its
// controls' values in and shows what the form answers.
//
// What is program-wide lives here as statics: the settings (section "Shading") and the project
// file's "Simulation" stream that carries them with a job, the material list built at start-up,
// the simulation texture with one pixel per cell of the block and the cut mask (per cell the
// simulation slot of the toolpath that last cut it), and the run of one toolpath in steps.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/CSimulationSettings.h"
#include "toolpath/mcToolpathMonitor.h"

class CArchive;
class b3dGraphicsView;
class b3dTextureImage;
class cmMeshModel;
class mcSimulationState;
class mcToolpath;
class rlfDrawableRelief;
class utByteGrid;

class CSimulationForm : public mcToolpathMonitor {
public:
    static constexpr int32_t StreamVersion = 2;
    static constexpr unsigned IdsPlainMaterial = 138;
    static constexpr unsigned IdsCaption = 137;
    static constexpr unsigned IdsTooFewTextures = 791;
    static constexpr unsigned IdsNoVisibleToolpaths = 823;
    static constexpr int TemplateId = 601;
    static constexpr int IconId = 601;
    static constexpr const wchar_t* Section = L"Shading";

    // Controls and commands of the form.
    enum : int {
        IdClose = 2,
        IdInlayColour = 1015,
        IdMaterialColour = 1018,
        IdMaterialList = 1019,
        IdAnimate = 1021,
        IdReset = 1025,
        IdSaveImage = 1026,
        IdSimulateCurrent = 1027,
        IdSimulateAll = 1029,
        IdDrawTool = 1030,
        IdKeepCutFree = 1031,
        IdSimulateVisible = 1032,
        IdToolpathColour = 1860,
        IdFillMaterial = 1861,
        IdFillInlay = 1862,
        IdFillToolpath = 1863,
        IdApplyToolpathColour = 1864,
        IdMaterialColourLabel = 1865,
        IdHeading = 1866,
        CmdAnimate = 1975,
        CmdStop = 1976,
        CmdNextMove = 1977,
        CmdStep = 1978,
        IdExtraGroup = 1986,
    };

    // ---- program-wide settings, material list and stream ----

    static CSimulationSettings& Settings();
    // Read and write the "Shading" keys (the quality is kept apart).
    static void LoadSettings();
    static void SaveSettings();
    static void LoadSettings(CSimulationSettings& settings);
    static void SaveSettings(const CSimulationSettings& settings);
    // "SimulationQuality" 0..2, clamped.
    static void SetSimulationQuality(int quality);
    static int GetSimulationQuality();

    // Whether the simulation redraws after every move (command 32892 toggles it; on at start).
    static bool IsIncrementalDisplay();
    static void SetIncrementalDisplay(bool on);

    // Builds the material list once from the texture folder ("BitmapTextures" of the data
    // folder): entry 0 the plain colour, then per folder (sorted without regard to case) a header
    // named after the folder and its pictures indented, sorted by name. Fewer than two entries
    // show message 791 with the folder and answer false (the plain colour then serves alone).
    static bool LoadTextures();
    static bool LoadTextures(const std::wstring& folder);
    // The display names of the material list: entry 0 is the plain material colour.
    static const std::vector<std::wstring>& GetMaterialNames();
    static void SetMaterialNames(std::vector<std::wstring> names);
    // The image files beside the names (empty for the plain colour and group headers).
    static void SetMaterialPaths(std::vector<std::wstring> paths);
    // The file of the selected entry ("DefaultMaterialIndex"); false for none or an empty path.
    static bool GetSelectedMaterialTexture(std::wstring& path);
    // The file of an entry; false for none or an empty path.
    static bool GetMaterialTexturePath(int index, std::wstring& path);
    // The entry whose trimmed name equals the trimmed text without regard to case; -1 for none.
    static int FindTextureByName(const std::wstring& name);
    // An index the list can show: itself when it is 0 or a picture; otherwise the first picture at
    // or after entry 2, else the first picture, else 0.
    static int ResolveMaterialIndex(int index);

    // The "Simulation" stream of a project file (version 2) for the program-wide settings, or for
    // a record of the caller. Reading a later version throws; a stream cut short changes nothing.
    static void Serialize(CArchive& ar);
    static void Serialize(CArchive& ar, CSimulationSettings& settings);

    // ---- the simulation block, its texture and cut mask ----

    // The open job's simulation block (none without a job or block).
    static bool HasModel();
    static rlfDrawableRelief* GetSimulationModel();
    static b3dTextureImage* GetSimulationTexture();
    static utByteGrid* GetCutMask();
    // Deletes the texture and the mask (exit, and the block replaced or deleted).
    static void FreeTextures();
    // A texture and mask of the block's size, painted; false without a block.
    static bool CreateSimulationTexture();
    // Paints every cell (or only the uncut ones, and those of toolpaths without a colour of their
    // own) with the selected material; false without texture or an unreadable picture. Colouring
    // by toolpath (fill mode 2) then paints the cells of each toolpath with a colour of its own.
    static bool PaintMaterial(bool uncutOnly);
    // Fill mode 2: the cut cells of every toolpath with a colour of its own take that colour.
    static void PaintToolpathColours();
    // Uncut material again: the block filled to the top, the mask cleared, the texture repainted.
    static void ApplyMaterialShading(rlfDrawableRelief* relief = nullptr);
    // The block in the view in place of the composite model (and back).
    static void ShowSimulationModel();
    static void ShowCompositeModel();
    // Keeps only the pieces cut free of the border (command 1031).
    static void KeepCutFreePieces();
    // True from the end of the form's opening until it closes.
    static bool IsFormOpen();

    // ---- the form ----

    explicit CSimulationForm(bool extraGroup = true);
    // Saves the settings, puts the composite model back, frees the run.
    ~CSimulationForm() override;
    CSimulationForm(const CSimulationForm&) = delete;
    CSimulationForm& operator=(const CSimulationForm&) = delete;

    bool HasExtraGroup() const { return m_extraGroup; }

    // What the controls show: the window reads them after every change.
    struct Values {
        int fillRadio = 0;  // 0, 1 or 2: the radio button 1861 + n
        int material = 0;
        uint32_t inlayColour = CSimulationSettings::DefaultColour;
        uint32_t materialColour = CSimulationSettings::DefaultColour;
        uint32_t toolpathColour = CSimulationSettings::DefaultColour;
        bool animate = true;
        bool drawTool = true;
    };
    // Data exchange: the settings into the controls, and the controls into the settings.
    Values ToControls() const;
    void FromControls(const Values& values);

    struct Rules {
        bool inlayPicker = false;
        bool toolpathPicker = false;  // and its apply button
        bool materialPicker = false;  // and its label
        bool drawTool = false;
        // The form's pictures 188 to 195, on or off.
        std::vector<std::pair<int, bool>> pictures;
    };
    Rules GetRules() const;

    // Opening, once the window holds its controls: the block made when the job has none, its
    // texture, the 3D view in front with the block shown.
    void OnInitialised();
    bool IsInitialised() const { return m_initialised; }
    // The toolpath colour from the current toolpath; the window then shows the values.
    void Refresh();

    // Buttons and commands; every change first takes the controls' values.
    void OnCommand(int id, const Values& values);
    void OnInlayColourChosen(const Values& values);
    void OnMaterialColourChosen(const Values& values);
    // The chosen entry; a header chooses the entry after it (after the last: entry 0). Answers the
    // entry the combo box must show.
    int OnMaterialChosen(const Values& values);
    void OnFillModeClicked(const Values& values);
    // The toolpath colour picker (fill mode 2): the current toolpath takes the colour as its own;
    // its "All" button gives the colour to every toolpath. The cut cells are painted again.
    void OnToolpathColourChosen(const Values& values);
    void OnToolpathColourToAll(const Values& values);

    // The run of one toolpath in steps.
    bool StartSimulation();
    bool IsSimulationCurrent();
    void Animate();
    // Stops a moving run where it is (Play goes on from there); ends a paused one.
    void Stop();
    // Ends the run that waits between its steps (the cut stays); false while one moves or none
    // waits. Paused, the program is free: a change of the run's toolpath ends it too.
    static bool EndPausedRun();
    void NextMove() { Step(true); }
    void StepToNextRapid() { Step(false); }
    // Control 2: ends a run that is not animating, else closes the form unless the program works.
    void Cancel();
    // 1027 (current), 1029 (all), 1032 (visible).
    void SimulateToolpaths(int command);
    bool SimulateToolpathAt(int index);

    static bool IsRunning() { return s_running; }
    static bool HasRun();
    static mcSimulationState* GetRunState();
    static void FreeRun();

    // The window is told to show the values and the rules again, and to repaint.
    void SetViewRefresher(std::function<void()> refresher) { m_refreshView = std::move(refresher); }

    // mcToolpathMonitor
    void OnCurrentToolpathChanged(mcToolpath*) override { Refresh(); }
    void OnToolpathsChanged() override { Refresh(); }
    void OnToolpathRemoved(mcToolpath* toolpath) override;
    void OnToolpathChanged(mcToolpath* toolpath) override;

private:
    void Step(bool oneMove);
    void Redraw3d();
    void MarkModified();
    void UpdateView();
    b3dGraphicsView* EnsureView();

    bool m_extraGroup;
    bool m_initialised = false;
    std::function<void()> m_refreshView;

    static bool s_running;
    static bool s_nextMove;
    static bool s_stop;
};
