// What the undo states act on: the job's drawing and its selection. The document implements it;
// tests hand the states a small stand-in.
#pragma once

class vcCadLayerManager;
class vcSelectionList;

class umUndoDocument {
public:
    virtual ~umUndoDocument() = default;
    virtual vcCadLayerManager* GetLayerManager() = 0;
    virtual vcSelectionList* GetSelection() = 0;
};
