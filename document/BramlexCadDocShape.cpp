// The document's shape operations on the selection: centring on the material, aligning, closing,
// joining, welding, turning text into curves and splitting text into lines. Each is one undo step.
#include <algorithm>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadView.h"
#include "drawing/vcEnvelopeDistorter.h"
#include "drawing/vcSelectTool.h"
#include "geometry/gpcPolygon.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdPolygonClip.h"
#include "geometry/vdSpanEndTable.h"
#include "platform/vcKeyState.h"
#include "text/windows/txtBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

namespace {
constexpr unsigned StyleYesNo = MB_USERICON | MB_YESNO;

// Gives null for any object that is not text, and for a null pointer too.
txtBlock* AsText(vcCadObject* object)
{
    return dynamic_cast<txtBlock*>(object);
}

// Looks at the selected objects themselves only; text inside a selected group is not found.
bool HoldsText(const vcSelectionList& selection)
{
    return std::any_of(selection.begin(), selection.end(), [](vcCadObject* o) { return AsText(o) != nullptr; });
}

// The flattening of text outlines into curves: a thousandth of a millimetre.
double CurveTolerance()
{
    // The inch value is the same size: 0.00004 times 25.4 is about 0.001 mm.
    return GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
}

// Every contour object of the object, at any depth of groups, flattened into the polygon; false for
// anything else (text, bitmaps, ...), which a weld does not take.
bool AddToPolygon(vcCadObject* object, gpcPolygon& polygon, std::vector<gePoint2>& points, double tolerance)
{
    // A group calls this method again for each member, and the first one that can't be taken ends
    // the whole walk. Members added before it stay in the polygon, so after false the caller must
    // drop it. An empty group adds nothing and gives true.
    if (auto* contour = dynamic_cast<vcCadContour*>(object))
        return vdContourToPolygon(contour->GetContour(), polygon, points, tolerance);
    auto* group = dynamic_cast<vcCadObjectGroup*>(object);
    if (!group)
        return false;
    for (vcCadObject* member : group->GetMembers())
        if (!AddToPolygon(member, polygon, points, tolerance))
            return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Centring and alignment

void BramlexCadDoc::CentreSelectionOnMaterial(bool inX, bool inY)
{
    const geBox2 bounds = m_selection.GetBounds();
    const geBox2 material = GetMaterialBounds();
    // Leaves before an undo step is recorded, so an empty selection or material adds nothing to
    // the undo list.
    if (bounds.IsEmpty() || material.IsEmpty())
        return;
    // With the material's centre at (50, 50) and the selection's at (20, 30) the offset is (30,
    // 20). Asking for X alone makes it (30, 0).
    gePoint2 offset = material.GetCentre() - bounds.GetCentre();
    if (!inX)
        offset.x = 0.0;
    if (!inY)
        offset.y = 0.0;
    const geMatrix3 move = geMatrix3::Translation(offset);
    // The step is recorded before the move and with the same matrix, so undo and drawing agree on
    // the distance.
    AddUndoState(std::make_unique<umVectorTransformState>(KindAlign, &m_selection, move));
    m_selection.TransformAll(move);
    if (IsHandleEditToolActive())
        ActivateSelectTool(false, false);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

gePoint2 BramlexCadDoc::AlignmentOffset(Alignment alignment, const geBox2& r, const geBox2& b)
{
    // The distance between the two centres, written with corner and size. For r from 0 to 100 and
    // b from 10 to 30 it is 40 + 0 - 10 = 30, which takes b to 40 to 60, around the centre 50.
    const double centreX = (r.GetWidth() - b.GetWidth()) / 2.0 + r.minX - b.minX;
    const double centreY = (r.GetHeight() - b.GetHeight()) / 2.0 + r.minY - b.minY;
    switch (alignment) {
    case AlignCentre: return {centreX, centreY};
    case AlignLeft: return {r.minX - b.minX, 0.0};
    case AlignRight: return {r.maxX - b.maxX, 0.0};
    // Y grows upwards, so the top edge is maxY and the bottom edge minY.
    case AlignTop: return {0.0, r.maxY - b.maxY};
    case AlignBottom: return {0.0, r.minY - b.minY};
    case AlignCentreX: return {centreX, 0.0};
    case AlignCentreY: return {0.0, centreY};
    }
    // A value outside the list gives a zero offset, so nothing moves.
    return {};
}

void BramlexCadDoc::AlignSelection(Alignment alignment)
{
    if (m_selection.GetCount() < 2 || IsAppWorking())
        return;
    // The last object in the selection is the one the others are aligned to, and it stays where it
    // is.
    vcCadObject* reference = m_selection.GetTail();
    const geBox2 r = reference->GetBounds();
    geBox2 all;
    // The box around all the others, used as one block when Shift is held. If it stays empty there
    // is nothing to align.
    for (vcCadObject* object : m_selection)
        if (object != reference && !object->GetBounds().IsEmpty())
            all.AddBox(object->GetBounds());
    if (r.IsEmpty() || all.IsEmpty())
        return;
    // Taken out so that the loop below does not move it; it goes back in once the batch is closed.
    m_selection.Remove(reference, false);
    // With Shift the others keep their spacing. Aligned left to 0, objects at 10 and 30 both land
    // on 0 when taken singly; as a block both move by -10 and land on 0 and 20.
    const bool asBlock = vcIsKeyDown(VK_SHIFT);
    // The states with true and false bracket one undo step. The loop may skip objects but must not
    // return, or the bracket would stay open.
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindAlign, true));
    for (vcCadObject* object : m_selection.ToVector()) {
        const geBox2 b = asBlock ? all : object->GetBounds();
        if (b.IsEmpty())
            continue;
        const gePoint2 offset = AlignmentOffset(alignment, r, b);
        const geMatrix3 move = geMatrix3::Translation(offset);
        AddUndoState(std::make_unique<umVectorTransformState>(KindAlign, object, move));
        object->Transform(move);
    }
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindAlign, false));
    m_selection.Add(reference, true, false);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

