// Blocks of little-endian doubles in an archive, written and read in one piece: a short stream fails
// before any value is changed.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CArchive.h"

inline void geWriteDoubles(CArchive& ar, const double* values, size_t count)
{
    std::vector<uint8_t> bytes(count * 8);
    for (size_t i = 0; i < count; ++i) {
        const auto bits = std::bit_cast<uint64_t>(values[i]);
        for (int b = 0; b < 8; ++b)
            bytes[i * 8 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    ar.Write(bytes.data(), bytes.size());
}

inline void geReadDoubles(CArchive& ar, double* values, size_t count)
{
    std::vector<uint8_t> bytes(count * 8);
    ar.ReadExact(bytes.data(), bytes.size());
    for (size_t i = 0; i < count; ++i) {
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<uint64_t>(bytes[i * 8 + b]) << (8 * b);
        values[i] = std::bit_cast<double>(bits);
    }
}
