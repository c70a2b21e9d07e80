/*
 * Separates the selected component objects from the rest and passes the work on them to the model
 * manager. Group and Ungroup check the whole selection first and cut it down to its components
 * only once they are sure to go ahead, because the manager's calls for them take no list of ids.
 * Merge and TraceOutline collect ids with GetIds and pass those instead.
 */
#include "document/bcdComponentSelection.h"

#include "components/BramlexModelManager.h"
#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdComponentOf.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/trace/ImgBoundaryTracer.h"
#include "import/trace/imgBoundaryFitter.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"

std::vector<GUID> bcdComponentSelection::GetIds(const vcSelectionList& selection)
{
    std::vector<GUID> ids;
    // Component objects without a component are skipped, so there may be fewer ids than selected
    // objects.
    for (vcCadObject* object : selection)
        if (vcComponentPreview* preview = ComponentOf(object); preview && preview->HasComponent())
            ids.push_back(preview->GetComponentId());
    return ids;
}

void bcdComponentSelection::DeselectAllButComponents()
{
    // Walks the vector and not the selection itself, which Remove changes during the loop.
    for (vcCadObject* object : m_selection.ToVector())
        if (!IsComponentObject(object))
            m_selection.Remove(object, false);
}

bool bcdComponentSelection::Group(bool& handled)
{
    handled = false;
    const int n = m_selection.GetCount();
    int components = 0;
    bool linked = true;
    for (vcCadObject* object : m_selection) {
        if (!IsComponentObject(object))
            continue;
        vcComponentPreview* preview = ComponentOf(object);
        cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
        // A single component object without a node keeps linked false for the rest of the loop,
        // and no group is made.
        linked = linked && node;
        // A component nested inside a group is not counted, so it weighs as one of the other
        // objects below.
        if (node && node->GetParent() == &m_manager.GetRoot())
            ++components;
    }
    if (components == 1 && n == 1) {
        handled = true;
        return false;
    }
    // Three components with two others pass; two with three do not, and handled stays false with
    // the selection untouched.
    if (components < 2 || components < n - components || n < 2 || !linked)
        return false;
    handled = true;
    const int others = n - components;
    // Equal numbers, say 2 and 2, are grouped without the message.
    if (others > 0 && others < components)
        utMessageBoxId(BramlexCadDoc::IdsOnlyComponentsGrouped, MB_USERICON);
    // The other objects stay as they are, out of the selection.
    DeselectAllButComponents();
    return m_manager.GroupSelectedComponents(BramlexModelManager::IdsGroupSuffix) != nullptr;
}

bool bcdComponentSelection::Ungroup(bool& handled)
{
    handled = false;
    bool any = false;
    for (vcCadObject* object : m_selection) {
        if (!IsComponentObject(object))
            continue;
        any = true;
        vcComponentPreview* preview = ComponentOf(object);
        cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
        // Leaves before anything is deselected, with handled still false, even if earlier
        // components were groups.
        if (!node || !node->AsGroup())
            return false;
    }
    if (!any)
        return false;
    handled = true;
    DeselectAllButComponents();
    return m_manager.UngroupSelectedComponents();
}

std::unique_ptr<vdContourGroup> bcdComponentSelection::TraceOutline(utProgressBar* progress)
{
    const std::vector<GUID> ids = GetIds(m_selection);
    if (ids.empty())
        return nullptr;
    std::unique_ptr<cmMeshModel> model = m_manager.RenderComponentsAlone(ids);
    if (!model || !model->HasGrid() || model->IsEmpty())
        return nullptr;
    auto image = std::make_unique<imgIndexedImage>(model->m_columns, model->m_rows);
    if (!image->HasPixels())
        return nullptr;
    // Makes a two-colour picture of the model: 1 where a cell has a height, 0 where it has none.
    // The values lie row by row, so with 10 columns the cell at row 2, column 3 is value 23.
    for (int row = 0; row < model->m_rows; ++row)
        for (int column = 0; column < model->m_columns; ++column)
            image->SetPixel(column, row,
                            model->GetValues()[static_cast<size_t>(row) * model->m_columns + column] ==
                                    cmMeshModel::NoHeight
                                ? 0
                                : 1);
    SetTraceCornerThreshold(1.0);
    ImgBoundaryTracer tracer(image.get(), false);
    std::unique_ptr<ImageBoundaryList> boundaries = tracer.TraceColourBoundaries(1, 2, progress);
    // A cancelled trace is dropped whole, even if boundaries came back.
    if (!boundaries || (progress && progress->IsCancelled()))
        return nullptr;
    auto contours = std::make_unique<vdContourGroup>();
    // Takes cell units to world units: with the origin at 10 and cells 0.5 wide, x = 4 becomes 10
    // + 4 * 0.5 = 12.
    const geMatrix3 toWorld = geMatrix3::Translation({model->m_originX, model->m_originY}) *
                              geMatrix3::Scaling({model->m_cellWidth, model->m_cellHeight});
    for (const auto& boundary : *boundaries) {
        std::unique_ptr<vdContour> contour = boundary ? TraceBoundaryToContour(*boundary, true, true, true, true)
                                                      : nullptr;
        if (!contour || contour->IsEmpty())
            continue;
        contour->Transform(toWorld);
        // Ownership passes to the group here.
        contours->AddContour(contour.release());
    }
    if (contours->IsEmpty())
        return nullptr;
    return contours;
}

cmInstanceNode* bcdComponentSelection::Merge(bool keep)
{
    const std::vector<GUID> ids = GetIds(m_selection);
    // The manager's last flag is the reverse of keep: true has the sources go.
    return ids.empty() ? nullptr : m_manager.MergeComponents(ids, true, true, !keep);
}
