#include "drawing/vcDrawingHost.h"

#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSelectTool.h"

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
