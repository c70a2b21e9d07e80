// A per-channel mix of two colours. The channels are mixed alike, so the byte order of the colour
// (red high or red low) carries through unchanged.
#pragma once
#include <cstdint>

// t x a + (1 - t) x b in each of the three low bytes, floored and kept to 0..255.
uint32_t BlendColours(uint32_t a, uint32_t b, double t);
