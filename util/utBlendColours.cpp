/*
 * Mixes two packed colours one byte at a time; the top byte of both inputs is ignored and comes
 * out as 0.
 */
#include "util/utBlendColours.h"

#include <cmath>

uint32_t BlendColours(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        const double v = std::floor(t * ca + (1.0 - t) * cb);
        // Clamped before the cast, since t may lie outside 0..1: t = 2 with channels 200 and 100
        // gives 300, kept at 255.
        const uint32_t c = v <= 0.0 ? 0u : (v >= 255.0 ? 255u : static_cast<uint32_t>(v));
        out |= c << shift;
    }
    return out;
}
