// The components among the selected objects: the selection's side of grouping, ungrouping,
// deleting and merging the components shown on the drawing. Works on the selection and the model
// manager it is given for as long as it lives; the document adds the undo steps and the redraw.
#pragma once
#include <memory>
#include <vector>

#include "util/utUuid.h"

class BramlexModelManager;
class cmInstanceNode;
class utProgressBar;
class vcSelectionList;
class vdContourGroup;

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
    // The outline of the selected components: they alone are rendered, and the edges of the cells
    // with heights traced into contours in world units. None without selected components, when
    // nothing could be rendered or traced, or when the progress bar (may be null) was cancelled.
    std::unique_ptr<vdContourGroup> TraceOutline(utProgressBar* progress);
    // The selected components baked into one (the manager's merge, one undo step of its own); with
    // keep the sources stay. None without selected components or when nothing could be made.
    cmInstanceNode* Merge(bool keep);

private:
    void DeselectAllButComponents();

    vcSelectionList& m_selection;
    BramlexModelManager& m_manager;
};
