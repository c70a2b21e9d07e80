/*
 * Carries out on the open document what the component model manager asks for: measuring the job,
 * drawing pictures and envelopes, handling the selection and recording undo steps. Components and
 * their drawing objects refer to each other by GUID, so most methods first look an id up in the
 * layers or the manager and report failure when it is not there. The Push methods wrap a change in
 * an undo state and hand it to the document, and BeginUndoBatch and EndUndoBatch add the markers
 * that bracket several of them. Views, progress bars and simulation textures are passed on to the
 * document, its shell or the simulation form.
 */
#include "document/bcdModelManagerHost.h"

#include "components/BramlexModelManager.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/umBatchUndoRedoState.h"
#include "document/umComponentCreate.h"
#include "document/umComponentDelete.h"
#include "document/umComponentGroupState.h"
#include "document/umComponentObjects.h"
#include "document/umComponentUnGroupState.h"
#include "document/umVectorDeleteState.h"
#include "document/umEnvelopeDistortComponent.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "geometry/vdContour.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcComponentObjects.h"
#include "geometry/geBox3.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "document/CSimulationFormLink.h"

namespace {
// One switch shared by every host in the program, not a setting of a document.
bool g_workingPreview = true;
// The undo text of a component put under an envelope.
constexpr int32_t KindDistortComponent = 770;

// The shaded working model on the drawing: a faded bitmap the manager owns.
class bcdWorkingModelPicture : public vcCadBitmap, public cmPreviewPicture {
public:
    // Corner and size are kept beside the base class's own because ReplacePixels has to hand them
    // to SetImage again with each new image.
    bcdWorkingModelPicture(utImage* image, const gePoint2& corner, double width, double height,
                           const std::wstring& name)
        : vcCadBitmap(image, corner, width, height, name), m_corner(corner), m_width(width), m_height(height)
    {
    }
    int GetPixelWidth() const override { return vcCadBitmap::GetPixelWidth(); }
    int GetPixelHeight() const override { return vcCadBitmap::GetPixelHeight(); }
    bool ReplacePixels(std::unique_ptr<utImage> image) override
    {
        // The fade is read before the image is exchanged and set again afterwards, so a refreshed
        // picture looks as faint as the one it replaces. The new image is given away in either
        // case; a false result does not return it.
        const int fade = GetFadeLevel();
        if (!SetImage(image.release(), m_corner, m_width, m_height))
            return false;
        SetFadeLevel(fade);
        return true;
    }

private:
    gePoint2 m_corner;
    double m_width;
    double m_height;
};
}  // namespace

bool bcdModelManagerHost::GetWorkingPreviewOption() { return g_workingPreview; }
void bcdModelManagerHost::SetWorkingPreviewOption(bool on) { g_workingPreview = on; }

void bcdModelManagerHost::GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel* gridTemplate)
{
    // The document's grid is asked for even when a template follows, because the template supplies
    // only X, Y and the cell counts; the depth still comes from this box.
    m_document.GetSimulationGrid(box, columns, rows, false, 0);
    if (!gridTemplate || !gridTemplate->HasGrid())
        return;
    // The template's own grid, at the job's depth.
    const double low = box.IsEmpty() ? 0.0 : box.minZ, high = box.IsEmpty() ? 0.0 : box.maxZ;
    // Low and high were saved above because Reset drops them. Two opposite corners then rebuild
    // the box: a template at (10, 20) sized 100 by 50, in a job from Z -18 to 0, gives (10, 20,
    // -18) to (110, 70, 0). An empty job box gives a flat one at Z 0.
    box.Reset();
    box.AddPoint(gePoint3(gridTemplate->m_originX, gridTemplate->m_originY, low));
    box.AddPoint(gePoint3(gridTemplate->m_originX + gridTemplate->m_width,
                          gridTemplate->m_originY + gridTemplate->m_height, high));
    columns = gridTemplate->m_columns;
    rows = gridTemplate->m_rows;
}

