// UUIDs identify drawing objects, contours, layers, toolpaths, undo states and model nodes; the
// nil UUID means "none". The 16 bytes are kept in the GUID layout exactly as they lie in memory
// (first three fields little-endian), which is also how they are stored in every file.
#pragma once
#include <cstdint>
#include <string>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be the 16 stored bytes");
using UUID = GUID;

// Fills uuid with a new random UUID; answers 0 (callers ignore it).
int utCreateUuid(UUID& uuid);
void utCreateNilUuid(UUID& uuid);
bool utIsNilUuid(const UUID& uuid);
bool utIsEqualUuid(const UUID& a, const UUID& b);
// -1, 0 or 1 comparing the bytes as four unsigned 32-bit little-endian words in memory order.
// This is the order of every sorted UUID list and map; it is not the order of the text form.
int utCompareUuid(const UUID& a, const UUID& b);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case, the first three groups read as the
// little-endian fields of the GUID layout.
std::wstring utUuidToString(const UUID& uuid);

// Byte view, for stored forms.
void utUuidToBytes(const UUID& uuid, uint8_t bytes[16]);
void utUuidFromBytes(UUID& uuid, const uint8_t bytes[16]);
// From the 16 bytes in the order of the text form (network order, as libuuid gives them): the
// first three fields are read big-endian into the GUID's fields.
void utUuidFromTextOrderBytes(UUID& uuid, const uint8_t bytes[16]);

inline bool operator==(const GUID& a, const GUID& b) { return utIsEqualUuid(a, b); }

// Ordering for std::map / std::set keyed by UUID.
struct utUuidLess {
    bool operator()(const UUID& a, const UUID& b) const { return utCompareUuid(a, b) < 0; }
};
