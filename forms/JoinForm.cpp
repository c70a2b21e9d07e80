/*
 * Joins the open contours of the selection into longer or closed ones and previews the outcome.
 * Recount runs the join on a contour group taken from the selection and keeps just the counts;
 * Apply runs the join again while collecting ids, then swaps the source objects for the result.
 * Both read the controls first and go through JoinOpen, so preview and real join work alike. While
 * m_busy is set, selection changes made by the form itself do not start another count.
 */
#include "forms/JoinForm.h"

#include <iterator>
#include <memory>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/veEntityGroup.h"
#include "document/uiFormShell.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "text/windows/txtBlock.h"
#include "util/utWorkingFlag.h"

namespace {
// Joins the open contours of the group; closed ones stay in the group. The rejoiner's result, or
// null when the join failed (the contours are then still in the rejoiner and freed with it).
std::unique_ptr<vdContourGroup> JoinOpen(vdContourGroup& contours, double tolerance, veEntityGroup* consumed,
                                         vdContourRejoiner& rejoiner)
{
    for (auto pos = contours.GetHeadPosition(); pos != contours.EndPosition();) {
        if ((*pos)->IsClosed()) {
            ++pos;
            continue;
        }
        // The successor is taken before RemoveAt, because removing the element invalidates pos.
        auto next = std::next(pos);
        vdContour* contour = contours.RemoveAt(pos);
        // After RemoveAt the group no longer owns the contour, so one the rejoiner does not accept
        // has to be freed here.
        if (!rejoiner.AddContour(contour))
            delete contour;
        pos = next;
    }
    if (!rejoiner.Rejoin(tolerance, true, consumed, false))
        return nullptr;
    return std::unique_ptr<vdContourGroup>(rejoiner.TakeResult());
}
}  // namespace

JoinForm::JoinForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"JoinVectors", &job)
{
    const bool metric = GetAppServices().IsJobMetric();
    const double stored = ReadDouble(L"ToleranceInMM", 0.01);
    // The setting is in millimetres and the field in job units: a stored 0.01 becomes about
    // 0.00039 in an inch job.
    tolerance = metric ? stored : stored * InchesPerMillimetre;
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(false, false);
        Attach(&doc->GetSelectionList());
    }
}

JoinForm::~JoinForm()
{
    Detach();
}

void JoinForm::Start()
{
    // The tolerance must be in the field before Recount, which reads the field back into
    // tolerance.
    ShowValues();
    Recount();
}

void JoinForm::ClearCounts(bool enableApply)
{
    // -1 makes the window show an empty field, which differs from a counted 0.
    openNow = closedNow = openAfter = closedAfter = -1;
    applyEnabled = enableApply;
    RefreshControls();
}

void JoinForm::SelectionChanged()
{
    // Recount clears m_busy itself, so it must not run inside a busy stretch.
    if (!IsBusy())
        Recount();
}

void JoinForm::Recount()
{
    ReadControls();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(tolerance > 0.0)) {
        ClearCounts(false);
        return;
    }
    BramlexCadDoc* doc = GetDoc();
    if (!doc) {
        ClearCounts(false);
        return;
    }
    // Removing objects changes the selection, and the notification would otherwise start Recount
    // again from within itself.
    m_busy = 1;
    vcSelectionList& selection = doc->GetSelectionList();
    // The two results are added, not combined with ||, so that text blocks are removed even when
    // groups were found.
    const bool removed = selection.RemoveObjectsOfClass(RUNTIME_CLASS(vcCadObjectGroup)) +
                             selection.RemoveObjectsOfClass(RUNTIME_CLASS(txtBlock)) > 0;
    m_busy = 0;
    if (removed)
        doc->RedrawView();
    if (veGroupFromSelection(&doc->GetSelectionList(), false)->GetCount() == 0) {
        ClearCounts(false);
        return;
    }
    std::unique_ptr<vdContourGroup> contours(doc->GetSelectionAsContourGroup(nullptr, false));
    if (!contours || contours->IsEmpty()) {
        ClearCounts(false);
        return;
    }
    // Counted before the join, because JoinOpen moves the open contours out of this group.
    int open = 0, closed = 0;
    for (const vdContour* c : contours->GetContours())
        (c->IsClosed() ? closed : open)++;
    openNow = open;
    closedNow = closed;
    // With nothing open there is nothing to join: the counts after equal those now, and Apply
    // stays off.
    if (open == 0) {
        openAfter = open;
        closedAfter = closed;
        applyEnabled = false;
        RefreshControls();
        return;
    }
    vdContourRejoiner rejoiner;
    auto joined = JoinOpen(*contours, tolerance, nullptr, rejoiner);
    int joinedOpen = 0, joinedShut = 0;
    if (joined)
        for (const vdContour* c : joined->GetContours())
            (c->IsClosed() ? joinedShut : joinedOpen)++;
    // Closed contours bypass the join, so they are added back. With 4 open and 1 closed, a join
    // giving 1 open and 1 closed shows 1 open and 2 closed after.
    closedAfter = joinedShut + closed;
    openAfter = joinedOpen;
    // Apply needs a visible gain: 2 open contours that remain 2 open leave it disabled.
    applyEnabled = joined && (joinedShut > 0 || joinedOpen < open);
    RefreshControls();
}

bool JoinForm::Apply()
{
    ReadControls();
    if (RefusesTypedNumber())
        return false;
    if (!(tolerance > 0.0)) {
        ClearCounts(false);
        return false;
    }
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().IsEmpty()) {
        ClearCounts(false);
        return false;
    }
    std::unique_ptr<vdContourGroup> contours(doc->GetSelectionAsContourGroup(nullptr, false));
    if (!contours || contours->IsEmpty()) {
        ClearCounts(false);
        return false;
    }
    bool changed = false;
    {
        utWorkingFlag working(&m_busy);
        // The selection's closed contours are not joined and their objects stay as they are.
        veEntityGroup consumed;
        vdContourRejoiner rejoiner;
        auto result = JoinOpen(*contours, tolerance, &consumed, rejoiner);
        if (result && !result->IsEmpty()) {
            // Ids carried by the result also name source objects to delete; a nil id names none.
            for (const vdContour* c : result->GetContours())
                if (!utIsNilUuid(c->GetUuid()))
                    consumed.AddGuid(c->GetUuid());
            // DeleteSelection removes whatever is selected, so the old selection, closed contours
            // included, is cleared before the consumed objects are selected.
            doc->DeselectAll();
            // This state and its counterpart below enclose the deletion and the addition, which
            // makes them a single undo step.
            doc->AddUndoState(new umBatchUndoRedoState(KindJoin, true));
            if (consumed.GetCount() > 0) {
                doc->SelectEntityGroup(&consumed);
                doc->DeleteSelection();
            }
            doc->AddContourGroup(result.release(), false, true, KindJoin, false, nullptr, -1);
            doc->AddUndoState(new umBatchUndoRedoState(KindJoin, false));
            changed = true;
        }
    }
    if (changed) {
        doc->RedrawView();
        uiGetFormShell().UpdateSelectionStatus();
    }
    // Selection changes were ignored during the join, so the counts are brought up to date here.
    Recount();
    SaveSettings();
    return changed;
}

void JoinForm::SaveSettings() const
{
    const bool metric = GetAppServices().IsJobMetric();
    WriteDouble(L"ToleranceInMM", metric ? tolerance : tolerance * MillimetresPerInch);
}

void JoinForm::OnClose()
{
    uiGetFormShell().CloseFormAndFocusView(IsFullHeight());
}
