#include "drawing/vcDrawingForm.h"

namespace {
vcDrawingForm* s_form = nullptr;
}  // namespace

vcDrawingForm* vcGetDrawingForm()
{
    return s_form;
}

void vcSetDrawingForm(vcDrawingForm* form)
{
    s_form = form;
}
