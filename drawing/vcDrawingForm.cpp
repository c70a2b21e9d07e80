#include "drawing/vcDrawingForm.h"

#include <utility>
#include <vector>

namespace {
vcDrawingForm* s_form = nullptr;
vcNodePropertiesRunner s_nodeProperties;
vcGuidePropertiesRunner s_guideProperties;

std::vector<vcDrawingFormSource>& Sources()
{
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
    if (s_guideProperties)
        s_guideProperties(guides, guide, view);
}
