#include "import/dxfJobImport.h"

#include "document/umBatchUndoRedoState.h"
#include "document/umLayerCreateState.h"
#include "document/umUndoDocument.h"
#include "document/umUndoRedoManager.h"
#include "document/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "geometry/geBox2.h"

#include <memory>

std::wstring dxfJobImport::GetFailureMessage() const
{
    std::wstring text = FailedText;
    if (!m_import.GetReason().empty()) text += L"\n" + m_import.GetReason();
    return text;
}

bool dxfJobImport::ImportVectorFile(const std::string& path, bool withUndo, geBox2* bounds, bool recover, bool metric,
                                    const dxfImport::RetryQuestion& retry)
{
    if (bounds) bounds->Reset();
    if (!m_import.ReadFile(path, recover, metric, retry)) return false;
    return Merge(withUndo, bounds);
}

bool dxfJobImport::ImportVectorBuffer(std::string_view bytes, bool withUndo, geBox2* bounds, bool recover,
                                      bool metric, const dxfImport::RetryQuestion& retry)
{
    if (bounds) bounds->Reset();
    if (!m_import.ReadBuffer(bytes, recover, metric, retry)) return false;
    return Merge(withUndo, bounds);
}

bool dxfJobImport::Merge(bool withUndo, geBox2* bounds)
{
    vcCadLayerManager* job = m_document ? m_document->GetLayerManager() : nullptr;
    std::unique_ptr<vcCadLayerManager> imported = m_import.TakeLayerManager();
    if (!job || !imported) return false;
    const bool recording = withUndo && m_undo;
    if (recording) m_undo->Push(std::make_unique<umBatchUndoRedoState>(IdsVectorImport, true));
    if (bounds) imported->GetExtents(*bounds, false);
    vcSelectionList* selection = m_document->GetSelection();
    if (recording && selection) selection->Clear();

    veEntityGroup group;
    const std::list<vcCadLayer*> layers = imported->GetLayers();
    for (vcCadLayer* layer : layers) {
        if (recording)
            for (vcCadObject* object : layer->GetObjects()) group.AddGuid(object->GetGuid());
        if (vcCadLayer* same = job->FindLayerByName(layer->GetName())) {
            layer->MoveObjectsTo(same);
            continue;
        }
        vcCadLayer* moved = imported->RemoveLayer(layer);
        if (!moved) continue;
        if (!job->InsertLayer(moved, -1)) {
            delete moved;
            continue;
        }
        if (recording) m_undo->Push(std::make_unique<umLayerCreateState>(IdsLayerCreated, moved));
    }
    if (recording) {
        if (selection) group.SetSelected(job, selection, true);
        m_undo->Push(std::make_unique<umVectorCreateState>(IdsVectorImport, &group));
        m_undo->Push(std::make_unique<umBatchUndoRedoState>(IdsVectorImport, false));
    }
    return true;
}
