// The document's component commands: grouping, ungrouping and deleting the components shown on
// the drawing, component files dropped on the view, tracing the components' outline, components
// of the simulated material, merging components and the composite model's volume.
#include <cmath>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmClipartData.h"
#include "components/cmClipartFile.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdComponentSelection.h"
#include "document/bcdFormatText.h"
#include "document/umBatchUndoRedoState.h"
#include "document/umComponentCreate.h"
#include "document/umComponentDelete.h"
#include "document/umComponentImport.h"
#include "document/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/ImgBoundaryTracer.h"
#include "import/imgBoundaryFitter.h"
#include "platform/vcKeyState.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr unsigned StyleNotice = MB_USERICON;

vcComponentPreview* ComponentOf(vcCadObject* object)
{
    return IsComponentObject(object) ? dynamic_cast<vcComponentPreview*>(object) : nullptr;
}
}  // namespace

std::vector<GUID> BramlexCadDoc::GetSelectedComponentIds() const
{
    return bcdComponentSelection::GetIds(m_selection);
}

// ---- group, ungroup and delete ----

bool BramlexCadDoc::GroupSelectionComponents(bool& handled)
{
    handled = false;
    return m_manager && bcdComponentSelection(m_selection, *m_manager).Group(handled);
}

bool BramlexCadDoc::UngroupSelectionComponents(bool& handled)
{
    handled = false;
    return m_manager && bcdComponentSelection(m_selection, *m_manager).Ungroup(handled);
}

bool BramlexCadDoc::TakeOutSelectedComponents(int kind)
{
    if (!m_manager)
        return false;
    std::vector<GUID> nodes = GetSelectedComponentIds();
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
    cmClipartFile file;
    if (!file.Open(path))
        return false;
    std::unique_ptr<cmClipartData> data = file.BuildClipartData();
    if (!data || data->GetNodes().empty())
        return false;
    const int mode = data->GetNodes().front()->GetCombineMode();
    cmModelUpdateHold hold(m_manager.get());
    cmObjectNode* node = m_manager->InsertClipart(data.get(), name, mode, true, L"", nullptr, true);
    if (!node)
        return false;
    vcComponentPreview* preview = ComponentOf(m_layers.FindObjectByGuid(node->GetPreviewObjectId()));
    const double scale = data->GetScaleInto(GetJobMaterialBlock().IsMetric());
    data.reset();
    if (scale != 1.0) {
        node->Transform(geMatrix3::Scaling({scale, scale}), true);
        node->UpdateBounds();
        m_manager->UpdateBounds();
        if (preview)
            preview->RebuildImage();
        m_manager->UpdateCompositeModel(true, true);
    }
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
    std::unique_ptr<cmModelNode> loaded = ReadComponentModel(path, name);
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
    if (!preview || !m_view)
        return false;
    const gePoint2 world = m_view->ClientToWorld(point);
    if (world.IsUnset())
        return true;
    geBox2 box;
    if (!preview->GetBounds(&box) || box.IsEmpty())
        return true;
    const gePoint2 centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    preview->Transform(geMatrix3::Translation({world.x - centre.x, world.y - centre.y}));
    return true;
}

void BramlexCadDoc::SelectObjectAndActivateSelectTool(vcComponentPreview* preview)
{
    vcCadObject* object = preview ? preview->GetObject() : nullptr;
    if (!object)
        return;
    m_selection.Add(object, true, false);
    ActivateSelectTool(true, false);
}

// ---- 33355: the components' outline ----

void BramlexCadDoc::OnTraceComponents()
{
    if (IsAppWorking() || !m_manager)
        return;
    utWorkingFlag working;
    std::unique_ptr<utProgressBar> progress = GetShell().CreateProgressBar(utGetString(IdsTraceProgress));
    std::vector<GUID> ids = GetSelectedComponentIds();
    if (ids.empty()) {
        utMessageBoxId(IdsNoComponentSelected, StyleNotice);
        return;
    }
    // The selected components alone, rendered into the working relief.
    std::unique_ptr<cmMeshModel> model;
    {
        cmModelUpdateHold hold(m_manager.get());
        for (const GUID& id : ids)
            if (cmObjectNode* node = m_manager->FindNode(id))
                node->SetWorkingRenderMark(true);
        m_manager->RebuildCompositeModel();
        m_manager->RenderCompositeModel();
        if (rlfDrawableRelief* relief = m_manager->GetWorkingRelief())
            model = relief->Clone(true);
        for (const GUID& id : ids)
            if (cmObjectNode* node = m_manager->FindNode(id))
                node->SetWorkingRenderMark(false);
        m_manager->RebuildCompositeModel();
    }
    if (!model || !model->HasGrid() || model->IsEmpty())
        return;
    auto image = std::make_unique<imgIndexedImage>(model->m_columns, model->m_rows);
    if (!image->HasPixels())
        return;
    for (int row = 0; row < model->m_rows; ++row)
        for (int column = 0; column < model->m_columns; ++column)
            image->SetPixel(column, row,
                            model->GetValues()[static_cast<size_t>(row) * model->m_columns + column] ==
                                    cmMeshModel::NoHeight
                                ? 0
                                : 1);
    SetTraceCornerThreshold(1.0);
    ImgBoundaryTracer tracer(image.get(), false);
    std::unique_ptr<ImageBoundaryList> boundaries = tracer.TraceColourBoundaries(1, 2, progress.get());
    if (!boundaries || (progress && progress->IsCancelled()))
        return;
    auto contours = std::make_unique<vdContourGroup>();
    const geMatrix3 toWorld = geMatrix3::Translation({model->m_originX, model->m_originY}) *
                              geMatrix3::Scaling({model->m_cellWidth, model->m_cellHeight});
    for (const auto& boundary : *boundaries) {
        std::unique_ptr<vdContour> contour = boundary ? TraceBoundaryToContour(*boundary, true, true, true, true)
                                                      : nullptr;
        if (!contour || contour->IsEmpty())
            continue;
        contour->Transform(toWorld);
        contours->AddContour(contour.release());
    }
    progress.reset();
    if (contours->IsEmpty())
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
        SetModifiedFlag(true);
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

bool BramlexCadDoc::CanMergeComponents() const { return m_manager != nullptr; }

void BramlexCadDoc::OnMergeComponents()
{
    if (!m_manager || IsAppWorking())
        return;
    const std::vector<GUID> ids = GetSelectedComponentIds();
    const bool keep = vcIsKeyDown(VK_CONTROL);
    AddUndoState(std::make_unique<umBatchUndoRedoState>(BramlexModelManager::KindMergeComponents, true));
    cmInstanceNode* made = ids.empty() ? nullptr : m_manager->MergeComponents(ids, true, true, !keep);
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

bool BramlexCadDoc::HasCompositeModel() const { return m_manager && m_manager->GetCompositeModel(); }

void BramlexCadDoc::OnModelVolume()
{
    cmMeshModel* composite = m_manager ? m_manager->GetCompositeModel() : nullptr;
    if (!composite)
        return;
    const bool metric = GetJobMaterialBlock().IsMetric();
    utMessageBox(bcdFormatText(VolumeFormat, composite->GetVolumeAboveBase(), metric ? "cubic mm" : "cubic inches"),
                 StyleNotice);
}
