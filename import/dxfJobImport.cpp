/*
 * Loads a DXF file or buffer through dxfImport into a layer manager of its own, then moves the
 * result into the open job. Both entry points clear the flags of the last import, read, and hand
 * over to Merge only when the read succeeded, so a failed read never reaches the job's layers.
 * Merge takes ownership of the imported layers, moves their contents across and brackets its undo
 * states in one batch. The two message methods describe the last import from its flags and from
 * the reader's tallies.
 */
#include "import/dxfJobImport.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/umUndoDocument.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/geBox2.h"
#include "util/utNumberFormat.h"

#include <memory>
#include <vector>

namespace {
// "2 HATCH, 1 TEXT"
std::wstring Listed(const std::map<std::string, std::size_t>& counts)
{
    std::wstring text;
    for (const auto& [type, n] : counts) {
        if (!text.empty()) text += L", ";
        // The type names are widened byte by byte, which is exact for ASCII names such as
        // LWPOLYLINE.
        text += std::to_wstring(n) + L" " + std::wstring(type.begin(), type.end());
    }
    return text;
}
}  // namespace

std::wstring dxfJobImport::GetFailureMessage() const
{
    // The read itself succeeded in this case, so the text comes from the reader's tallies and not
    // from a failure reason.
    if (m_nothing) {
        const dxfReader& reader = m_import.GetReader();
        if (reader.GetFound().empty()) return L"Nothing was imported: the drawing holds no entities.";
        std::wstring text = L"Nothing was imported: the drawing holds " + Listed(reader.GetFound()) + L".";
        if (!reader.GetLeftOut().empty())
            text += L" The import leaves out " + Listed(reader.GetLeftOut()) + L".";
        else
            text += L" None of it gives a vector.";
        return text;
    }
    std::wstring text = FailedText;
    if (!m_import.GetReason().empty()) text += L"\n" + m_import.GetReason();
    return text;
}

bool dxfJobImport::ImportVectorFile(const std::string& path, bool withUndo, geBox2* bounds, bool recover, bool metric,
                                    const dxfImport::RetryQuestion& retry)
{
    if (bounds) bounds->Reset();
    m_metric = metric;
    // Cleared before the read, since ImportedNothing and WasCancelled would otherwise answer for
    // an earlier import.
    m_nothing = false;
    m_stopped = false;
    if (!m_import.ReadFile(path, recover, metric, retry)) return false;
    return Merge(withUndo, bounds);
}

bool dxfJobImport::ImportVectorBuffer(std::string_view bytes, bool withUndo, geBox2* bounds, bool recover,
                                      bool metric, const dxfImport::RetryQuestion& retry)
{
    if (bounds) bounds->Reset();
    m_metric = metric;
    m_nothing = false;
    m_stopped = false;
    if (!m_import.ReadBuffer(bytes, recover, metric, retry)) return false;
    return Merge(withUndo, bounds);
}

bool dxfJobImport::Merge(bool withUndo, geBox2* bounds)
{
    vcCadLayerManager* job = m_document ? m_document->GetLayerManager() : nullptr;
    std::unique_ptr<vcCadLayerManager> imported = m_import.TakeLayerManager();
    if (!job || !imported) return false;
    // Counted before the caller is asked and before the first undo state: a drawing with layers
    // but no objects counts as nothing.
    int objects = 0;
    for (vcCadLayer* layer : imported->GetLayers()) objects += layer->GetObjectCount();
    if (objects == 0) {
        m_nothing = true;
        return false;
    }
    if (m_beforeMerge && !m_beforeMerge()) {
        m_stopped = true;
        return false;
    }
    const bool recording = withUndo && m_undo;
    if (recording) m_undo->Push(std::make_unique<umBatchUndoRedoState>(IdsVectorImport, true));
    // Measured now, because the loop below takes the objects out of the imported manager.
    if (bounds) imported->GetExtents(*bounds, false);
    vcSelectionList* selection = m_document->GetSelection();
    if (recording && selection) selection->Clear();

    veEntityGroup group;
    // The objects that reached the job, in the group's order.
    std::vector<vcCadObject*> made, layerMade;
    if (recording) made.reserve(static_cast<std::size_t>(objects));
    // A copy of the list, because RemoveLayer takes layers out of the manager while the loop runs.
    const std::list<vcCadLayer*> layers = imported->GetLayers();
    for (vcCadLayer* layer : layers) {
        // The objects are noted before they move, while their own layer still lists them.
        layerMade.clear();
        if (recording)
            for (vcCadObject* object : layer->GetObjects()) {
                group.AddGuid(object->GetGuid());
                layerMade.push_back(object);
            }
        // If the job has "0" and the drawing has "0" and "Cut", the objects of "0" join the job's
        // layer, while "Cut" moves over whole and gets a creation state of its own.
        if (vcCadLayer* same = job->FindLayerByName(layer->GetName())) {
            layer->MoveObjectsTo(same);
            made.insert(made.end(), layerMade.begin(), layerMade.end());
            continue;
        }
        vcCadLayer* moved = imported->RemoveLayer(layer);
        if (!moved) continue;
        // RemoveLayer has released the layer from the imported manager, so it belongs to this
        // method until the job accepts it, and is deleted on refusal.
        if (!job->InsertLayer(moved, -1)) {
            delete moved;
            continue;
        }
        made.insert(made.end(), layerMade.begin(), layerMade.end());
        if (recording) m_undo->Push(std::make_unique<umLayerCreateState>(IdsLayerCreated, moved));
    }
    if (recording) {
        // What was imported is selected, in the group's order: the objects are at hand, so none
        // is looked up by its identifier among all the job's.
        veSelectObjects(made, selection, true);
        m_undo->Push(std::make_unique<umVectorCreateState>(IdsVectorImport, &group));
        m_undo->Push(std::make_unique<umBatchUndoRedoState>(IdsVectorImport, false));
    }
    return true;
}

std::wstring dxfJobImport::GetStatusMessage() const
{
    const dxfReader& reader = m_import.GetReader();
    std::wstring text;
    // The exact comparison works because the reader sets the scale to precisely 1.0 when nothing
    // is to be scaled.
    if (reader.GetUnitScale() != 1.0) {
        const std::wstring factor = utReadableNumberW(reader.GetUnitScale());
        text = std::wstring(L"The drawing is in ") + dxfReader::UnitName(reader.GetDrawingUnits()) + L": scaled by " +
               factor + L" into the job's " + (m_metric ? L"millimetres." : L"inches.");
    }
    if (!reader.GetLeftOut().empty()) {
        if (!text.empty()) text += L" ";
        text += L"Left out: " + Listed(reader.GetLeftOut()) + L".";
    }
    return text;
}
