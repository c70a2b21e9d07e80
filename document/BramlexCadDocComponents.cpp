// The document's component commands: grouping, ungrouping and deleting the components shown on
// the drawing, component files dropped on the view, tracing the components' outline, components
// of the simulated material, merging components and the composite model's volume. The work lives
// with the components: the model manager (reading component files, rendering components alone,
// the simulated material's component, merging) and bcdComponentSelection (the selected
// components, their outline); the document adds the undo steps, the selection, the redraw and the
// messages.
#include <cmath>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdComponentOf.h"
#include "document/bcdComponentSelection.h"
#include "document/bcdFormatText.h"
#include "document/bcdSiblingFiles.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umBatchUndoRedoState.h"
#include "document/umComponentCreate.h"
#include "document/umComponentDelete.h"
#include "document/umComponentImport.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "geometry/vdContourGroup.h"
#include "platform/vcKeyState.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

// ---- delete ----

bool BramlexCadDoc::TakeOutSelectedComponents(int kind)
{
    if (!m_manager)
        return false;
    std::vector<GUID> nodes = bcdComponentSelection::GetIds(m_selection);
    if (nodes.empty())
        return false;
    // Their pictures' delete state follows; undone, the components come back after them.
    auto state = std::make_unique<umComponentDelete>(kind, this, nodes);
    return state->HasNodes() && AddUndoState(std::move(state));
}

// ---- component files ----

bool BramlexCadDoc::ImportComponentFile(const std::wstring& path, const std::wstring& name, int /*ignored*/,
                                        const vcPixel* dropPoint, bool select)
{
    if (!m_manager)
        return false;
    cmModelUpdateHold hold(m_manager.get());
    double scale = 1.0;
    cmObjectNode* node = m_manager->InsertClipartFile(path, name, GetJobMaterialBlock().IsMetric(), scale);
    if (!node)
        return false;
    vcComponentPreview* preview = ComponentOf(m_layers.FindObjectByGuid(node->GetPreviewObjectId()));
    if (scale != 1.0 && preview)
        preview->RebuildImage();
    if (dropPoint && preview)
        PlaceObjectAtScreenPoint(*dropPoint, preview);
    if (select && preview) {
        m_selection.Clear();
        SelectObjectAndActivateSelectTool(preview);
    }
    AddUndoState(std::make_unique<umComponentImport>(KindImportComponent, this, node,
                                                     preview ? preview->GetObject() : nullptr));
    RedrawView(true);
    return true;
}

bool BramlexCadDoc::ImportProjectAsComponent(const std::wstring& path, const std::wstring& name,
                                             const vcPixel* dropPoint, bool select)
{
    if (!m_manager)
        return false;
    std::unique_ptr<cmModelNode> loaded = bcdSiblingFiles(*this).ReadComponentModel(path, name);
    if (!loaded || !loaded->GetMesh())
        return false;
    cmInstanceNode* instance = nullptr;
    {
        cmModelUpdateHold hold(m_manager.get());
        // A master of its own with one instance, pictured on the active layer; the undo state
        // below is the import's, pushed once the component stands where it was dropped.
        instance = m_manager->CreateComponentFromModel(loaded->GetMesh(), cmCombineAdd, true, name, false, nullptr,
                                                       true, false);
    }
    loaded.reset();
    if (!instance)
        return false;
    vcComponentPreview* preview = ComponentOf(m_layers.FindObjectByGuid(instance->GetPreviewObjectId()));
    if (dropPoint && preview)
        PlaceObjectAtScreenPoint(*dropPoint, preview);
    if (select && preview)
        SelectObjectAndActivateSelectTool(preview);
    AddUndoState(std::make_unique<umComponentCreate>(KindImportComponent, instance, false));
    RedrawView(true);
    return true;
}

bool BramlexCadDoc::PlaceObjectAtScreenPoint(const vcPixel& point, vcComponentPreview* preview)
{
    if (!preview || !GetView())
        return false;
    const gePoint2 world = GetView()->ClientToWorld(point);
    if (world.IsUnset())
        return true;
    geBox2 box;
    if (!preview->GetBounds(&box) || box.IsEmpty())
        return true;
    const gePoint2 centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    preview->Transform(geMatrix3::Translation({world.x - centre.x, world.y - centre.y}));
    return true;
}

// ---- 33355: the components' outline ----

void BramlexCadDoc::OnTraceComponents()
{
    if (IsAppWorking() || !m_manager)
        return;
    utWorkingFlag working;
    std::unique_ptr<utProgressBar> progress = GetShell().CreateProgressBar(utGetString(IdsTraceProgress));
    if (bcdComponentSelection::GetIds(m_selection).empty()) {
        utMessageBoxId(IdsNoComponentSelected, StyleNotice);
        return;
    }
    std::unique_ptr<vdContourGroup> contours =
        bcdComponentSelection(m_selection, *m_manager).TraceOutline(progress.get());
    progress.reset();
    if (!contours)
        return;
    if (contours->GetCount() == 1) {
        vcCadLayer* layer = m_layers.GetActiveLayer();
        if (!layer)
            return;
        if (!layer->IsVisible()) {
            layer->SetVisible(true);
            layer->NotifyChanged();
        }
        auto* object = new vcCadContour(contours->RemoveFirstContour());
        layer->AddObject(object, true);
        AddUndoState(std::make_unique<umVectorCreateState>(KindTraceOutline, object));
    } else {
        AddContourGroup(contours.release(), true, true, KindTraceOutline, false, nullptr, -1);
    }
    RedrawView(true);
}

// ---- 33247: a component of the simulated material ----

bool BramlexCadDoc::CanMakeComponentFromSimulation() const
{
    return !IsAppWorking() && m_manager && m_manager->GetSimulationRelief();
}

void BramlexCadDoc::OnComponentFromSimulation()
{
    if (!CanMakeComponentFromSimulation())
        return;
    const bool less = vcIsKeyDown(VK_CONTROL), onlyOver = vcIsKeyDown(VK_SHIFT) && !less;
    // Without a composite model the variants have nothing to go by and the material is taken as
    // it is.
    const std::unique_ptr<cmMeshModel> copy = m_manager->MakeSimulationComponentModel(less, onlyOver);
    if (!copy)
        return;
    m_manager->AddComponentFromModel(copy.get(), utGetString(IdsSimulationComponent));
}

// ---- 33332: merging ----

void BramlexCadDoc::OnMergeComponents()
{
    if (!m_manager || IsAppWorking())
        return;
    const bool keep = vcIsKeyDown(VK_CONTROL);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(BramlexModelManager::KindMergeComponents, true));
    cmInstanceNode* made = bcdComponentSelection(m_selection, *m_manager).Merge(keep);
    if (made && keep) {
        m_selection.Clear();
        GetShell().UpdateSelectionStatus();
    }
    AddUndoState(std::make_unique<umBatchUndoRedoState>(BramlexModelManager::KindMergeComponents, false));
    if (made)
        if (vcCadObject* picture = m_layers.FindObjectByGuid(made->GetPreviewObjectId())) {
            m_selection.Add(picture, true, false);
            GetShell().UpdateSelectionStatus();
        }
    RedrawView(true);
}

// ---- 33385: the volume ----

void BramlexCadDoc::OnModelVolume()
{
    cmMeshModel* composite = m_manager ? m_manager->GetCompositeModel() : nullptr;
    if (!composite)
        return;
    const bool metric = GetJobMaterialBlock().IsMetric();
    utMessageBox(bcdFormatText(VolumeFormat, composite->GetVolumeAboveBase(), metric ? "cubic mm" : "cubic inches"),
                 StyleNotice);
}
