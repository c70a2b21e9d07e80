#include "drawing/vcDrawingForm.h"

#include <vector>

namespace {
vcDrawingForm* s_form = nullptr;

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
