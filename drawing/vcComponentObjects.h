// The objects that show 3D components (model previews and component envelope distortions) and the
// active component marker: layers keep them in one block at the head of their list, and pasting
// never scales them. The tests go by class name through the run-time class chain, so the drawing
// layer does not depend on the component classes.
#pragma once

class CObject;
class vcCadObjectList;
class vcComponentPreview;
class vcSelectionList;

// The object's class, or one of its bases, has that name.
bool vcIsOfClassNamed(const CObject* object, const char* className);

// A vcCadModelPreview or a vcComponentEnvelopeDistorter (or a subclass of either).
bool IsComponentObject(const CObject* object);
// A vcActiveComponentPreview (or a subclass).
bool IsActiveComponentPreview(const CObject* object);
// The component interface of a model preview, or of a component envelope's picture; none for
// anything else.
vcComponentPreview* GetComponentPreview(CObject* object);
// The list is not empty and holds a component object.
bool ListHasComponentObjects(const vcCadObjectList* list);
// Deselects every component object of the selection, each monitor told of each; answers how many.
int RemoveComponentObjectsFromSelection(vcSelectionList* selection);
