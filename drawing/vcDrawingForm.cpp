/*
 * Connects the drawing tools with forms and dialogs through a pointer and callbacks registered at
 * run time. A form set directly wins over the registered sources, which are asked anew, in order
 * of registration, on each lookup. The two dialog runners can be swapped, and while one is not
 * installed its dialog call returns at once.
 */
#include "drawing/vcDrawingForm.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

#include "drawing/vcGuideHost.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"

namespace {
vcDrawingForm* s_form = nullptr;
vcNodePropertiesRunner s_nodeProperties;
vcGuidePropertiesRunner s_guideProperties;

std::vector<vcDrawingFormSource>& Sources()
{
    // Built on first use, so a source registered during another file's static initialisation finds
    // the list ready.
    static std::vector<vcDrawingFormSource> sources;
    return sources;
}
}  // namespace

vcDrawingForm* vcGetDrawingForm()
{
    if (s_form)
        return s_form;
    for (vcDrawingFormSource source : Sources())
        if (vcDrawingForm* form = source())
            return form;
    return nullptr;
}

void vcSetDrawingForm(vcDrawingForm* form)
{
    s_form = form;
}

void vcAddDrawingFormSource(vcDrawingFormSource source)
{
    if (source)
        Sources().push_back(source);
}

vcNodePropertiesRunner vcSetNodePropertiesRunner(vcNodePropertiesRunner runner)
{
    return std::exchange(s_nodeProperties, std::move(runner));
}

vcNodeProperties vcRunNodePropertiesDialog(const gePoint2& position)
{
    if (!s_nodeProperties)
        return {};
    return s_nodeProperties(position);
}

vcGuidePropertiesRunner vcSetGuidePropertiesRunner(vcGuidePropertiesRunner runner)
{
    return std::exchange(s_guideProperties, std::move(runner));
}

void vcRunGuidePropertiesDialog(vcGuideHost& guides, vcGuideLine& guide, vcCadView* view)
{
    if (!s_guideProperties)
        return;
    // Copied before the dialog runs, since the guide may no longer exist afterwards.
    const gePoint2 position = guide.GetPosition();
    const double angle = guide.GetAngle();
    s_guideProperties(guides, guide, view);
    // The dialog may have deleted the guide (its removal says so itself) or changed it.
    const auto& all = guides.GetGuideLineManager() ? guides.GetGuideLineManager()->GetGuides()
                                                   : std::list<vcGuideLine*>{};
    // The search compares addresses only, and && stops before a guide that has left the list is
    // read. Changing the angle from 0 to 45 reports a change; closing the dialog untouched does
    // not.
    if (std::find(all.begin(), all.end(), &guide) != all.end() &&
        (guide.GetPosition().x != position.x || guide.GetPosition().y != position.y || guide.GetAngle() != angle))
        guides.GuidesChanged();
}
