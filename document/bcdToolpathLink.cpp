/*
 * Forwards the engine's calls to one document, held by reference, so the document must outlive the
 * link. Most methods hand the call straight on. Cloning an outline does its own work: it goes from
 * the group's selection to a copy, then to the active layer, an undo step and a new selection. The
 * GUID it returns can be given to AddToolpathToOutline, which finds the outline again by it.
 */
#include "document/bcdToolpathLink.h"

#include "components/BramlexModelManager.h"

#include "document/BramlexCadDoc.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

bcdToolpathLink::bcdToolpathLink(BramlexCadDoc& document)
    : mcToolpathMonitor(&document.GetToolpaths()), m_document(document)
{
    mcSetActiveToolpathDocument(this);
}

bcdToolpathLink::~bcdToolpathLink()
{
    // Another link may have registered since; its registration has to survive the end of this one.
    if (mcGetActiveToolpathDocument() == this)
        mcSetActiveToolpathDocument(nullptr);
}

void bcdToolpathLink::OnToolpathRemoved(mcToolpath* toolpath)
{
    if (toolpath)
        m_document.OnToolpathRemoved(toolpath->GetUUID());
}

void bcdToolpathLink::SelectEntityGroup(const veEntityGroup* group)
{
    m_document.SelectEntityGroup(group);
}

void bcdToolpathLink::ActivateSelectTool(int mode)
{
    m_document.ActivateSelectTool(mode != 0, true);
}

void bcdToolpathLink::CloseDrawingForm()
{
    m_document.CloseDrawingForm();
}

bool bcdToolpathLink::FindToolpathPreview(const UUID& toolpath)
{
    return m_document.FindToolpathPreview(toolpath) != nullptr;
}

void bcdToolpathLink::RedrawView(bool erase)
{
    m_document.RedrawView(erase);
}

void bcdToolpathLink::DeselectAll()
{
    m_document.DeselectAll();
}

void bcdToolpathLink::SetModified()
{
    m_document.SetModifiedFlag(true);
}

UUID bcdToolpathLink::CloneToolpathOutline(const veEntityGroup* group)
{
    // The string of the copy's undo step.
    constexpr int32_t kCopyOutline = 378;
    // The outline is found by way of the selection, so a call that fails further down may already
    // have changed what is selected.
    if (!group || !m_document.SelectEntityGroup(group))
        return UUID{};
    vcSelectionList& selection = m_document.GetSelectionList();
    // Two objects, or a single one that is no outline, leave nothing to copy.
    auto* outline = selection.GetCount() == 1 ? dynamic_cast<vcCadToolpathOutline*>(selection.GetHead()) : nullptr;
    std::unique_ptr<vcCadToolpathOutline> copy(outline ? outline->CloneOutline() : nullptr);
    vcCadLayer* layer = m_document.GetLayers().GetActiveLayer();
    if (!copy || !layer)
        return UUID{};
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    // release() ends the unique_ptr's ownership, so the checks that can return early have to stand
    // above it.
    vcCadToolpathOutline* placed = copy.release();
    layer->AddObject(placed, true);
    m_document.AddUndoState(std::make_unique<umVectorCreateState>(kCopyOutline, placed));
    selection.Clear();
    selection.AddTail(placed);
    m_document.RedrawView(true);
    return placed->GetGuid();
}

void bcdToolpathLink::AddToolpathToOutline(const UUID& outline, const UUID& toolpath)
{
    // An unknown GUID, or that of another kind of object, changes nothing.
    if (auto* object = dynamic_cast<vcCadToolpathOutline*>(m_document.GetLayers().FindObjectByGuid(outline)))
        object->AddToolpathId(toolpath);
}

cmMeshModel* bcdGetProjectionModel(const BramlexCadDoc* document)
{
    // The job's composite model: what the components add up to. None before the first rebuild.
    BramlexModelManager* manager = document ? document->GetModelManager() : nullptr;
    return manager ? manager->GetCompositeModel() : nullptr;
}
