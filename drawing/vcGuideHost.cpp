/*
 * Passes guide edits on to the job's guide list and reports those that took effect. Adding and
 * removing go through AddGuideLine and RemoveGuideLine, which call GuidesChanged and then repaint
 * on request; the other add and delete methods build on these two. The list owns a guide from the
 * moment it is added until it is removed.
 */
#include "drawing/vcGuideHost.h"

#include "drawing/vcCadView.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"

vcGuideLine* vcGuideHost::HitTestGuideLine(vcCadView* view, const gePoint2& point) const
{
    const vcGuideLineManager* guides = GetGuideLineManager();
    if (!view || !guides || !guides->AreGuidesShown())
        return nullptr;
    // The pick distance is divided by the scale to get drawing units: 6 at scale 2 reaches 3
    // units.
    return guides->FindNearestGuide(point, view->pickTolerance / view->GetScale());
}

void vcGuideHost::AddGuideLine(vcGuideLine* guide, vcCadView* view, bool redraw)
{
    vcGuideLineManager* guides = GetGuideLineManager();
    if (!guides || !guides->AddGuide(guide))
        return;
    GuidesChanged();
    if (view && redraw)
        view->Invalidate(true);
}

bool vcGuideHost::RemoveGuideLine(vcCadView* view, vcGuideLine* guide, bool redraw)
{
    vcGuideLineManager* guides = GetGuideLineManager();
    if (!guides || !guides->RemoveGuide(guide))
        return false;
    GuidesChanged();
    if (view && redraw)
        view->Invalidate(true);
    return true;
}

vcGuideLine* vcGuideHost::AddHorizontalGuide(vcCadView* view, const gePoint2& point)
{
    auto* guide = new vcGuideLine(point, 0.0);
    AddGuideLine(guide, view, true);
    return guide;
}

vcGuideLine* vcGuideHost::AddVerticalGuide(vcCadView* view, const gePoint2& point)
{
    auto* guide = new vcGuideLine(point, 90.0);
    AddGuideLine(guide, view, true);
    return guide;
}

void vcGuideHost::DeleteGuideAt(vcCadView* view, const gePoint2& point)
{
    // Removal hands the guide back to the caller, so it is deleted here once it has left the list.
    if (vcGuideLine* guide = HitTestGuideLine(view, point); guide && RemoveGuideLine(view, guide, true))
        delete guide;
}