double bcdModelManagerHost::GetMaterialThickness() const { return GetJobMaterialBlock().GetThickness(); }

bool bcdModelManagerHost::IsZZeroOnMaterialSurface() const
{
    // Any origin mode other than ZSurface answers false.
    return GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZSurface;
}

void bcdModelManagerHost::RedrawView() { m_document.RedrawView(true); }
void bcdModelManagerHost::Redraw3dViews() { m_document.Redraw3dViews(); }
void bcdModelManagerHost::Show3dView() { BramlexCadDoc::GetShell().Show3dView(); }

std::unique_ptr<utProgressBar> bcdModelManagerHost::CreateProgressBar(const std::wstring& text)
{
    return BramlexCadDoc::GetShell().CreateProgressBar(text);
}

bool bcdModelManagerHost::IsWorkingPreviewOn() const { return g_workingPreview; }

cmPreviewPicture* bcdModelManagerHost::CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y,
                                                            double width, double height, const std::wstring& name)
{
    auto picture = std::make_unique<bcdWorkingModelPicture>(image.release(), gePoint2(x, y), width, height, name);
    // A picture that did not get its image is destroyed on return, so the caller receives either a
    // usable picture or null.
    if (!picture->GetImage())
        return nullptr;
    picture->SetFadeLevel(vcCadBitmap::DefaultFadeLevel);
    // Ownership passes to the caller as a raw pointer.
    return picture.release();
}

vcCadLayer* bcdModelManagerHost::LayerOrActive(const GUID& layerId) const
{
    vcCadLayerManager& layers = m_document.GetLayers();
    // A nil id skips the search. The result can still be null when there is no active layer, so
    // callers have to check it.
    vcCadLayer* layer = utIsNilUuid(layerId) ? nullptr : layers.FindLayerByGuid(layerId);
    return layer ? layer : layers.GetActiveLayer();
}

bool bcdModelManagerHost::CreateComponentPreview(cmObjectNode* node, const GUID& previewId)
{
    // A missing node and a missing active layer both end as a null layer, so one test covers the
    // two.
    vcCadLayer* layer = node ? m_document.GetLayers().GetActiveLayer() : nullptr;
    if (!layer)
        return false;
    // A distorted component is shown by its envelope.
    if (auto* distorted = dynamic_cast<cmDistortedInstanceNode*>(node)) {
        // The envelope's id is not passed on from here, so it is received and dropped. With no
        // curves given, the envelope keeps the component's box.
        GUID made{};
        return PlaceComponentEnvelope(distorted, previewId, nullptr, nullptr, layer->GetGuid(), false, made);
    }
    if (!layer->IsVisible())
        layer->SetVisible(true);
    auto* preview = new vcCadModelPreview(node);
    if (!utIsNilUuid(previewId))
        preview->SetGuid(previewId);
    // Recorded only after the requested id has been set on the preview; taken earlier, the node
    // would point at an id that no object carries.
    node->SetPreviewObjectId(preview->GetGuid());
    layer->AddObject(preview, false);
    layer->NotifyChanged();
    return true;
}

