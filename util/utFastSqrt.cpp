#include "util/utFastSqrt.h"

#include <array>
#include <cmath>

namespace {
std::array<uint32_t, 65536> BuildTable()
{
    std::array<uint32_t, 65536> table{};
    // The table's two halves (not a command).
    for (uint32_t k = 0; k < 32768; ++k) {
        for (uint32_t exponentField : {128u, 127u}) {
            float f = std::bit_cast<float>((exponentField << 23) | (k << 8));
            float root = static_cast<float>(std::sqrt(static_cast<double>(f)));
            uint32_t index = exponentField == 128u ? k : 32768 + k;  // (not a command)
            table[index] = std::bit_cast<uint32_t>(root) & 0x007FFFFFu;
        }
    }
    return table;
}

// Filled during static initialisation, before any thread starts; only read afterwards.
const std::array<uint32_t, 65536> g_table = BuildTable();
}  // namespace

const uint32_t* const utSqrtTable = g_table.data();
