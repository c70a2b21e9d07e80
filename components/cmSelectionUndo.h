// The drawing's selection and the job's undo as the model manager's component operations use
// them. A side without a drawing (the defaults) has no selection, no component objects and
// records nothing.
#pragma once
#include <memory>
#include <vector>

#include "geometry/vdContourGroup.h"
#include "util/utUuid.h"

class cmObjectNode;

class cmSelectionUndo {
public:
    virtual ~cmSelectionUndo() = default;

    // The contours of the selected drawing objects that are not components, at tolerance; none
    // when there are none.
    virtual std::unique_ptr<vdContourGroup> GetSelectionContours(double /*tolerance*/) { return nullptr; }

    // One selected drawing object: its id, whether it shows a component and that component's node
    // id (nil when it shows none).
    struct SelectedObject {
        GUID object{};
        GUID node{};
        bool component = false;
    };
    virtual std::vector<SelectedObject> GetSelectedObjects() { return {}; }
    virtual void ClearSelection() {}
    // Adds the object (searched inside drawing groups) to the selection; false when not found.
    virtual bool SelectObject(const GUID& /*object*/) { return false; }
    // Whether the object (searched inside drawing groups) shows a component, and that node's id.
    virtual bool GetComponentOfObject(const GUID& /*object*/, GUID& /*node*/) { return false; }
    // Takes a component object off the drawing and destroys it, leaving its component alone.
    virtual bool DeleteComponentObject(const GUID& /*object*/) { return false; }
    virtual void SetModified() {}

    // Undo: batch markers and the component states. The group state takes the members' previews
    // off the drawing (keeping them for undo); the ungroup state takes the group's preview off;
    // the delete state takes the nodes out of the tree, and their previews off the drawing, in one
    // step. Each answers whether it recorded anything.
    virtual void BeginUndoBatch(int /*kind*/) {}
    virtual void EndUndoBatch(int /*kind*/) {}
    virtual bool PushComponentCreate(int /*kind*/, cmObjectNode* /*instance*/, bool /*refill*/) { return false; }
    virtual bool PushComponentDelete(int /*kind*/, const std::vector<GUID>& /*nodes*/) { return false; }
    virtual bool PushComponentGroup(int /*kind*/, const GUID& /*groupPreview*/, const GUID& /*group*/,
                                    const std::vector<GUID>& /*memberPreviews*/,
                                    const std::vector<GUID>& /*rootOrder*/)
    {
        return false;
    }
    // members: the nodes that were in the group; position: the top-level node it followed.
    virtual bool PushComponentUngroup(int /*kind*/, const GUID& /*groupPreview*/,
                                      const std::vector<GUID>& /*memberPreviews*/, cmObjectNode* /*group*/,
                                      const std::vector<GUID>& /*members*/, const GUID& /*position*/)
    {
        return false;
    }
    // One undo step of the distortion of source into node, shown by the envelope object.
    virtual void RecordComponentDistortion(const GUID& /*node*/, const GUID& /*object*/, const GUID& /*source*/) {}
};