// ---------------------------------------------------------------------------------------------
// Closing and joining

namespace {
// The layer a replacement goes to: that of the object it replaces, else the active one; shown.
vcCadLayer* ReplacementLayer(vcCadLayerManager& layers, const vcCadObject* original)
{
    vcCadLayer* layer = layers.FindLayerByGuid(original->GetLayerId());
    if (!layer)
        layer = layers.GetActiveLayer();
    // On a hidden layer the replacement would vanish from view as soon as it was made.
    if (layer && !layer->IsVisible()) {
        layer->SetVisible(true);
        layers.NotifyLayerChanged(layer);
    }
    return layer;
}
}  // namespace

bool BramlexCadDoc::CloseOpenVector(int joinMode)
{
    // Without a view the selection could not be deleted, and the copy would join the original.
    if (!GetView() || !SelectionIsSingleOpenContour(&m_selection))
        return false;
    // The cast relies on the check above, which lets only a single open contour through.
    auto* original = static_cast<vcCadContour*>(m_selection.GetHead());
    std::unique_ptr<vcCadContour> copy(original->MakeClosedCopy(joinMode));
    if (!copy)
        return false;
    // Found while the original still exists, as its layer id is read from it; ReplaceSelection
    // deletes it. Leaving here frees the copy and changes nothing in the drawing.
    vcCadLayer* layer = ReplacementLayer(m_layers, original);
    if (!layer)
        return false;
    ReplaceSelection(copy.release(), layer, KindClose);
    return true;
}

// Takes over the object made, which the caller must have released. The old selection goes and the
// new object takes its place within one undo step.
void BramlexCadDoc::ReplaceSelection(vcCadObject* made, vcCadLayer* layer, int kind)
{
    AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, true));
    // Must come before the new object is added to the selection, or that would be deleted as well.
    // The returned box is widened below, so the redraw covers both the old place and the new.
    geBox2 box = DeleteSelection();
    AddUndoState(std::make_unique<umVectorCreateState>(kind, made));
    layer->AddObject(made, true);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, false));
    m_selection.Add(made, true, false);
    box.AddBox(made->GetBounds());
    if (GetView())
        GetView()->RedrawWorldBox(box, 10);
    GetShell().UpdateSelectionStatus();
}

