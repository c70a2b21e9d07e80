// The document's side of the 3D view: a double-click there picks the component under the pointer
// and selects it on the drawing.
#include "components/BramlexModelManager.h"
#include "components/cmMeshModel.h"
#include "components/cmObjectNode.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadObject.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dGraphicsView.h"
#include "geometry/gePoint3.h"

int BramlexCadDoc::GetViewCount() const
{
    return (GetView() ? 1 : 0) + (theDrawableList.GetView() ? 1 : 0);
}

void BramlexCadDoc::OnChangedViewList()
{
    // Both views: the 3D one answers double-clicks for this job. The view keeps each handler once.
    if (m_closing || GetViewCount() != 2)
        return;
    if (b3dGraphicsView* view = theDrawableList.GetView()) {
        view->AddLButtonDblClkCallback(&BramlexCadDoc::On3dLButtonDblClk, this);
        view->AddRButtonDblClkCallback(&BramlexCadDoc::On3dRButtonDblClk, this);
    }
}

namespace {
// The document a handler was given, when it is still the open job with its model.
BramlexCadDoc* HandlerDocument(b3dViewDocument* data)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    if (!doc || static_cast<b3dViewDocument*>(doc) != data || !doc->GetModelManager())
        return nullptr;
    return doc;
}
}  // namespace

bool BramlexCadDoc::On3dLButtonDblClk(b3dGraphicsView* view, unsigned keyFlags, int x, int y,
                                      const b3dViewEventRecord&, b3dViewDocument* data)
{
    BramlexCadDoc* doc = HandlerDocument(data);
    if (!doc)
        return false;
    gePoint3 point;
    const bool hit = theDrawableList.Pick(view, x, y, &point);
    doc->ToggleComponentAtPoint(hit ? &point : nullptr, keyFlags);
    return true;
}

bool BramlexCadDoc::On3dRButtonDblClk(b3dGraphicsView* view, unsigned, int x, int y, const b3dViewEventRecord&,
                                      b3dViewDocument* data)
{
    BramlexCadDoc* doc = HandlerDocument(data);
    if (!doc)
        return false;
    gePoint3 point;
    const bool hit = theDrawableList.Pick(view, x, y, &point);
    doc->FindComponentAtPoint(hit ? &point : nullptr);
    return true;
}

cmObjectNode* BramlexCadDoc::FindComponentAtPoint(const gePoint3* point) const
{
    if (!point || !m_manager)
        return nullptr;
    const cmMeshModel* composite = m_manager->GetCompositeModel();
    if (!composite || composite->GetHeightAt(point->x, point->y) == cmMeshModel::NoHeight)
        return nullptr;
    return m_manager->FindNodeAtPoint(gePoint2(point->x, point->y));
}

void BramlexCadDoc::ToggleComponentAtPoint(const gePoint3* point, unsigned keyFlags)
{
    cmObjectNode* node = FindComponentAtPoint(point);
    if (!node) {
        DeselectAll();
        RedrawView(true);
        return;
    }
    // The component is selected through its picture on the drawing; one without a picture
    // only in the component tree.
    vcCadObject* picture = node->HasPreviewObject() ? m_layers.FindObjectByGuid(node->GetPreviewObjectId()) : nullptr;
    const bool selected = picture ? picture->IsSelected() : node->IsSelected();
    if (selected) {
        if (picture)
            m_selection.Remove(picture, false);
        else
            node->SetSelected(false);
    } else {
        if (!(keyFlags & 4))
            m_selection.Clear();
        if (picture)
            m_selection.Add(picture, true, false);
        else
            node->SetSelected(true);
    }
    GetShell().UpdateSelectionStatus();
    RedrawView(true);
}
