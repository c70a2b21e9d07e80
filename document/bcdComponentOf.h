// The component preview an object of the drawing is, or null.
#pragma once
#include "drawing/vcCadObject.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"

inline vcComponentPreview* ComponentOf(vcCadObject* object)
{
    return IsComponentObject(object) ? dynamic_cast<vcComponentPreview*>(object) : nullptr;
}