bool bcdModelManagerHost::PlaceComponentEnvelope(cmDistortedInstanceNode* node, const GUID& objectId,
                                                 const vdContour* curve, const vdContour* secondCurve,
                                                 const GUID& layerId, bool select, GUID& madeId)
{
    vcCadLayer* layer = LayerOrActive(layerId);
    if (!node || !layer)
        return false;
    // Held by a unique_ptr until it goes onto the layer, so an early return cannot leak it.
    auto envelope = std::make_unique<vcComponentEnvelopeDistorter>(node);
    if (!envelope->IsValid()) {
        // The envelope lets go of the node before the return destroys it, so the order of these
        // two steps matters.
        envelope->ReleaseComponent();
        return false;
    }
    if (!utIsNilUuid(objectId))
        envelope->SetGuid(objectId);
    if (curve) {
        // Filled by BuildEnvelopeContour and used only when that returns a shape.
        int corners[4];
        std::unique_ptr<vdContour> shape(
            BuildEnvelopeContour(curve, secondCurve, envelope->GetBounds().GetHeight(), corners));
        // A curve that gives no envelope leaves the component's box.
        if (shape)
            envelope->InitialiseEnvelope(shape.get(), corners);
    }
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    // Given up by the unique_ptr before the layer takes it, so there is no second owner; the plain
    // pointer then serves for the selection and the id.
    vcComponentEnvelopeDistorter* placed = envelope.release();
    layer->AddObject(placed, false);
    layer->NotifyChanged();
    if (select)
        m_document.GetSelectionList().AddTail(placed);
    // Written on success only; a caller must not read it after a false result.
    madeId = placed->GetGuid();
    return true;
}

void bcdModelManagerHost::RecordComponentDistortion(const GUID& node, const GUID& object, const GUID& source)
{
    BramlexModelManager* manager = m_document.GetModelManager();
    auto* distorted = manager ? dynamic_cast<cmDistortedInstanceNode*>(manager->FindNode(node)) : nullptr;
    vcCadObject* envelope = m_document.GetLayers().FindObjectByGuid(object);
    // Both the distorted node and its envelope must be found. If either is missing, nothing is
    // recorded and the caller is not told, as the method returns nothing.
    if (distorted && envelope)
        m_document.AddUndoState(new umEnvelopeDistortComponent(KindDistortComponent, distorted, envelope, source));
}

void bcdModelManagerHost::FreeSimulationTextures() { CSimulationFormLink::Get().FreeTextures(); }

void bcdModelManagerHost::ApplyMaterialShading(rlfDrawableRelief* relief)
{
    CSimulationFormLink::Get().ApplyMaterialShading(relief);
}

bool bcdModelManagerHost::FindTextureByName(const std::wstring& name, std::wstring& path)
{
    return CSimulationFormLink::Get().FindTextureByName(name, path);
}

// ---- the component operations' side ----

std::vector<cmModelManagerHost::SelectedObject> bcdModelManagerHost::GetSelectedObjects()
{
    std::vector<SelectedObject> objects;
    // Gives one entry for each selected item in selection order, null items included, so positions
    // in the result match those in the selection.
    for (vcCadObject* object : m_document.GetSelectionList()) {
        SelectedObject entry;
        if (!object) {
            objects.push_back(entry);  // a null entry: nil object
            continue;
        }
        entry.object = object->GetGuid();
        entry.component = IsComponentObject(object);
        // The node id is filled in only for an object that passes both tests; otherwise it keeps
        // the value a new entry starts with.
        if (auto* preview = dynamic_cast<vcComponentPreview*>(object); preview && entry.component)
            entry.node = preview->GetComponentId();
        objects.push_back(entry);
    }
    return objects;
}

void bcdModelManagerHost::ClearSelection() { m_document.GetSelectionList().Clear(); }

bool bcdModelManagerHost::SelectObject(const GUID& object)
{
    vcCadObject* found = utIsNilUuid(object) ? nullptr : m_document.GetLayers().FindObjectDeep(object);
    // True only when the object was found and the selection list accepted it, so an unknown id
    // gives false and leaves the selection alone.
    return found && m_document.GetSelectionList().Add(found, true, false);
}

bool bcdModelManagerHost::GetComponentOfObject(const GUID& object, GUID& node)
{
    vcCadObject* found = utIsNilUuid(object) ? nullptr : m_document.GetLayers().FindObjectDeep(object);
    // The test and the cast must both succeed. On failure node keeps the caller's value.
    auto* preview = IsComponentObject(found) ? dynamic_cast<vcComponentPreview*>(found) : nullptr;
    if (!preview)
        return false;
    node = preview->GetComponentId();
    return true;
}

