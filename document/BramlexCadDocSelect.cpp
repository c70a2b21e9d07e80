// The document's selection rules: open vectors, duplicate vectors, the active layer's objects and
// what the geometry filter picks.
#include <cmath>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectIndex.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "platform/vcKeyState.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

namespace {
constexpr unsigned StyleNotice = MB_USERICON;

// Open, or closed by two spans that enclose nothing: a line drawn there and back.
bool IsOpenVector(vcCadObject* object)
{
    auto* contour = dynamic_cast<vcCadContour*>(object);
    const vdContour* c = contour ? contour->GetContour() : nullptr;
    if (!c)
        return false;
    return !c->IsClosed() || (c->GetSpanCount() == 2 && std::abs(c->GetSignedArea()) < 1e-6);
}

bool IsSelectableLayer(const vcCadLayer* layer)
{
    return layer->IsVisible() && !layer->IsLocked() && !layer->IsSystemLayer();
}
}  // namespace

void BramlexCadDoc::OnSelectOpenVectors()
{
    if (IsAppWorking())
        return;
    m_selection.Clear();
    const int sheet = m_layers.GetCurrentSheet();
    for (vcCadLayer* layer : m_layers.GetLayers()) {
        if (!IsSelectableLayer(layer))
            continue;
        for (vcCadObject* object : layer->GetObjects())
            if (object->GetSheetIndex() == sheet && IsOpenVector(object))
                m_selection.Add(object, true, false);
    }
    // The cleared selection is drawn either way.
    RedrawView(true);
    if (m_selection.IsEmpty())
        utMessageBoxId(IdsNoOpenVectors, StyleNotice);
    else
        GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectDuplicateVectors()
{
    if (IsAppWorking())
        return;
    SelectAll(false, false, false);
    std::unique_ptr<vdContourGroup> contours(GetSelectionAsContourGroup(nullptr, true));
    if (!contours) {
        m_selection.Clear();
        RedrawView(true);
        return;
    }
    const int before = contours->GetCount();
    contours->RemoveDuplicates(GetDuplicateTolerance());
    if (contours->GetCount() == before) {
        utMessageBoxId(IdsNoDuplicates, StyleNotice);
        m_selection.Clear();
        RedrawView(true);
        return;
    }
    // What remains in the group is one of each: those objects leave the selection, the
    // duplicates stay.
    const vcCadObjectIndex index(&m_layers);
    for (const vdContour* contour : contours->GetContours())
        if (vcCadObject* object = index.Find(contour->GetUuid()))
            object->SetSelected(false);
    m_selection.ClearWithoutDeselecting();
    for (vcCadLayer* layer : m_layers.GetLayers())
        for (vcCadObject* object : layer->GetObjects())
            if (object->IsSelected())
                m_selection.Add(object, true, false);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectCurrentLayer()
{
    if (IsAppWorking())
        return;
    if (!vcIsKeyDown(VK_SHIFT))
        m_selection.Clear();
    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (layer && layer->IsVisible() && !layer->IsLocked()) {
        const int sheet = m_layers.GetCurrentSheet();
        for (vcCadObject* object : layer->GetObjects())
            if (object->GetSheetIndex() == sheet && !object->IsBitmapObject() &&
                !vcIsOfClassNamed(object, "vcCadToolpathOutline") && !object->IsSelected())
                m_selection.Add(object, true, true);
    }
    m_selection.NotifyChanged();
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

void BramlexCadDoc::OnSelectByFilter()
{
    if (IsAppWorking())
        return;
    vcGeometryFilter filter;
    if (!uiRunGeometrySelector(filter, nullptr))
        return;
    int open = 0, closed = 0;
    const std::unique_ptr<veEntityGroup> matching(filter.SelectMatching(&m_layers, open, closed));
    if (!matching)
        return;
    veSelectGroup(*matching, &m_layers, &m_selection, true);
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}
