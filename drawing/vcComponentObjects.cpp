/*
 * Tells component objects from the rest of the drawing and takes them out of a selection. The
 * yes-or-no tests compare runtime class names, while GetComponentPreview casts, since it hands
 * back the object.
 */
#include "drawing/vcComponentObjects.h"

#include <cstring>

#include <vector>

#include "drawing/vcCadModelPreview.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "drawing/vcSelectionList.h"
#include "platform/CObject.h"

bool vcIsOfClassNamed(const CObject* object, const char* name)
{
    if (!object)
        return false;
    // Climbs from the object's own class to the root, so an object of a derived class matches its
    // base's name too.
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

vcComponentPreview* GetComponentPreview(CObject* object)
{
    if (auto* preview = dynamic_cast<vcCadModelPreview*>(object))
        return preview;
    // An envelope answers with its contents, which can be null although IsComponentObject is true
    // for it.
    if (auto* envelope = dynamic_cast<vcComponentEnvelopeDistorter*>(object))
        return envelope->GetComponentContents();
    return nullptr;
}

bool ListHasComponentObjects(const vcCadObjectList* list)
{
    if (!list || list->IsEmpty())
        return false;
    for (vcCadObject* object : *list)
        if (IsComponentObject(object))
            return true;
    return false;
}

int RemoveComponentObjectsFromSelection(vcSelectionList* selection)
{
    if (!selection)
        return 0;
    // Gathered first, because removing during the walk would disturb the list being walked.
    std::vector<vcCadObject*> found;
    for (vcCadObject* object : *selection)
        if (IsComponentObject(object))
            found.push_back(object);
    int removed = 0;
    for (vcCadObject* object : found)
        removed += selection->Remove(object, true) ? 1 : 0;
    // Called once after the loop, and not at all when nothing was removed.
    if (removed > 0)
        selection->NotifyChanged();
    return removed;
}
