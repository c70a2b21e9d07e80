// Fast single-precision square root for the inner loops of the tool-shape evaluation: one
// subtraction, two shifts, two masks and a table read. Good to about 15 significant bits.
#pragma once
#include <bit>
#include <cstdint>

// The 23 mantissa bits of the square roots of [2, 4) (entries 0..32767) and [1, 2)
// (entries 32768..65535), indexed by the exponent's lowest bit and the top 15 mantissa bits.
extern const uint32_t* const utSqrtTable;

// x of 0 or more.
inline float utFastSqrt(float x)
{
    if (x == 0.0f)
        return 0.0f;
    const int32_t b = std::bit_cast<int32_t>(x);
    const uint32_t exponent = static_cast<uint32_t>(((b - 0x3F800000) >> 1) + 0x3F800000) & 0x7F800000u;
    return std::bit_cast<float>(exponent | utSqrtTable[(static_cast<uint32_t>(b) >> 8) & 0xFFFF]);
}