// The closest pair of ends decides which ones meet, and squared distances are enough to compare.
// For a first line from (0,0) to (10,0) and a second from (11,0) to (20,0), m is 400, o 121, t 1
// and u 100. The smallest is t, so the first is not reversed and the second keeps its direction.
// On a tie the earlier branch wins.
void BramlexCadDoc::ChooseJoinDirections(const gePoint2& firstStart, const gePoint2& firstEnd,
                                         const gePoint2& secondStart, const gePoint2& secondEnd, bool& reverseFirst,
                                         bool& keepSecondDirection)
{
    const double m = (secondEnd - firstStart).LengthSquared();
    const double o = (secondStart - firstStart).LengthSquared();
    const double t = (secondStart - firstEnd).LengthSquared();
    const double u = (secondEnd - firstEnd).LengthSquared();
    if (m >= o && o <= t && o <= u) {
        reverseFirst = true;
        keepSecondDirection = true;
    } else if (m <= o && m <= t && m <= u) {
        reverseFirst = true;
        keepSecondDirection = false;
    } else if (o >= t && m >= t && t <= u) {
        reverseFirst = false;
        keepSecondDirection = true;
    } else {
        reverseFirst = false;
        keepSecondDirection = false;
    }
}

bool BramlexCadDoc::JoinOpenVectors(int joinMode)
{
    // A single selected vector is joined to itself, which means closing it.
    if (m_selection.GetCount() == 1)
        return CloseOpenVector(joinMode);
    if (!GetView() || !SelectionIsTwoOpenContours(&m_selection))
        return false;
    auto* first = static_cast<vcCadContour*>(m_selection.GetHead());
    auto* second = static_cast<vcCadContour*>(m_selection.GetTail());
    const vdContour* f = first->GetContour();
    const vdContour* s = second->GetContour();
    bool reverseFirst = false, keepSecond = false;
    ChooseJoinDirections(f->GetStartPoint().XY(), f->GetEndPoint().XY(), s->GetStartPoint().XY(),
                         s->GetEndPoint().XY(), reverseFirst, keepSecond);
    // The join makes a new contour and is given the second as an input. Both originals are still
    // selected, so ReplaceSelection deletes them together.
    std::unique_ptr<vcCadContour> joined(first->JoinWith(second, reverseFirst, keepSecond, joinMode));
    if (!joined)
        return false;
    // The result goes to the first contour's layer, even when the second lies on another.
    vcCadLayer* layer = ReplacementLayer(m_layers, first);
    if (!layer)
        return false;
    ReplaceSelection(joined.release(), layer, KindJoin);
    return true;
}

bool BramlexCadDoc::CanJoin() const
{
    // Joining is offered in the select tool only, while CanClose also allows node editing. OnClose
    // therefore has a tool to switch back to, and OnJoin does not.
    return IsToolActive(L"vcSelectTool") &&
           (SelectionIsTwoOpenContours(&m_selection) || SelectionIsSingleOpenContour(&m_selection));
}

bool BramlexCadDoc::CanClose() const
{
    return (IsToolActive(L"vcSelectTool") || IsHandleEditToolActive()) && SelectionIsSingleOpenContour(&m_selection);
}

void BramlexCadDoc::OnJoin(int joinMode)
{
    if (!IsAppWorking() && CanJoin())
        JoinOpenVectors(joinMode);
}

void BramlexCadDoc::OnClose(int joinMode)
{
    if (IsAppWorking() || !CanClose())
        return;
    // The node editor's handles belong to the contour that goes: the select tool closes it, and
    // node editing goes on with the closed copy.
    const bool nodeEditing = IsHandleEditToolActive();
    if (nodeEditing)
        ActivateSelectTool(false, false);
    CloseOpenVector(joinMode);
    // Runs whatever CloseOpenVector answered, so a closing that failed also returns the user to
    // node editing.
    if (nodeEditing)
        ActivateHandleEditTool();
}

