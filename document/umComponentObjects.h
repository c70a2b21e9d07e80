// The component states' handling of the drawing objects that show components: taking them off the
// drawing into a memory file and back. A component object destroyed while it still names its
// component would take the component with it, so these always let go of the component first.
#pragma once
#include <memory>
#include <vector>

#include "platform/CFile.h"
#include "util/utUuid.h"

class BramlexModelManager;
class umUndoDocument;
class vcCadObject;

// The component object (top level) with that GUID; none when there is none.
vcCadObject* umFindComponentObject(umUndoDocument* document, const GUID& guid);
// Out of the selection and off its layer; its picture released. False when it was on no layer.
bool umTakeComponentObjectOff(umUndoDocument* document, vcCadObject* object);
// Lets go of the component and destroys the object (already off the drawing).
void umDestroyComponentObject(vcCadObject* object);
// Takes the named component objects off the drawing into a new memory file and destroys them;
// nodes (may be null) gets the GUIDs of the components they showed. Every GUID must name a
// component object, and with count > 0 there must be exactly that many; else nothing changes and
// the result is none.
std::unique_ptr<CMemFile> umSaveComponentObjects(umUndoDocument* document, const std::vector<GUID>& guids, int count,
                                                 std::vector<GUID>* nodes);
// Reads the objects of the file back, each a component object (with count > 0 exactly that many),
// gives them the component node (when one is given), renders their pictures and puts them on their
// layers unselected; the file is dropped. loaded (may be null) gets their GUIDs. On failure the
// file stays and nothing changes.
bool umLoadComponentObjects(umUndoDocument* document, std::unique_ptr<CMemFile>& file, int count, const GUID* node,
                            std::vector<GUID>* loaded);
// Takes the component group's picture off the drawing into a new memory file, then dissolves the
// group (its members to the top level); none, with nothing changed, when either is missing.
std::unique_ptr<CMemFile> umDissolveComponentGroup(umUndoDocument* document, BramlexModelManager* manager,
                                                   const GUID& group, const GUID& picture);
