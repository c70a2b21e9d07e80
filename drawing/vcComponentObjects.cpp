#include "drawing/vcComponentObjects.h"

#include <cstring>

#include "platform/CObject.h"

bool vcIsOfClassNamed(const CObject* object, const char* name)
{
    if (!object)
        return false;
    for (const CRuntimeClass* cls = object->GetRuntimeClass(); cls; cls = cls->m_pBaseClass)
        if (std::strcmp(cls->m_lpszClassName, name) == 0)
            return true;
    return false;
}

bool IsComponentObject(const CObject* object)
{
    return vcIsOfClassNamed(object, "vcCadModelPreview") || vcIsOfClassNamed(object, "vcComponentEnvelopeDistorter");
}

bool IsActiveComponentPreview(const CObject* object)
{
    return vcIsOfClassNamed(object, "vcActiveComponentPreview");
}
