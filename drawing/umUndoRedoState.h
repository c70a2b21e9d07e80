// One recorded change that knows how to take itself back and make itself again. Its kind is the
// string id of the text that names the step in the undo and redo menu items; begin and end markers
// of one batch share it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/CObject.h"
#include "util/utUuid.h"

class umUndoDocument;

class umUndoRedoState : public CObject {
    DECLARE_DYNAMIC(umUndoRedoState)
public:
    static constexpr int32_t baseMemorySize = 32;

    explicit umUndoRedoState(int32_t kind);
    ~umUndoRedoState() override = default;
    umUndoRedoState(const umUndoRedoState&) = delete;
    umUndoRedoState& operator=(const umUndoRedoState&) = delete;

    virtual bool Undo(umUndoDocument* document);
    virtual bool Redo(umUndoDocument* document);
    // The bytes the state holds, which the manager's memory budget counts.
    virtual int32_t GetMemorySize() const { return baseMemorySize; }

    int32_t GetKind() const { return m_kind; }
    // The text of the kind's string, loaded on first use (empty when there is none).
    const std::wstring& GetDescription();
    const UUID& GetGuid() const { return m_guid; }
    int32_t GetSequenceNumber() const { return m_sequence; }

private:
    int32_t m_kind;
    std::wstring m_description;
    UUID m_guid;
    int32_t m_sequence;
};
