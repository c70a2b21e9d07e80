// What a closing job held (its layers and their objects, its toolpaths, its undo history), taken out
// of everything that could still reach it and then freed a piece at a time: a big job takes
// seconds to free, and between the pieces the window is let answer under a bar of its own.
#pragma once
#include <cstddef>
#include <functional>
#include <list>
#include <vector>

#include "drawing/umUndoRedoManager.h"

class mcToolpath;
class mcToolpathManager;
class vcCadLayer;
class vcCadLayerManager;
class vcCadObject;
class vcModelManagerLink;

class bcdJobRemains {
public:
    static constexpr unsigned IdsClosing = 878;
    // A free that has not ended this long after it began shows its bar from then on.
    static constexpr int BarAfterMs = 100;

    bcdJobRemains() = default;
    // Frees what is left, without steps.
    ~bcdJobRemains();
    bcdJobRemains(const bcdJobRemains&) = delete;
    bcdJobRemains& operator=(const bcdJobRemains&) = delete;

    // Each takes everything out of its owner, which is left empty. The component pictures among
    // the layers' objects take their components out of outlivingTree when they go (none: the
    // job's tree goes with the job).
    void TakeLayers(vcCadLayerManager& layers, vcModelManagerLink* outlivingTree);
    void TakeToolpaths(mcToolpathManager& toolpaths);
    void TakeUndo(umUndoRedoManager& undo);

    bool IsEmpty() const;
    // Pieces left: every object of every layer (a group's members each count, and a toolpath
    // preview's paths, freed one by one), every layer, toolpath and undo state (a batch of undo
    // states with its members).
    size_t CountPieces() const;
    // Frees every piece, calling step after each one (none: without steps).
    void Free(const std::function<void()>& step);
    // Frees every piece under the "Closing the job" bar, shown once the free has taken BarAfterMs,
    // without Cancel (there is no way back to a job half freed): the window answers between the
    // pieces, and the program counts as working until the last one is gone.
    void FreeUnderBar();

private:
    // Frees the object, a group's members one by one before the group.
    void FreeObject(vcCadObject* object, const std::function<void()>& stepped);

    std::list<vcCadLayer*> m_layers;
    std::vector<vcCadObject*> m_objects;  // taken out of their layer or group, waiting their turn
    std::vector<mcToolpath*> m_toolpaths;
    umUndoRedoManager::StateList m_undo;
    vcModelManagerLink* m_outlivingTree = nullptr;
};
