// What the undo states act on: the job's drawing and its selection, and for the component states
// the job's component model and a redraw of the drawing. The document implements it; tests hand
// the states a small stand-in.
#pragma once

class BramlexModelManager;
class vcCadLayerManager;
class vcSelectionList;

class umUndoDocument {
public:
    virtual ~umUndoDocument() = default;
    virtual vcCadLayerManager* GetLayerManager() = 0;
    virtual vcSelectionList* GetSelection() = 0;
    // The job's component model; none where there is none.
    virtual BramlexModelManager* GetComponentManager() { return nullptr; }
    virtual void RedrawDrawing() {}
};
