/*
 * Carries out the document-wide work of a drawing: it tracks the active host, links to the view,
 * paints it and switches tools. Layers, selection, tools, guides and material come through
 * accessors, and the code here coordinates them. Draw paints grid, callbacks and tool below the
 * layers, then sheets, guides, the tool again and callbacks above them. The active host and the
 * activation counter are shared by all hosts.
 */
#include "drawing/vcDrawingHost.h"

#include "drawing/vcCadTool.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcComponentPreview.h"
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

vcToolpathPreviewHost* vcToolpathPreviewHost::GetActive()
{
    return s_active;
}

void vcDrawingHost::SetActive(vcDrawingHost* host)
{
    s_active = host;
    // Counts every call, even one that sets the same host or null, so comparing two readings shows
    // whether an activation came between them; ClearActive leaves the count alone.
    ++s_activation;
}

unsigned vcDrawingHost::GetActivation()
{
    return s_activation;
}

void vcDrawingHost::ClearActive(const vcDrawingHost* host)
{
    // A host that is no longer the active one must not clear its successor.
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
    // The origin is added after the empty check, which it would otherwise defeat: material from
    // (100, 100) to (300, 200) zooms to the box from (0, 0) to (300, 200).
    box.AddXY(0.0, 0.0);
    m_view->ZoomToBox(box, margin, true);
}

void vcDrawingHost::SetView(vcCadView* view)
{
    // The link runs both ways, so whichever of the two goes first leaves the other none.
    if (m_view == view)
        return;
    // m_view changes before either view is told, so a call back into SetView with the new view
    // returns at the check above. The old view is unlinked only if it still points here, which
    // spares one already given to another document.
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
    DrawBeforeObjects(view);
    vcDrawLayerPasses(view, GetLayers(), !GetSelectionList().IsEmpty());
    DrawAfterObjects(view);
}

void vcDrawingHost::DrawBeforeObjects(vcCadView* view)
{
    if (GetSnapGrid())
        DrawSnapGrid(view);
    DrawCallbacks(view, true);
    if (vcCadTool* tool = GetCurrentTool())
        tool->Draw(view, true);
}

void vcDrawingHost::DrawAfterObjects(vcCadView* view)
{
    vcCadLayerManager& layers = GetLayers();
    if (layers.GetSheetCount() > 1) {
        std::wstring label;
        std::wstring first;
        utLoadString(IdsSheetLabel, label);
        utLoadString(IdsFirstSheetLabel, first);
        layers.DrawSheets(view, label, first);
    }
    if (vcGuideLineManager* guides = GetGuideLineManager())
        guides->Draw(view);
    if (vcCadTool* tool = GetCurrentTool())
        tool->Draw(view, false);
    DrawCallbacks(view, false);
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

bool vcDrawingHost::ActivateTool(const std::wstring& name)
{
    // True means the tool was already active; false means activation was just requested, not that
    // it failed.
    if (IsToolActive(name))
        return true;
    GetToolList().ActivateTool(name, GetView());
    return false;
}

void vcDrawingHost::ActivateSelectTool(bool handlesShown, bool sticky)
{
    ActivateTool(L"vcSelectTool");
    // The cast fails when another tool is current, and the handle mode is then left alone. The old
    // state is read before SetHandleMode replaces it, so only a real change redraws.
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

void vcDrawingHost::DeleteAllGuides()
{
    if (vcGuideLineManager* guides = GetGuideLineManager(); guides && !guides->GetGuides().empty()) {
        // GuidesChanged is reported only when there were guides to delete; the redraw below
        // happens either way.
        guides->DeleteAll();
        GuidesChanged();
    }
    RedrawView(true);
}
