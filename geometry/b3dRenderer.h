// The graphics-library calls the 3D view's own paint cycle makes: clearing, the viewport, pixel
// rectangles in and out of the buffers and presenting them. The OpenGL window implements it;
// tests use b3dRecordingRenderer. Pixel positions here have their origin at the bottom left, as
// the library counts rows.
#pragma once
#include <cstdint>

class b3dRenderer {
public:
    virtual ~b3dRenderer() = default;
    virtual void SetViewport(int width, int height) = 0;
    // 0x00BBGGRR, alpha 0.
    virtual void SetClearColour(uint32_t colour) = 0;
    // The colour and depth buffers.
    virtual void Clear() = 0;
    // RGBA rows bottom-up drawn with their bottom-left pixel at (x, y) under a pixel projection,
    // replacing what is there (blend: mixed by their alpha over what is there).
    virtual void DrawPixels(int x, int y, int width, int height, const uint8_t* rgba, bool blend) = 0;
    // RGBA rows bottom-up of the back buffer; false when they cannot be read.
    virtual bool ReadPixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
    // The same as RGB rows, three bytes a pixel with no row padding.
    virtual bool ReadPixelsRGB(int x, int y, int width, int height, uint8_t* rgb) = 0;
    virtual void SwapBuffers() = 0;
    // Presents only this area of the back buffer when the library can (the rest of the screen
    // keeps what it shows); otherwise all of it.
    virtual void SwapRect(int x, int y, int width, int height) = 0;
};
