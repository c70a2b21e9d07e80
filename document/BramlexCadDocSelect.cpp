// The document's selection rules: open vectors, duplicate vectors, the active layer's objects and
// what the geometry filter picks.
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/vcCadObjectIndex.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "platform/vcKeyState.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

// Four selection commands work on the document's one selection list, and each does nothing while
// the program is busy. They fill or narrow the list, redraw the view and then bring the status
// display up to date. When no open or duplicate vectors turn up, a notice is shown instead and the
// selection is left empty. The filter command ends early, with the selection untouched, if its
// selector is dismissed or gives no group.
void BramlexCadDoc::OnSelectOpenVectors()
{
    if (IsAppWorking())
        return;
    m_selection.SelectOpenVectors(m_layers);
    // The cleared selection is drawn either way.
    RedrawView(true);
    if (m_selection.IsEmpty())
        utMessageBoxId(IdsNoOpenVectors, StyleNotice);
    else
        GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectDuplicateVectors()
{
    if (IsAppWorking())
        return;
    // The search covers all that SelectAll takes in, so what the user had selected before is not
    // kept.
    SelectAll(false, false, false);
    std::unique_ptr<vdContourGroup> contours(GetSelectionAsContourGroup(nullptr, true));
    if (!contours) {
        m_selection.Clear();
        RedrawView(true);
        return;
    }
    // The count before and after tells whether anything was a duplicate. Of three equal contours
    // one remains in the group, and the other two objects end up selected.
    const int before = contours->GetCount();
    contours->RemoveDuplicates(GetDuplicateTolerance());
    if (contours->GetCount() == before) {
        utMessageBoxId(IdsNoDuplicates, StyleNotice);
        m_selection.Clear();
        RedrawView(true);
        return;
    }
    // What remains in the group is one of each: those objects leave the selection, the
    // duplicates stay.
    const vcCadObjectIndex index(&m_layers);
    for (const vdContour* contour : contours->GetContours())
        if (vcCadObject* object = index.Find(contour->GetUuid()))
            object->SetSelected(false);
    // The loop changed the flags on the objects only, so the list is gathered again from those
    // flags.
    m_selection.GatherSelectedObjects(m_layers);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectCurrentLayer()
{
    if (IsAppWorking())
        return;
    // With Shift held the layer's objects join the present selection instead of replacing it.
    if (!vcIsKeyDown(VK_SHIFT))
        m_selection.Clear();
    m_selection.SelectLayerObjects(m_layers.GetActiveLayer(), m_layers.GetCurrentSheet());
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectByFilter()
{
    if (IsAppWorking())
        return;
    vcGeometryFilter filter;
    if (!uiRunGeometrySelector(*this, filter, nullptr))
        return;
    int open = 0, closed = 0;
    const std::unique_ptr<veEntityGroup> matching(filter.SelectMatching(&m_layers, open, closed));
    if (!matching)
        return;
    veSelectGroup(*matching, &m_layers, &m_selection, true);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}
