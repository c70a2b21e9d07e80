// The set of drawing objects a toolpath or an operation was made from, by UUID (or, in groups from
// old files, by the objects' legacy numeric ids). The group names objects without holding them;
// only the array of the current mode counts. Selecting the named objects and collecting their
// contours needs the drawing: veEntityGroupDrawing.h of the drawing layer.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/CObject.h"
#include "util/utUuid.h"

class veEntityGroup : public CObject {
    DECLARE_SERIAL(veEntityGroup)
public:
    // Above this many entries or objects, selecting goes through a sorted index of the objects.
    static constexpr int indexThreshold = 100;

    veEntityGroup() = default;
    // UUID mode with these UUIDs (none is still UUID mode).
    explicit veEntityGroup(std::vector<UUID> guids) : m_numericMode(false), m_guids(std::move(guids)) {}

    bool IsNumericMode() const { return m_numericMode; }
    int GetCount() const;
    // The UUID at index in UUID mode; nil in numeric mode or out of range.
    UUID GetGuid(int index) const;
    // The numeric id at index in numeric mode; 0 otherwise or out of range.
    uint32_t GetId(int index) const;
    // Switches to UUID mode (numeric ids stay as they are) and appends; duplicates allowed.
    bool AddGuid(const UUID& uuid);
    bool ContainsId(uint32_t id) const;
    // Same mode; numeric ids without duplicates, UUIDs as they are. Owned by the caller.
    veEntityGroup* Clone() const;

    // Whether selecting the named objects resolves through the sorted object index over that
    // many top-level objects.
    bool UsesObjectIndex(int objectCount) const;

    // Version 2: the mode byte, the count, the entries of the current mode.
    void Serialize(CArchive& ar) override;

private:
    bool m_numericMode = true;
    std::vector<uint32_t> m_ids;
    std::vector<UUID> m_guids;
};
