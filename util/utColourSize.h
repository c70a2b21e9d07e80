// Brightening or darkening a colour, and fitting one size into another.
#pragma once
#include <cstdint>

// Colours are 32-bit with red in the lowest byte, then green, then blue.
constexpr uint32_t utRGB(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t utGetR(uint32_t c) { return c & 0xFF; }
constexpr uint32_t utGetG(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t utGetB(uint32_t c) { return (c >> 16) & 0xFF; }

// Each channel times factor (truncated). With rescale, when a channel passes 255 all three are
// scaled down together so the largest becomes 255; otherwise channels are clamped to 0..255.
uint32_t utScaleColour(uint32_t colour, double factor, bool rescale);

struct utSize {
    int width;
    int height;
};

// The largest size with the source's aspect ratio that fits the box; 0 x 0 when any number is
// 0 or less.
utSize utFitSizeInBox(int boxWidth, int boxHeight, int srcWidth, int srcHeight);
