// A graphics view that draws nothing and keeps what it was asked to draw, for tests of drawables
// and of the scene.
#pragma once
#include <cstdint>
#include <vector>

#include "view3d/b3dGraphicsView.h"

class b3dRecordingView : public b3dGraphicsView {
public:
    struct Strip {
        uint32_t colour = 0;
        std::vector<gePoint3> points;
        bool depthTest = true;
    };

    // Every strip drawn, in order, with the pen colour it was drawn in.
    std::vector<Strip> strips;
    // Every colour the pen actually changed to.
    std::vector<uint32_t> penChanges;
    int redraws = 0;
    // Makes every strip fail from now on (the strips are still recorded).
    bool failDrawing = false;

    void Redraw(bool) override { ++redraws; }

protected:
    void ApplyPenColour(uint32_t colour) override { penChanges.push_back(colour); }
    bool DrawLineStrip(const gePoint3* points, int count) override
    {
        strips.push_back({GetPenColour(), std::vector<gePoint3>(points, points + count), IsDepthTestOn()});
        return !failDrawing;
    }
};
