/*
 * Decides from the drawing's selection whether an envelope can be applied, and applies or converts
 * it. Selection notices and type changes both end in UpdateControls, which builds a fresh Controls
 * record for the window to read. ApplyDistortion takes the vector path when no component node is
 * selected and the component path otherwise. Selection order matters throughout: guide curves are
 * looked for at the end of the list.
 */
#include "forms/uiDistortComponentPresenter.h"

#include <memory>

#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcSelectionList.h"
#include "document/uiFormShell.h"
#include "util/utStringTable.h"

namespace {
// Counts of drawing objects n and selected components c that fit each kind of envelope: type 0
// needs one object, type 1 one more for the curve, type 2 two more; components, when there are
// any, are all the rest.
bool CountsFit(int type, int n, int c)
{
    const int curves = type;
    // With one curve, three objects and two components fit, since 2 == 3 - 1; three objects with
    // one component do not, as one object would be neither component nor curve.
    return n >= 1 + curves && (c == 0 || c == n - curves);
}
}  // namespace

uiDistortComponentPresenter::uiDistortComponentPresenter(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"", &job)
{
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(true, false);
        Attach(&doc->GetSelectionList());
    }
}

uiDistortComponentPresenter::~uiDistortComponentPresenter()
{
    // Detached while the presenter is still whole, since a selection notice would run
    // UpdateControls on it.
    Detach();
}

void uiDistortComponentPresenter::Start()
{
    OnTransformMode();
    UpdateControls();
}

void uiDistortComponentPresenter::SetEnvelopeType(int type)
{
    // The type doubles as the number of guide curves in CountsFit and ApplyToVectors, so a value
    // outside 0 to 2 is dropped and the old one stays.
    if (type < 0 || type > 2)
        return;
    m_type = type;
    UpdateControls();
}

std::vector<vcCadObject*> uiDistortComponentPresenter::SelectedObjects(BramlexCadDoc& doc)
{
    return doc.GetSelectionList().ToVector();
}

std::vector<UUID> uiDistortComponentPresenter::SelectedComponents(BramlexCadDoc& doc)
{
    // Without a model manager the list stays empty, which callers read as a selection of vectors
    // only.
    std::vector<UUID> ids;
    if (BramlexModelManager* manager = doc.GetModelManager())
        manager->GetSelectedNodeIds(ids, false);
    return ids;
}

vcEnvelopeDistorter* uiDistortComponentPresenter::SingleDistortion(BramlexCadDoc& doc)
{
    vcSelectionList& selection = doc.GetSelectionList();
    return selection.GetCount() == 1 ? dynamic_cast<vcEnvelopeDistorter*>(selection.GetHead()) : nullptr;
}

// A single selected distortion can be edited or converted but not distorted again, so it gets its
// own state; other selections are judged by counts and curves. Without a job or model manager the
// previous state stays and nothing is refreshed.
void uiDistortComponentPresenter::UpdateControls()
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || !doc->GetModelManager())
        return;
    Controls c;
    if (SingleDistortion(*doc)) {
        c.typesEnabled = false;
        c.applyEnabled = false;
        c.modesEnabled = true;
        c.convertEnabled = true;
        c.message = L" ";
        c.picture = 0;
        m_controls = c;
        RefreshControls();
        return;
    }
    const std::vector<vcCadObject*> objects = SelectedObjects(*doc);
    const int n = static_cast<int>(objects.size());
    const int components = static_cast<int>(SelectedComponents(*doc).size());
    // The first curve is the last object selected, the second the one before it. With three
    // objects they are objects[2] and objects[1], leaving objects[0] to be distorted.
    const bool firstUsable = n >= 1 && IsDistortableOpenContour(objects[n - 1]);
    const bool secondUsable = n >= 2 && IsDistortableOpenContour(objects[n - 2]);
    bool fit = CountsFit(m_type, n, components);
    if (m_type == 2)
        fit = fit && firstUsable && secondUsable;
    c.message = utGetString(fit ? IdsCountsFit : IdsCountsWrong);
    if (m_type == 2)
        c.message += L"\r\n" + utGetString(secondUsable ? IdsSecondCurveUsable : IdsSecondCurveUnusable);
    if (m_type >= 1)
        c.message += L"\r\n" + utGetString(firstUsable ? IdsFirstCurveUsable : IdsFirstCurveUnusable);
    // For two curves fit already includes both curve tests, so the extra condition matters only
    // for type 1.
    const bool usable = fit && (m_type == 0 || firstUsable);
    c.applyEnabled = usable;
    c.picture = usable ? PictureUsable : PictureUnusable;
    m_controls = c;
    RefreshControls();
}

void uiDistortComponentPresenter::OnTransformMode()
{
    // The mode is kept outside Controls and read through IsEditMode, so a refresh is enough and
    // the selection need not be judged again.
    m_editMode = false;
    if (BramlexCadDoc* doc = GetDoc())
        doc->ActivateSelectTool(true, true);
    RefreshControls();
}

void uiDistortComponentPresenter::OnEditEnvelopeMode()
{
    m_editMode = true;
    if (BramlexCadDoc* doc = GetDoc())
        doc->ActivateHandleEditTool();
    RefreshControls();
}

