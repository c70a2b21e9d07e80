#include "drawing/vcDrawingHost.h"

#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcComponentPreview.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vcDrawingTools.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSnapGrid.h"
#include "components/BramlexModelManager.h"
#include "geometry/geBox3.h"
#include "tools/mcMaterialBlock.h"
#include "util/utStringTable.h"

namespace {
vcDrawingHost* s_active = nullptr;
unsigned s_activation = 0;
}  // namespace

vcDrawingHost* vcDrawingHost::GetActive()
{
    return s_active;
}

void vcDrawingHost::SetActive(vcDrawingHost* host)
{
    s_active = host;
    ++s_activation;
}

unsigned vcDrawingHost::GetActivation()
{
    return s_activation;
}

void vcDrawingHost::ClearActive(const vcDrawingHost* host)
{
    if (s_active == host)
        s_active = nullptr;
}

geBox2 vcDrawingHost::GetMaterialBounds() const
{
    geBox2 box;
    const mcMaterialBlock& block = GetJobMaterialBlock();
    if (block.IsEmpty())
        return box;
    const geBox3& b = block.GetBox();
    box.AddXY(b.minX, b.minY);
    box.AddXY(b.maxX, b.maxY);
    return box;
}

bool vcDrawingHost::IsMaterialDefined() const
{
    return !GetJobMaterialBlock().IsEmpty();
}

void vcDrawingHost::UpdateSheetLayout()
{
    const mcMaterialBlock& block = GetJobMaterialBlock();
    const geBox3& box = block.GetBox();
    GetLayers().SetSheetLayout(gePoint2(box.minX, box.minY), block.GetWidth(), block.GetHeight());
}

void vcDrawingHost::ZoomToMaterial(double margin)
{
    geBox2 box = GetMaterialBounds();
    if (!m_view || box.IsEmpty())
        return;
    box.AddXY(0.0, 0.0);
    m_view->ZoomToBox(box, margin, true);
}

void vcDrawingHost::SetView(vcCadView* view)
{
    // The link runs both ways, so whichever of the two goes first leaves the other none.
    if (m_view == view)
        return;
    vcCadView* old = m_view;
    m_view = view;
    if (old && old->GetDocument() == this)
        old->SetDocument(nullptr);
    if (view && view->GetDocument() != this)
        view->SetDocument(this);
    OnChangedViewList();
}

void vcDrawingHost::Draw(vcCadView* view)
{
    if (!view)
        return;
    if (GetSnapGrid())
        DrawSnapGrid(view);
    DrawCallbacks(view, true);
    vcCadTool* tool = GetCurrentTool();
    if (tool)
        tool->Draw(view, true);
    vcCadLayerManager& layers = GetLayers();
    vcDrawLayerPasses(view, layers, !GetSelectionList().IsEmpty());
    if (layers.GetSheetCount() > 1) {
        std::wstring label;
        std::wstring first;
        utLoadString(IdsSheetLabel, label);
        utLoadString(IdsFirstSheetLabel, first);
        layers.DrawSheets(view, label, first);
    }
    if (vcGuideLineManager* guides = GetGuideLineManager())
        guides->Draw(view);
    if (tool)
        tool->Draw(view, false);
    DrawCallbacks(view, false);
}

void vcDrawingHost::DeselectAll()
{
    GetSelectionList().Clear();
    vcDrawingShell::Get().UpdateSelectionStatus();
}

int vcDrawingHost::DeselectUnsupported(uint32_t operation)
{
    vcSelectionList& selection = GetSelectionList();
    if (selection.CountUnsupported(operation) == 0)
        return 0;
    const int removed = selection.RemoveUnsupported(operation);
    vcDrawingShell::Get().UpdateSelectionStatus();
    return removed;
}

void vcDrawingHost::SelectObjectAndActivateSelectTool(vcComponentPreview* preview)
{
    vcCadObject* object = preview ? preview->GetObject() : nullptr;
    if (!object)
        return;
    GetSelectionList().Add(object, true, false);
    ActivateSelectTool(true, false);
}

