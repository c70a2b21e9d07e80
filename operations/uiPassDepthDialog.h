// The pass depth editor: a modal dialog (layout 891) over a profile's pass-depth settings, with
// the passes as a list and as a diagram of the material block, the edits of one pass, the last
// pass thickness, and passes from the tool's stepdown or a count. OK writes the edited list back.
#pragma once
#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

#include "operations/uiPassDepthEditor.h"

class bcdJob;
class mcTool;
class utTaskPanelDlg;

// The diagram: the block of material with a line and a marker for each pass, the selected one in
// red, and the last-pass band. Painted double-buffered; a click selects a pass, a double click
// deletes the pass under it or adds one.
class uiPassDepthControl : public wxPanel {
public:
    static constexpr int Margin = 8;

    uiPassDepthControl();
    void SetEditor(uiPassDepthEditor* editor, std::function<void()> changed);

    // The drawing area in client coordinates: 8 pixels in from each side, 4 above the bottom.
    wxRect GetDrawingArea() const;
    int YAtDepth(double depth) const;
    int HitTestPass(int y) const;
    double DepthAtY(int y) const;
    void DrawItem(wxDC& dc);

    // Mouse handling with y measured from the diagram's top.
    void Click(int y);
    void DoubleClick(int y);

private:
    void OnPaint(wxPaintEvent&);

    uiPassDepthEditor* m_editor = nullptr;
    std::function<void()> m_changed;

    wxDECLARE_DYNAMIC_CLASS(uiPassDepthControl);
};

class uiPassDepthDialog : public wxDialog {
public:
    static constexpr int TemplateId = 891;

    // settings: the form's, written back at OK only; depths in the units of job.
    uiPassDepthDialog(wxWindow* parent, const bcdJob& job, double totalDepth, const mcTool* tool,
                      mcToolpathDepthData& settings);
    ~uiPassDepthDialog() override;
    // False when the layout is missing.
    bool IsReady() const { return m_panel != nullptr; }

    uiPassDepthEditor& Editor() { return m_editor; }
    uiPassDepthControl* Diagram() const;
    utTaskPanelDlg* GetPanel() const { return m_panel; }

    void LoadControls();
    void ShowPass(int index);
    void OnOK();
    // The buttons and edits, as the controls call them.
    void DeleteSelected();
    void SetDepth();
    void SinglePass();
    void EqualPasses();
    void FromStepdown();
    void ApplyLastPass();
    void SpinCount(int delta);

private:
    void UpdateStepdownReadout();
    void UpdateCountReadout();
    void UpdateApplyButton();
    wxWindow* Control(int id) const;

    mcToolpathDepthData& m_settings;
    uiPassDepthEditor m_editor;
    utTaskPanelDlg* m_panel = nullptr;
    wxString m_unit;
    bool m_metric;
    bool m_loading = false;
};

// Shows the dialog modally; true after OK (the settings then hold the edited passes). Tests may
// install a runner in place of the real dialog.
bool uiRunPassDepthDialog(wxWindow* parent, const bcdJob& job, double totalDepth, const mcTool* tool,
                          mcToolpathDepthData& settings);
using uiPassDepthDialogRunner = std::function<bool(uiPassDepthDialog& dialog)>;
// The runner gets the dialog built and answers in place of ShowModal.
uiPassDepthDialogRunner uiSetPassDepthDialogRunner(uiPassDepthDialogRunner runner);
