/*
 * Runs the shared part of a machining form: it listens to the job's selection, runs the vector
 * filter and keeps the read-out in step with the filter's used mark. The constructor attaches to
 * the selection and the destructor detaches. SelectVectorsByFilter changes the selection under a
 * uiSelectionChangeSuppressor, so SelectionChanged can tell the form's own changes from the user's
 * and clears the mark for the latter only.
 */
#include "operations/uiMachiningTemplateDialog.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <memory>
#include <utility>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "platform/vcKeyState.h"
#include "geometry/veEntityGroup.h"
#include "machining/ProfileOffsets.h"
#include "operations/uiSelectionChangeSuppressor.h"
#include "tools/mcTool.h"
#include "util/controls/utXPGroupBox.h"
#include "util/utStringTable.h"

bool uiMachiningTemplateDialog::IsSelectionChangeSuppressed()
{
    return uiSelectionChangeSuppressor::IsOn();
}

void uiMachiningTemplateDialog::SetSelectionChangeSuppressed(bool on)
{
    uiSelectionChangeSuppressor::Set(on);
}

uiMachiningTemplateDialog::uiMachiningTemplateDialog(BramlexCadDoc* doc, bool groupBoxes)
    : m_doc(doc), m_groupBoxes(groupBoxes)
{
    if (BramlexCadDoc* job = m_doc.Get())
        Attach(&job->GetSelectionList());
}

uiMachiningTemplateDialog::~uiMachiningTemplateDialog()
{
    Detach();
}

// The controls exist only after the base call has succeeded, so lookups and styling follow it.
// SetFilterControls must come before this call, as the filter button is bound here once.
bool uiMachiningTemplateDialog::OnInitDialog()
{
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    if (m_groupBoxes) {
        for (int id : {IdGroupBox, IdSecondGroupBox}) {
            if (auto* box = dynamic_cast<utXPGroupBox*>(FindWindow(id))) {
                box->SetStyle(utXPGroupBox::StyleWindowSquareHeader);
                box->SetText(wxString());
                box->SetBold(true);
            }
        }
    }
    if (m_filterControls)
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectVectorsByFilter(); }, IdSelectByFilter);
    UpdateControls();
    return true;
}

void uiMachiningTemplateDialog::ShowReadout()
{
    if (!m_filterControls)
        return;
    if (auto* readout = dynamic_cast<wxStaticText*>(FindWindow(IdFilterReadout)))
        readout->SetLabel(utGetString(m_filter.m_filterUsed ? IdsFilterUsed : IdsFilterNotUsed));
}

bool uiMachiningTemplateDialog::UpdateControls()
{
    ShowReadout();
    return true;
}

void uiMachiningTemplateDialog::SelectionChanged()
{
    if (uiSelectionChangeSuppressor::IsOn() || !m_filter.m_filterUsed)
        return;
    m_filter.m_filterUsed = false;
    ShowReadout();
}

// Doubles the radius at the cut depth, so a radius of 3 gives the filter a width of 6.
double uiMachiningTemplateDialog::PrepareFilterForTool()
{
    double cutDepth = 0.0;
    const mcTool* tool = GetTool(cutDepth);
    const double width = tool ? 2.0 * ProfileToolRadius(*tool, cutDepth, m_doc.Job().IsMetric()) : 0.0;
    m_filter.SetToolDiameter(width);
    m_filter.m_allowOpen = true;
    return width;
}

void uiMachiningTemplateDialog::SelectVectorsByFilter()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return;
    // Comes before the selector, so that it opens with the current tool's width.
    PrepareFilterForTool();
    // A local copy: the filter's own mark changes only once it is known whether anything matched.
    bool useFilter = m_filter.m_filterUsed;
    // The geometry selector shows the filter to change, unless Ctrl is held (the filter then stays
    // as it is). The matching vectors are picked whether the user closed it with OK or not; the
    // use-filter switch takes the check box's final state.
    if (!vcIsKeyDown(VK_CONTROL) && uiHasGeometrySelector()) {
        uiSelectionChangeSuppressor suppress;
        uiRunGeometrySelector(*doc, m_filter, &useFilter);
    }
    int open = 0, closed = 0;
    // The returned group is owned here and freed on leaving; it only carries the matches to the
    // selection.
    std::unique_ptr<veEntityGroup> matching(m_filter.SelectMatching(&doc->GetLayers(), open, closed));
    if (matching) {
        uiSelectionChangeSuppressor suppress;
        doc->SelectEntityGroup(matching.get());
        m_filter.m_filterUsed = useFilter;
    } else {
        m_filter.m_filterUsed = false;
    }
    ShowReadout();
}