bool bcdModelManagerHost::DeleteComponentObject(const GUID& object)
{
    vcCadObject* found = umFindComponentObject(&m_document, object);
    // The object has to be off the drawing before it is destroyed. If it cannot be taken off, it
    // stays alive and the answer is false. This method adds no undo state itself, unlike
    // PushComponentDelete.
    if (!found || !umTakeComponentObjectOff(&m_document, found))
        return false;
    umDestroyComponentObject(found);
    return true;
}

void bcdModelManagerHost::SetModified() { m_document.SetModifiedFlag(true); }

void bcdModelManagerHost::BeginUndoBatch(int kind)
{
    // The opening marker: true begins the batch, and the matching false in EndUndoBatch closes it.
    // States pushed between the two calls belong to the batch.
    m_document.AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, true));
}

void bcdModelManagerHost::EndUndoBatch(int kind)
{
    m_document.AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, false));
}

bool bcdModelManagerHost::PushComponentCreate(int kind, cmObjectNode* instance, bool refill)
{
    // A null instance answers false before the undo history is touched.
    return instance && m_document.AddUndoState(std::make_unique<umComponentCreate>(kind, instance, refill));
}

bool bcdModelManagerHost::PushComponentDelete(int kind, const std::vector<GUID>& nodes)
{
    BramlexModelManager* manager = m_document.GetModelManager();
    if (!manager || nodes.empty())
        return false;
    // The pictures of the components go in the same step, after the components: undone, the
    // components are back before their pictures are drawn.
    vcCadObjectList pictures(false);
    // Gathered before the delete state is built, because each picture's id is read from a node
    // that must still be found in the manager. Components without a picture are passed over: of
    // three components, two with pictures, all three go into the delete state and two into the
    // picture state.
    for (const GUID& guid : nodes)
        if (const cmObjectNode* node = manager->FindNode(guid); node && node->HasPreviewObject())
            if (vcCadObject* picture = umFindComponentObject(&m_document, node->GetPreviewObjectId()))
                pictures.AddTail(picture);
    auto state = std::make_unique<umComponentDelete>(kind, &m_document, nodes);
    // When no node could be taken into the state, it is dropped here, before anything has reached
    // the undo history or any picture has been removed.
    if (!state->HasNodes())
        return false;
    m_document.AddUndoState(std::move(state));
    if (!pictures.IsEmpty()) {
        // Built while the pictures are still whole and on the drawing; only afterwards are they
        // taken off and destroyed. The reverse order would hand the state dead objects.
        m_document.AddUndoState(std::make_unique<umVectorDeleteState>(kind, &pictures));
        // Walks a separate vector of the pictures, so the loop does not depend on the list staying
        // unchanged while its objects go.
        for (vcCadObject* picture : pictures.ToVector()) {
            umTakeComponentObjectOff(&m_document, picture);
            umDestroyComponentObject(picture);
        }
    }
    return true;
}

bool bcdModelManagerHost::PushComponentGroup(int kind, const GUID& groupPreview, const GUID& group,
                                             const std::vector<GUID>& memberPreviews,
                                             const std::vector<GUID>& rootOrder)
{
    // Previews, group and members are all passed as ids, with no pointers to nodes or drawing
    // objects. The result is the document's answer to taking the state.
    return m_document.AddUndoState(
        std::make_unique<umComponentGroupState>(kind, &m_document, groupPreview, group, memberPreviews, rootOrder));
}

bool bcdModelManagerHost::PushComponentUngroup(int kind, const GUID& groupPreview,
                                               const std::vector<GUID>& memberPreviews, cmObjectNode* group,
                                               const std::vector<GUID>& members, const GUID& position)
{
    // Unlike grouping, this hands over the group node itself along with the ids of its members and
    // previews.
    return m_document.AddUndoState(std::make_unique<umComponentUnGroupState>(kind, &m_document, groupPreview,
                                                                             memberPreviews, group, members, position));
}