// ---------------------------------------------------------------------------------------------
// Weld

bool BramlexCadDoc::Weld(vcCadView* view, double tolerance)
{
    vcCadLayer* active = m_layers.GetActiveLayer();
    // The negated comparison turns away a NaN tolerance as well as zero and negative ones.
    if (!view || !active || m_selection.GetCount() < 2 || !(tolerance > 0.0))
        return false;
    // The selection's own curves, from which the welded outline gets its arcs and Béziers back.
    std::unique_ptr<vdContourGroup> source(GetSelectionAsContourGroup(nullptr, true));
    if (!source)
        return false;
    // The list is copied and turned round, so the union starts from the object selected last. With
    // A, B and C selected in that order, C is united with B and the result with A.
    std::vector<vcCadObject*> objects = m_selection.ToVector();
    std::reverse(objects.begin(), objects.end());

    std::vector<gePoint2> points;
    gpcPolygon welded;
    // Until the undo batch opens, the work is done on polygons and contour copies. Any return
    // before that leaves the drawing, the selection and the undo list as they were.
    if (!AddToPolygon(objects.front(), welded, points, tolerance))
        return false;
    for (size_t i = 1; i < objects.size(); ++i) {
        gpcPolygon next;
        if (!AddToPolygon(objects[i], next, points, tolerance))
            return false;
        gpcPolygon united;
        // An empty union counts as a failure: going on would delete the selection and put nothing
        // in its place.
        if (!gpcPolygonClip(gpcUnion, welded, next, united) || united.IsEmpty()) {
            utMessageBoxId(IdsWeldEmpty, StyleNotice);
            return false;
        }
        welded = std::move(united);
    }
    // Uses a tenth of the weld tolerance. OnWeld passes ten times the default, so with a default
    // of 0.01 the weld works at 0.1 and this step at 0.01 again.
    std::unique_ptr<vdContourGroup> lines(vdPolygonToContourGroup(&welded, tolerance / 10.0));
    if (!lines) {
        utMessageBoxId(IdsWeldEmpty, StyleNotice);
        return false;
    }

    // Taken before the selection is deleted, so that the final redraw also clears the places where
    // the old objects were.
    geBox2 box = m_selection.GetBounds();
    // Components deleted with the selection rebuild the composite once.
    cmModelUpdateHold hold(m_manager.get());
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindWeld, true));
    DeleteSelection();
    const vdSpanEndTable restorer(source.release(), true);
    vcCadObjectList made(false);
    // Each contour leaves the group here, and the smart pointer holds it until a new object takes
    // it. Empty contours are freed on the way.
    while (vdContour* line = lines->RemoveFirstContour()) {
        std::unique_ptr<vdContour> contour(line);
        if (contour->IsEmpty())
            continue;
        // Where no curves can be restored the answer is null, and the contour of straight lines is
        // used as it is.
        if (vdContour* restored = restorer.RestoreCurves(contour.get(), tolerance))
            contour.reset(restored);
        made.AddTail(new vcCadContour(contour.release()));
    }
    // Recorded after the loop, when the list holds all the new objects, so that one state covers
    // the whole result.
    AddUndoState(std::make_unique<umVectorCreateState>(KindWeld, &made));
    for (vcCadObject* object : made) {
        active->AddObject(object, true);
        m_selection.Add(object, true, false);
        box.AddBox(object->GetBounds());
    }
    view->RedrawWorldBox(box, 10);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindWeld, false));
    GetShell().UpdateSelectionStatus();
    return true;
}

