// The rules of the pass depth editor without its window: a working copy of a profile's pass-depth
// settings, measured from the start depth, that the user edits pass by pass, as N equal passes,
// from the tool's stepdown or with a thinner last pass; the read-outs that tell what a stepdown or
// a count would give; and the mapping between depths and the rows of the diagram.
#pragma once
#include <vector>

#include "toolpath/mcToolpathDepthData.h"
#include "tools/mcValueRanges.h"

class mcTool;

// What a stepdown or a pass count gives: the number of passes of equal thickness and that
// thickness, and a different last pass when there is one.
struct uiPassDepthReadout {
    bool shown = false;  // false: the read-out is empty (a count outside 1 to 1000)
    int count = 0;
    double step = 0.0;
    bool lastDifferent = false;
    double lastThickness = 0.0;
};

class uiPassDepthEditor {
public:
    static constexpr int MaxEqualPasses = mcValueRanges::kMostEqualPasses;
    static constexpr int MaxSpinCount = mcValueRanges::kMostPassCount;

    // totalDepth: the form's cut depth; stepdown: the tool's stepdown in the job's units (0
    // without a tool). The copy's start depth is 0.
    uiPassDepthEditor(double totalDepth, const mcToolpathDepthData& settings, double stepdown);

    // The tool's stepdown from its cutting data in single precision, in the job's units; 0
    // without a tool.
    static double ToolStepdown(const mcTool* tool, bool metric);

    double GetTotal() const { return m_total; }
    double GetStepdown() const { return m_stepdown; }
    const mcToolpathDepthData& GetWorking() const { return m_working; }
    std::vector<double> GetPasses() const { return m_working.m_depths.GetPassDepths(); }
    int GetCount() const { return m_working.m_depths.GetCount(); }
    int GetSelected() const { return m_selected; }
    void Select(int index);

    // The last pass is the total depth and stays; with a last-pass thickness in use the pass
    // above it stays too.
    bool CanEditPass(int index) const;
    // Single pass is offered while there is more than one pass (two with a last-pass thickness).
    bool CanMakeSinglePass() const;
    bool LastPassRuleApplies() const;

    // Passes of equal thickness (N <= 0 counts as 1); with a last-pass thickness the last of the
    // N passes has that thickness. Selects the first pass.
    void MakeEqualPasses(int count);
    // N equal passes from the count edit: 1 to 999; clears keep tool stepdown. False when refused.
    bool MakeEqualPassesFromCount(int count);
    // The passes of the tool's stepdown through the settings' own arithmetic.
    void MakePassesFromStepdown();
    // Deletes the selected pass unless it is the last one. False when nothing changed.
    bool DeleteSelected();
    // The deepest value a pass may be set to: the total less the last-pass thickness in use.
    double EditLimit() const;
    // Whether a typed depth may be given to the selected pass (the set button's state).
    bool CanSetDepth(double value) const;
    bool SetSelectedDepth(double value);
    // A pass at the depth (a double click off the lines); refused within 0.00001 of another.
    bool AddPass(double depth);
    // A double click at row y of a diagram of that height: a pass under it is selected and
    // deleted as the delete button does; elsewhere a pass is added at the row's depth.
    void DoubleClick(int y, int height);
    // The spin's step on the count: up (delta <= 0) adds one, down takes one away; 0 when the
    // result leaves 1 to 1000.
    static int SpinCount(int count, int delta);

    void SetUseLastPass(bool on) { m_working.m_useLastPassThickness = on; }
    void SetKeepToolStepdown(bool on) { m_working.m_keepToolStepdown = on; }
    // Whether the thickness typed may be applied now.
    bool CanApplyLastPass(double thickness) const;
    // Makes the last pass that thick: the pass of an earlier thickness moves away first. False
    // unless 0 < thickness < total.
    bool ApplyLastPass(double thickness);

    uiPassDepthReadout StepdownReadout() const;
    uiPassDepthReadout CountReadout(int count) const;

    // OK: the working settings back into the form's, with start depth 0.
    void WriteBack(mcToolpathDepthData& target) const;

    // The diagram: rows from top to bottom picture the depths 0 to the total (results truncated).
    static int YAtDepth(double depth, double total, int top, int bottom);
    // The first pass within 3 rows of y (measured from the diagram's top); -1 when none.
    static int HitTestPass(int y, const std::vector<double>& passes, double total, int height);
    static double DepthAtY(int y, double total, int height);

private:
    std::vector<double> EqualPasses(int count) const;
    uiPassDepthReadout ReadoutOf(const std::vector<double>& passes, int count) const;
    void SetPasses(const std::vector<double>& passes);
    void SelectNearest(double depth);

    double m_total;
    double m_stepdown;
    mcToolpathDepthData m_working;
    int m_selected = 0;
    double m_lastApplied;
};
