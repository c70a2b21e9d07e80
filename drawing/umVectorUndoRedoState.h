// Base of the undo states of drawing objects. A state never holds live objects: it names them by
// UUID and, where they must come back, keeps them serialised in memory files. Undo and redo take
// the objects out of their layers by UUID, store or rebuild them, and put them back on their layers.
#pragma once
#include <memory>
#include <vector>

#include "drawing/umUndoRedoState.h"
#include "platform/CException.h"
#include "platform/CFile.h"

class vcCadObject;
class vcCadObjectList;
class veEntityGroup;

// Runs archive work on a memory file; a failure of the archive, the file or the objects' own
// reading answers false.
template <typename Work>
bool umArchiveGuarded(Work work)
{
    try {
        return work();
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
    return false;
}

class umVectorUndoRedoState : public umUndoRedoState {
    DECLARE_DYNAMIC(umVectorUndoRedoState)
public:
    umVectorUndoRedoState(int32_t kind, const vcCadObject* object);
    umVectorUndoRedoState(int32_t kind, const vcCadObjectList* objects);
    umVectorUndoRedoState(int32_t kind, const veEntityGroup* objects);

    // 32, 16 for every UUID and the bytes of the memory files held.
    int32_t GetMemorySize() const override;

    const std::vector<UUID>& GetObjectGuids() const { return m_guids; }
    bool HasFirstFile() const { return m_first != nullptr; }
    bool HasSecondFile() const { return m_second != nullptr; }

    // Takes the named objects out of their layers into a new owning list; null when none is found.
    vcCadObjectList* RemoveObjects(umUndoDocument* document) const;
    // Puts the objects back on their own layers, unselected (selected again with select), and runs
    // their re-insertion hooks. The list ends empty.
    static bool ReinsertObjects(vcCadObjectList* list, umUndoDocument* document, bool select);
    // The objects serialised into a new memory file, rewound; null for no objects or on failure.
    static std::unique_ptr<CMemFile> SaveObjects(const vcCadObjectList* list);
    static std::unique_ptr<CMemFile> SaveObject(const vcCadObject* object);
    // The objects read back into a new owning list; null for another version or damaged data.
    static vcCadObjectList* LoadObjects(CMemFile* file);

protected:
    // The common steps of the states: take the named objects out into a memory file (they are
    // destroyed), or rebuild objects from a memory file (which is then dropped) onto their layers.
    bool SaveOut(const std::vector<UUID>& guids, umUndoDocument* document, std::unique_ptr<CMemFile>& file,
                 int requiredCount = 0) const;
    static bool LoadIn(std::unique_ptr<CMemFile>& file, umUndoDocument* document, int requiredCount = 0);

    std::vector<UUID> m_guids;
    std::unique_ptr<CMemFile> m_first;
    std::unique_ptr<CMemFile> m_second;
};
