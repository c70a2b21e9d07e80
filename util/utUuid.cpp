#include "util/utUuid.h"

#include <uuid/uuid.h>

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/SystemRandom.h"

static_assert(std::endian::native == std::endian::little,
              "the GUID layout is stored as it lies in memory on a little-endian machine");

namespace {
// Random bytes for new identifiers, fetched from the kernel a block at a time: an import of a
// few hundred thousand objects would otherwise spend most of its time in system calls.
bool NextRandom16(uint8_t out[16])
{
    thread_local uint8_t block[4096];
    thread_local size_t used = sizeof block;
    if (used + 16 > sizeof block) {
        if (!FillRandomBytes(block, sizeof block))
            return false;
        used = 0;
    }
    std::memcpy(out, block + used, 16);
    used += 16;
    return true;
}
}  // namespace

int utCreateUuid(UUID& uuid)
{
    // A version-4 UUID in text order; its version and variant sit in the fields of the GUID
    // only when the first three fields are taken big-endian.
    uuid_t bytes;
    if (NextRandom16(bytes)) {
        bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
        bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    } else {
        uuid_generate_random(bytes);
    }
    utUuidFromTextOrderBytes(uuid, bytes);
    return 0;
}

void utCreateNilUuid(UUID& uuid)
{
    std::memset(&uuid, 0, sizeof uuid);
}

bool utIsNilUuid(const UUID& uuid)
{
    static const uint8_t zero[16] = {};
    return std::memcmp(&uuid, zero, 16) == 0;
}

bool utIsEqualUuid(const UUID& a, const UUID& b)
{
    return std::memcmp(&a, &b, 16) == 0;
}

int utCompareUuid(const UUID& a, const UUID& b)
{
    // The 16 bytes as four little-endian words, compared in turn (read straight from memory where
    // the machine is little-endian: sorting a large drawing's objects compares millions of times).
    uint32_t wa[4], wb[4];
    std::memcpy(wa, &a, 16);
    std::memcpy(wb, &b, 16);
    for (int w = 0; w < 4; ++w) {
        if constexpr (std::endian::native == std::endian::big) {
            wa[w] = __builtin_bswap32(wa[w]);
            wb[w] = __builtin_bswap32(wb[w]);
        }
        if (wa[w] != wb[w])
            return wa[w] < wb[w] ? -1 : 1;
    }
    return 0;
}

std::wstring utUuidToString(const UUID& uuid)
{
    static const wchar_t hex[] = L"0123456789abcdef";
    uint8_t b[16];
    utUuidToBytes(uuid, b);
    // Order in which the bytes appear in the text: the three little-endian fields reversed.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::wstring text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += L'-';
        text += hex[b[order[i]] >> 4];
        text += hex[b[order[i]] & 0x0F];
    }
    return text;
}

void utUuidToBytes(const UUID& uuid, uint8_t bytes[16])
{
    std::memcpy(bytes, &uuid, 16);
}

void utUuidFromBytes(UUID& uuid, const uint8_t bytes[16])
{
    std::memcpy(&uuid, bytes, 16);
}

void utUuidFromTextOrderBytes(UUID& uuid, const uint8_t bytes[16])
{
    uuid.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    uuid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    uuid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(uuid.Data4, bytes + 8, 8);
}