void BramlexCadDoc::OnWeld()
{
    vcCadLayer* active = m_layers.GetActiveLayer();
    if (IsAppWorking() || !GetView() || !active)
        return;
    // The welded outline goes to the active layer, so that layer has to be visible for the user to
    // see it.
    if (!active->IsVisible()) {
        active->SetVisible(true);
        m_layers.NotifyLayerChanged(active);
    }
    if (m_selection.GetCount() <= 1) {
        utMessageBoxId(IdsWeldNeedsTwo, StyleNotice);
        return;
    }
    // Text is never welded as it stands: the user turns it into curves and welds those.
    if (HoldsText(m_selection)) {
        if (utMessageBoxId(IdsWeldText, StyleYesNo) == IDYES) {
            // The new curves are not left selected, and the command ends here; the weld starts
            // only when the user selects again and asks for it.
            ConvertTextToCurves(GetView());
            m_selection.Clear();
            RedrawView(true);
        }
        return;
    }
    // Ten times the drawing's default tolerance, so small gaps and steps are judged more loosely
    // than in ordinary work.
    Weld(GetView(), 10.0 * GetDefaultTolerance());
}

// ---------------------------------------------------------------------------------------------
// Text

bool BramlexCadDoc::ConvertTextToCurves(vcCadView* view)
{
    if (!view || !HoldsText(m_selection))
        return false;
    auto curves = std::make_unique<vdContourGroup>(true);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindConvertText, true));
    // Walks a copy, because the loop takes each text block out of the selection itself.
    for (vcCadObject* object : m_selection.ToVector()) {
        txtBlock* block = AsText(object);
        if (!block)
            continue;
        // The order matters: the block leaves the selection, its deletion is recorded and its
        // outlines are read while it still exists. Only then does it leave its layer and get
        // deleted.
        m_selection.Remove(block, false);
        AddUndoState(std::make_unique<umVectorDeleteState>(KindConvertText, block));
        block->AppendContours(*curves, CurveTolerance(), nullptr);
        m_layers.RemoveObject(block);
        delete block;
    }
    vcCadObjectList made(false);
    // The group is handed over here, and the objects made from it come back in the list, which
    // then becomes part of the selection. Selected objects that are not text stay selected.
    AddContourGroup(curves.release(), false, true, KindConvertText, false, &made, -1);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindConvertText, false));
    m_selection.AddList(&made, true);
    view->RedrawWorldBox(m_selection.GetBounds(), 10);
    GetShell().UpdateSelectionStatus();
    return true;
}

bool BramlexCadDoc::ConvertSelectionToCurves()
{
    const bool any = std::any_of(m_selection.begin(), m_selection.end(), [](vcCadObject* o) {
        return AsText(o) || dynamic_cast<vcEnvelopeDistorter*>(o);
    });
    // Leaves before the batch opens, so a selection without text or envelopes records no empty
    // undo step.
    if (!any)
        return false;
    // With a default tolerance of 0.01 the fitting may stray by 0.5. This applies to envelopes
    // only; text goes into the curves as it comes.
    const double fitting = 50.0 * GetDefaultTolerance();
    auto curves = std::make_unique<vdContourGroup>(true);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindConvertText, true));
    for (vcCadObject* object : m_selection.ToVector()) {
        txtBlock* block = AsText(object);
        auto* envelope = dynamic_cast<vcEnvelopeDistorter*>(object);
        if (!block && !envelope)
            continue;
        m_selection.Remove(object, false);
        AddUndoState(std::make_unique<umVectorDeleteState>(KindConvertText, object));
        if (block) {
            block->AppendContours(*curves, CurveTolerance(), nullptr);
        } else {
            // Collected in a group of its own, so that the fitting does not touch the text
            // outlines already gathered.
            auto own = std::make_unique<vdContourGroup>(true);
            envelope->AppendContours(*own, CurveTolerance(), nullptr);
            // The distorted artwork is short lines: fitted again it is smooth curves.
            std::unique_ptr<vdContourGroup> fitted(
                own->IsEmpty() ? nullptr : own->CreateFitted(1, fitting, fitting, false, false, true, 40.0, 0.0));
            // If the fitting gives nothing, the short lines are kept, so the artwork is not lost
            // when the envelope is deleted.
            if (fitted && !fitted->IsEmpty())
                own = std::move(fitted);
            curves->TakeContours(own.release());
        }
        m_layers.RemoveObject(object);
        delete object;
    }
    vcCadObjectList made(false);
    AddContourGroup(curves.release(), false, true, KindConvertText, false, &made, -1);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindConvertText, false));
    // The list is empty when the objects had no outlines. The originals are gone even so, and the
    // rest of the selection stays.
    if (!made.IsEmpty())
        m_selection.AddList(&made, true);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
    return true;
}