void uiDistortComponentPresenter::OnConvert()
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || !SingleDistortion(*doc))
        return;
    const std::vector<UUID> components = SelectedComponents(*doc);
    if (!components.empty()) {
        // A component envelope becomes a plain component by baking.
        BramlexModelManager* manager = doc->GetModelManager();
        // A nil id means the baking failed; the form then keeps its mode and state.
        if (!manager || utIsNilUuid(manager->PrepareComponentsForDistortion(components, true)))
            return;
    } else {
        doc->ConvertSelectionToCurves();
    }
    OnTransformMode();
    // OnTransformMode only refreshes the window, so the state has to be recomputed for the
    // converted selection.
    UpdateControls();
}

bool uiDistortComponentPresenter::ApplyDistortion()
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || !doc->GetModelManager() || doc->GetSelectionList().IsEmpty() || SingleDistortion(*doc))
        return false;
    // Both lists are copies taken up front, because the apply methods empty or shrink the
    // selection as they work. The check above guarantees at least one object, on which their
    // objects.front() relies.
    const std::vector<vcCadObject*> objects = SelectedObjects(*doc);
    const std::vector<UUID> components = SelectedComponents(*doc);
    const bool made = components.empty() ? ApplyToVectors(*doc, objects) : ApplyToComponents(*doc, objects, components);
    if (made) {
        OnEditEnvelopeMode();
        doc->RedrawView(true);
        uiGetFormShell().FocusView();
    }
    UpdateControls();
    return made;
}

bool uiDistortComponentPresenter::ApplyToVectors(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects)
{
    vcCadLayer* layer = doc.GetLayers().FindLayerByGuid(objects.front()->GetLayerId());
    if (!layer)
        layer = doc.GetLayers().GetActiveLayer();
    if (!layer)
        return false;
    // Built before the drawing or the undo list is touched, so a distorter without contents can be
    // dropped by returning.
    auto distortion = std::make_unique<vcContourEnvelopeDistorter>(objects, 10.0 * doc.GetDefaultTolerance(), m_type);
    if (!distortion->GetContents())
        return false;
    // The guide curves stay in the drawing: exactly those the envelope took from the end of the
    // selection leave it before the rest is deleted.
    vcSelectionList& selection = doc.GetSelectionList();
    // With A, B, C selected and two guides, C and then B leave the selection and A remains to be
    // deleted. The count test keeps at least one object selected, and the first unusable tail ends
    // the loop.
    for (int guide = 0; guide < m_type; ++guide) {
        if (selection.GetCount() > 1 && IsDistortableOpenContour(selection.GetTail()))
            selection.Remove(selection.GetTail(), true);
        else
            break;
    }
    // The opening and closing batch states bracket the deletion and the creation, so they belong
    // to one undo step. After DeleteSelection the pointers in objects must not be used.
    doc.AddUndoState(new umBatchUndoRedoState(KindDistort, true));
    doc.DeleteSelection();
    // On a hidden layer the new envelope would not be seen.
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    vcContourEnvelopeDistorter* added = distortion.release();
    layer->AddObject(added, true);
    doc.AddUndoState(new umVectorCreateState(KindDistort, added));
    doc.AddUndoState(new umBatchUndoRedoState(KindDistort, false));
    // Selecting the result lets SingleDistortion find it, which enables the editing modes and the
    // conversion.
    selection.AddTail(added);
    return true;
}

bool uiDistortComponentPresenter::ApplyToComponents(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects,
                                                    const std::vector<UUID>& components)
{
    BramlexModelManager* manager = doc.GetModelManager();
    const UUID layerId = objects.front()->GetLayerId();
    bool distortedAmong = false;
    for (vcCadObject* object : objects)
        distortedAmong = distortedAmong || dynamic_cast<vcComponentEnvelopeDistorter*>(object) != nullptr;
    // DistortComponent takes one target, so several components, or a selection that already holds
    // a component distortion, are first turned into one. A single plain component is used as it
    // is.
    const UUID target = components.size() > 1 || distortedAmong
                            ? manager->PrepareComponentsForDistortion(components, true)
                            : components.front();
    if (utIsNilUuid(target))
        return false;
    doc.AddUndoState(new umBatchUndoRedoState(KindDistort, true));
    // The curves are the objects besides the components, the last selected first.
    const int others = static_cast<int>(objects.size() - components.size());
    const vdContour* first = nullptr;
    const vdContour* second = nullptr;
    const size_t n = objects.size();
    if (m_type >= 1 && others >= 1 && IsDistortableOpenContour(objects[n - 1]))
        first = objects[n - 1]->GetContour();
    // With two usable curves the pair is swapped into selection order: of three objects,
    // objects[1] is passed as first and objects[2] as second.
    if (m_type == 2 && others >= 2 && first && IsDistortableOpenContour(objects[n - 2])) {
        second = first;
        first = objects[n - 2]->GetContour();
    }
    doc.GetSelectionList().Clear();
    const bool made = manager->DistortComponent(target, layerId, UUID{}, UUID{}, true, true, first, second, true);
    // Added whether or not the distortion was made, so the opened batch is closed either way.
    doc.AddUndoState(new umBatchUndoRedoState(KindDistort, false));
    return made;
}

void uiDistortComponentPresenter::OnClose()
{
    // Nothing may follow this call: the dialog owns the presenter, and closing the window can end
    // both.
    uiGetFormShell().CloseForm(m_window);
}
