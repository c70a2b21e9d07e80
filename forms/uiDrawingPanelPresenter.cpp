/*
 * Carries out the steps the drawing forms share, so that a form's own presenter only has to build
 * its shape. RefusesTypedNumber guards an action, the change tests tell whether an edit matters,
 * and AddNewObject or ReplaceObject then hands the shape to a layer and records the undo steps.
 * Both of these take ownership of the new object at once, whatever the outcome. The tolerance,
 * decimals and unit label all follow the job's metric setting, so they agree with each other.
 */
#include "forms/uiDrawingPanelPresenter.h"

#include <cmath>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "forms/uiFormBeep.h"
#include "document/uiFormShell.h"
#include "util/utAppServices.h"
#include "util/utProfile.h"

bool uiDrawingPanelPresenter::RefusesTypedNumber() const
{
    // Without a view there are no fields that could refuse, so the empty text lets the action go
    // on.
    const std::wstring problem = m_view ? m_view->NumberProblem() : std::wstring();
    if (problem.empty())
        return false;
    uiShowFormProblem(problem, true);
    uiFormBeep(2000, 250);
    return true;
}

double uiDrawingPanelPresenter::GetChangeTolerance()
{
    return GetAppServices().IsJobMetric() ? 0.001 : 0.0001;
}

int uiDrawingPanelPresenter::GetDecimals()
{
    return GetAppServices().IsJobMetric() ? 3 : 4;
}

unsigned uiDrawingPanelPresenter::GetUnitLabelId()
{
    return GetAppServices().IsJobMetric() ? utAppServices::IdsMillimetres : utAppServices::IdsInches;
}

bool uiDrawingPanelPresenter::IsSizeChanged(double objectValue, double typedValue, double tolerance)
{
    // The limit itself counts as unchanged. With a tolerance of 0.001, 10.0 against 10.0005 is the
    // same size, while 10.0 against 10.002 is a change.
    return std::fabs(objectValue - typedValue) > tolerance;
}

bool uiDrawingPanelPresenter::IsPointMoved(const geBox2& box, const gePoint2& objectPoint, const gePoint2& typed,
                                           double tolerance)
{
    if (box.IsEmpty() || !(tolerance > 0.0) || objectPoint.IsUnset() || typed.IsUnset())
        return true;
    // With a tolerance of 0.001, an object at 12.3456 gives 12345.6 + 0.5, cut to 12346, so
    // 12.346. A typed 12.347 is then 0.001 away and has not moved; 12.349 is 0.003 away and has.
    auto rounded = [tolerance](double v) { return std::trunc(v / tolerance + 0.5) * tolerance; };
    return std::fabs(rounded(objectPoint.x) - typed.x) > 2.0 * tolerance ||
           std::fabs(rounded(objectPoint.y) - typed.y) > 2.0 * tolerance;
}

vcCadLayer* uiDrawingPanelPresenter::GetVisibleActiveLayer(BramlexCadDoc& doc)
{
    vcCadLayer* layer = doc.GetLayers().GetActiveLayer();
    if (layer && !layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    return layer;
}

bool uiDrawingPanelPresenter::AddNewObject(BramlexCadDoc& doc, vcCadObject* object, int undoKind)
{
    // Owned from the first line, so that each early return deletes the object; it is released only
    // after the layer has accepted it.
    std::unique_ptr<vcCadObject> owned(object);
    vcCadLayer* layer = owned ? GetVisibleActiveLayer(doc) : nullptr;
    if (!layer || !layer->AddObject(owned.get(), true))
        return false;
    vcCadObject* added = owned.release();
    doc.AddUndoState(new umVectorCreateState(undoKind, added));
    return true;
}

bool uiDrawingPanelPresenter::ReplaceObject(BramlexCadDoc& doc, vcCadObject* old, vcCadObject* fresh, int undoKind)
{
    std::unique_ptr<vcCadObject> owned(fresh);
    if (!old || !owned)
        return false;
    // Copied while old still exists, since it may be deleted further down.
    owned->CopyAttributes(old);
    owned->SetGuid(old->GetGuid());
    vcCadLayerManager& layers = doc.GetLayers();
    vcCadLayer* layer = layers.FindLayerByGuid(old->GetLayerId());
    // A layer id that finds nothing falls back to the active layer. Up to here the document is
    // unchanged, so returning without a layer leaves old in place.
    if (!layer)
        layer = layers.GetActiveLayer();
    if (!layer)
        return false;
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    // Old leaves the selection before it can be deleted, or the list would keep a pointer to a
    // dead object.
    doc.GetSelectionList().Remove(old, true);
    doc.AddUndoState(new umBatchUndoRedoState(undoKind, true));
    // The delete step is built from old, so it must come before the removal.
    doc.AddUndoState(new umVectorDeleteState(undoKind, old));
    if (layers.RemoveObject(old))
        delete old;
    vcCadObject* added = owned.get();
    const bool placed = layer->AddObject(owned.release(), true);
    if (placed)
        doc.AddUndoState(new umVectorCreateState(undoKind, added));
    else
        delete added;
    doc.AddUndoState(new umBatchUndoRedoState(undoKind, false));
    if (!placed)
        return false;
    doc.GetSelectionList().Add(added, true, false);
    return true;
}

void uiDrawingPanelPresenter::OnClose()
{
    // The select tool first: closing ends the form, and this presenter with it.
    if (BramlexCadDoc* doc = GetDoc())
        doc->ActivateSelectTool(false, false);
    uiGetFormShell().CloseFormAndFocusView(m_fullHeight);
}

int uiDrawingPanelPresenter::ReadInt(const wchar_t* key, int current) const
{
    return utGetProfileInt(m_section, key, current);
}

double uiDrawingPanelPresenter::ReadDouble(const wchar_t* key, double current) const
{
    return utGetProfileDouble(m_section, key, current);
}

void uiDrawingPanelPresenter::WriteInt(const wchar_t* key, int value) const
{
    utWriteProfileInt(m_section, key, value);
}

void uiDrawingPanelPresenter::WriteDouble(const wchar_t* key, double value) const
{
    utWriteProfileDouble(m_section, key, value);
}
