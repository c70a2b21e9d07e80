// The components among the selected objects: the selection's side of grouping, ungrouping,
// deleting and merging the components shown on the drawing. Works on the selection and the model
// manager it is given for as long as it lives; the document adds the undo steps and the redraw.
#pragma once
#include <vector>

#include "util/utUuid.h"

class BramlexModelManager;
class vcSelectionList;

class bcdComponentSelection {
public:
    bcdComponentSelection(vcSelectionList& selection, BramlexModelManager& manager)
        : m_selection(selection), m_manager(manager)
    {
    }

    // The selected component objects' nodes (in selection order); needs no manager.
    static std::vector<GUID> GetIds(const vcSelectionList& selection);
    // handled tells whether the selection was the components' business, and then the answer is
    // whether the manager grouped (ungrouped). Grouping needs two or more top-level components, no
    // fewer than the other objects; with some others it shows message 859 and leaves them, out of
    // the selection. A lone component is handled and not grouped. Ungrouping needs every selected
    // component to be a group; the other objects leave the selection.
    bool Group(bool& handled);
    bool Ungroup(bool& handled);

private:
    void DeselectAllButComponents();

    vcSelectionList& m_selection;
    BramlexModelManager& m_manager;
};