void vcDrawingHost::TransformAllObjects(const geMatrix3& m)
{
    // Every component moved rebuilds the composite once, at the end.
    cmModelUpdateHold hold(GetModelManager());
    GetLayers().TransformAllObjects(m);
}

bool vcDrawingHost::AddUndoState(umUndoRedoState* state)
{
    return AddUndoState(std::unique_ptr<umUndoRedoState>(state));
}

vcCadTool* vcDrawingHost::GetCurrentTool() const
{
    return GetToolList().GetCurrentTool();
}

bool vcDrawingHost::IsToolActive(const std::wstring& name) const
{
    const vcCadTool* tool = GetCurrentTool();
    return tool && tool->IsNamed(name);
}

bool vcDrawingHost::ActivateTool(const std::wstring& name)
{
    if (IsToolActive(name))
        return true;
    GetToolList().ActivateTool(name, GetView());
    return false;
}

void vcDrawingHost::ActivateSelectTool(bool handlesShown, bool sticky)
{
    ActivateTool(L"vcSelectTool");
    if (auto* select = dynamic_cast<vcSelectTool*>(GetCurrentTool())) {
        const bool changed = select->AreHandlesShown() != handlesShown;
        select->SetHandleMode(handlesShown, sticky);
        if (changed)
            RedrawView(true);
    }
}

void vcDrawingHost::ActivateHandleEditTool()
{
    GetToolList().ActivateTool(L"vcHandleEditTool", GetView());
}

bool vcDrawingHost::IsSelectToolActive(int* mode) const
{
    if (!IsToolActive(L"vcSelectTool"))
        return false;
    if (auto* select = dynamic_cast<const vcSelectTool*>(GetCurrentTool()); select && mode)
        *mode = select->GetHandleMode();
    return true;
}

bool vcDrawingHost::IsHandleEditToolActive() const
{
    return IsToolActive(L"vcHandleEditTool");
}

vcGuideLine* vcDrawingHost::HitTestGuideLine(vcCadView* view, const gePoint2& point) const
{
    const vcGuideLineManager* guides = GetGuideLineManager();
    if (!view || !guides || !guides->AreGuidesShown())
        return nullptr;
    return guides->FindNearestGuide(point, view->pickTolerance / view->GetScale());
}

void vcDrawingHost::AddGuideLine(vcGuideLine* guide, vcCadView* view, bool redraw)
{
    vcGuideLineManager* guides = GetGuideLineManager();
    if (!guides || !guides->AddGuide(guide))
        return;
    if (view && redraw)
        view->Invalidate(true);
}

bool vcDrawingHost::RemoveGuideLine(vcCadView* view, vcGuideLine* guide, bool redraw)
{
    vcGuideLineManager* guides = GetGuideLineManager();
    if (!guides || !guides->RemoveGuide(guide))
        return false;
    if (view && redraw)
        view->Invalidate(true);
    return true;
}

vcGuideLine* vcDrawingHost::AddHorizontalGuide(vcCadView* view, const gePoint2& point)
{
    auto* guide = new vcGuideLine(point, 0.0);
    AddGuideLine(guide, view, true);
    return guide;
}

vcGuideLine* vcDrawingHost::AddVerticalGuide(vcCadView* view, const gePoint2& point)
{
    auto* guide = new vcGuideLine(point, 90.0);
    AddGuideLine(guide, view, true);
    return guide;
}

void vcDrawingHost::DeleteGuideAt(vcCadView* view, const gePoint2& point)
{
    if (vcGuideLine* guide = HitTestGuideLine(view, point); guide && RemoveGuideLine(view, guide, true))
        delete guide;
}

void vcDrawingHost::DeleteAllGuides()
{
    if (vcGuideLineManager* guides = GetGuideLineManager())
        guides->DeleteAll();
    RedrawView(true);
}
