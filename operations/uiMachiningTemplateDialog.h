// The base of the machining forms (profile, pocket, drilling): a task-panel form that watches its
// job's selection, keeps the vector filter with which the user picks the vectors to machine,
// and asks every form for its tool. Picking the vectors with the filter switches the filter's
// "used" mark on; selecting by hand switches it off again.
#pragma once
#include "document/bcdDocumentRef.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/vcSelectionMonitor.h"
#include "util/controls/utTaskPanelDlg.h"

class BramlexCadDoc;
class mcTool;

class uiMachiningTemplateDialog : public utTaskPanelDlg, public vcSelectionMonitor {
public:
    static constexpr int IdFilterStatic = 1964;
    static constexpr int IdFilterReadout = 1960;
    static constexpr int IdSelectByFilter = 1959;
    static constexpr int IdGroupBox = 1986;
    static constexpr int IdSecondGroupBox = 1983;
    static constexpr unsigned IdsFilterNotUsed = 808;
    static constexpr unsigned IdsFilterUsed = 809;

    // With groupBoxes the group boxes 1986 and 1983 are styled by the form. Attaches to the
    // selection of doc, the open job the form works on (none: a form without a job).
    uiMachiningTemplateDialog(BramlexCadDoc* doc, bool groupBoxes);
    ~uiMachiningTemplateDialog() override;

    bool OnInitDialog() override;
    // Refreshes the filter read-out.
    bool UpdateControls() override;
    // The form's tool and the cut depth it is used to, or null.
    virtual const mcTool* GetTool(double& cutDepth) = 0;

    // A change of the selection that the form did not make itself switches the filter's mark off.
    void SelectionChanged() override;

    vcGeometryFilter& GetFilter() { return m_filter; }
    void SetFilterControls(bool on) { m_filterControls = on; }
    bool HasFilterControls() const { return m_filterControls; }
    // The width the tool cuts at its depth (its full width where the depth lies above its shaped
    // part), or 0 without a tool, given to the filter with open vectors allowed.
    double PrepareFilterForTool();
    // Button 1959: the filter gets the tool's width, the selector dialog is shown unless Ctrl is
    // held, and the matching vectors become the selection (the mark takes the dialog's use-filter
    // choice); when nothing matches the selection stays and the mark is cleared. Nothing once the
    // form's job has gone.
    void SelectVectorsByFilter();

    // Set while a form changes the selection itself.
    static bool IsSelectionChangeSuppressed();
    // The job the form was opened in.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static void SetSelectionChangeSuppressed(bool on);

private:
    void ShowReadout();

    bcdDocumentRef m_doc;
    vcGeometryFilter m_filter;
    bool m_groupBoxes = false;
    bool m_filterControls = false;
};
