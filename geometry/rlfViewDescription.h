// What the drawable relief needs of a 3D view to paint itself, as plain values: the view's RGBA
// image, how its pixels map into the model, the viewer, the colours and the view's drawing states.
// The view fills one in (b3dGraphicsView::DescribeForRelief) and the relief renders from it alone,
// so that renders can be checked pixel for pixel without a window or a graphics library.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "geometry/geBox3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"

// Pixel bounds, top-left origin, right and bottom exclusive.
struct rlfPixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const rlfPixelRect&) const = default;
};

struct rlfViewDescription {
    // RGBA rows bottom-up (row 0 is the lowest pixel row of the view); none: nothing can be drawn.
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    // The pixel (x, y) (y from the top) lies at pixelOrigin + x * pixelStepX + (height - y - 1) *
    // pixelStepY in model space.
    gePoint3 pixelOrigin;
    gePoint3 pixelStepX;
    gePoint3 pixelStepY;
    // From the viewer into the scene, unit length.
    gePoint3 viewDirection{0, 0, -1};
    // The eye in model space; perspective rays start there.
    gePoint3 eye;
    bool orthographic = true;

    // 0x00BBGGRR, as the view keeps them.
    uint32_t backgroundTop = 0xFFFFFF;
    uint32_t backgroundBottom = 0xFFFFFF;
    uint32_t inlayColour = 0x00CCFF;
    bool usesInlayColour = false;
    // The simulation's chosen texture file; empty when the material is a plain colour.
    std::wstring textureFile;

    // The light from above the model's far corner instead of from the viewer.
    bool fixedLight = false;
    // With fixedLight: the light's point turns with the model (through modelMatrix).
    bool lightAttachedToModel = false;
    geMatrix4 modelMatrix;
    // Every second pixel of every second row.
    bool fastDrawing = false;
    bool surfacesShown = true;
    // Rendering threads; 0 picks one per core (ZENTU_THREADS overrides).
    int threads = 0;

    // The pixel bounds of a model box (top-left origin, inclusive); false when it is off screen.
    std::function<bool(const geBox3& box, rlfPixelRect& rect)> projectBox;
    // Shows a rendered part of the image on the screen (right and bottom exclusive).
    std::function<void(const rlfPixelRect& rect)> present;

    gePoint3 GetPixelPoint(int x, int y) const
    {
        return pixelOrigin + pixelStepX * x + pixelStepY * (height - y - 1);
    }
};
