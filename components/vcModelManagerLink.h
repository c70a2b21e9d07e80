// What the drawing's component objects need of the document's model manager: its component tree,
// the rebuild of the composite model and the picture of the active component. The model manager
// implements it (it lives below the drawing, so the manager in the core can); the previews of a document
// without one act as if it had no components.
#pragma once

class cmModelTree;
class cmPreviewPicture;

class vcModelManagerLink {
public:
    virtual ~vcModelManagerLink() = default;
    virtual cmModelTree* GetModelTree() = 0;
    // Rebuilds the composite model from the tree (held back while updates are held).
    virtual bool UpdateCompositeModel(bool redraw, bool notify) = 0;
    // The picture that shows the active component, made on first use; none without one. The
    // window side made it, as a bitmap object of the drawing.
    virtual cmPreviewPicture* GetActiveComponentBitmap() = 0;
    // The simulation relief: a new one of columns x rows cells over width x height from the
    // origin (false when it cannot be made), whether one exists, and dropping it with its backup.
    // A manager without a simulation answers as one that cannot make it.
    virtual bool CreateSimulation(int /*columns*/, int /*rows*/, double /*width*/, double /*height*/, double /*x*/,
                                  double /*y*/, double /*z*/)
    {
        return false;
    }
    virtual bool HasSimulation() const { return false; }
    virtual void ResetSimulation() {}
};