void BramlexCadDoc::OnConvertTextToCurves()
{
    if (IsAppWorking())
        return;
    if (HoldsText(m_selection))
        ConvertTextToCurves(GetView());
    else
        utMessageBoxId(IdsNoTextSelected, StyleNotice);
}

// With all set, a single object that is not text makes the answer false at once; otherwise one
// text block is enough. An empty selection gives false either way. Read multiLine only when the
// answer is true, as the walk may stop after setting it.
bool BramlexCadDoc::SelectionHasText(bool all, bool* multiLine) const
{
    if (multiLine)
        *multiLine = false;
    bool any = false;
    for (vcCadObject* object : m_selection) {
        const txtBlock* block = AsText(object);
        if (!block) {
            if (all)
                return false;
            continue;
        }
        any = true;
        if (multiLine && block->GetLineCount() > 1)
            *multiLine = true;
    }
    return any;
}

bool BramlexCadDoc::SplitTextIntoLines(vcCadView* view)
{
    vcCadLayer* active = m_layers.GetActiveLayer();
    if (!view || !active)
        return false;
    // Collected beforehand, because splitting takes blocks out of the selection that is being
    // walked here.
    std::vector<txtBlock*> blocks;
    for (vcCadObject* object : m_selection)
        if (txtBlock* block = AsText(object); block && block->GetLineCount() > 1)
            blocks.push_back(block);
    // Only blocks of several lines split; with none there is no step to record.
    if (blocks.empty())
        return false;
    if (!active->IsVisible()) {
        active->SetVisible(true);
        m_layers.NotifyLayerChanged(active);
    }
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindSplitText, true));
    vcCadObjectList made(false);
    for (txtBlock* block : blocks) {
        // A block that gives no lines is left alone: it keeps its place in the drawing and in the
        // selection.
        std::unique_ptr<vcCadObjectList> lines(block->ExplodeLines());
        if (!lines || lines->IsEmpty())
            continue;
        m_selection.Remove(block, false);
        AddUndoState(std::make_unique<umVectorDeleteState>(KindSplitText, block));
        // Each line moves from the temporary list to the active layer, whichever layer the block
        // was on, and is noted in the list for the undo state.
        while (!lines->IsEmpty()) {
            vcCadObject* line = lines->RemoveHead();
            active->AddObject(line, true);
            made.AddTail(line);
        }
        m_layers.RemoveObject(block);
        delete block;
    }
    m_undo.Push(std::make_unique<umVectorCreateState>(KindSplitText, &made));
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindSplitText, false));
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tabs on offset contours

bool BramlexCadDoc::RepositionTabs(vdContourGroup* group, double offset, double width, double height, bool flag)
{
    if (!group || group->IsEmpty() || !(width > 0.0) || !(height > 0.0))
        return false;
    bool answer = true;
    for (vdContour* contour : group->GetContours()) {
        // A contour with the nil id can't be traced to an object. It makes the answer false, but
        // the remaining contours are still handled.
        if (utIsNilUuid(contour->GetUuid())) {
            answer = false;
            continue;
        }
        // The id leads from the offset contour back to the drawn one, which does the work. An id
        // that finds no contour object is passed over and does not change the answer.
        if (auto* source = dynamic_cast<vcCadContour*>(m_layers.FindObjectDeep(contour->GetUuid())))
            source->RepositionTabs(contour, offset, width, height, flag);
    }
    return answer;
}
