// The set of drawing objects a toolpath or an operation was made from, by UUID (or, in groups from old
// files, by numeric id). Only the array of the current mode counts.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/CObject.h"
#include "util/utUuid.h"

class veEntityGroup : public CObject {
public:
    veEntityGroup() = default;

    bool IsNumericMode() const { return m_numericMode; }
    int GetCount() const;
    // The UUID at index in UUID mode; nil in numeric mode or out of range.
    UUID GetGuid(int index) const;
    // Switches to UUID mode (numeric ids stay as they are) and appends; duplicates allowed.
    bool AddGuid(const UUID& uuid);
    bool ContainsId(uint32_t id) const;
    // Same mode; numeric ids without duplicates, UUIDs as they are. Owned by the caller.
    veEntityGroup* Clone() const;

private:
    bool m_numericMode = true;
    std::vector<uint32_t> m_ids;
    std::vector<UUID> m_guids;
};
