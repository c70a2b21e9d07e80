// The simulation form's settings (section "Shading"), which a job carries in its project file's
// "Simulation" stream: how the simulated material is coloured and whether a run is animated.
#pragma once
#include <cstdint>

struct CSimulationSettings {
    static constexpr uint32_t DefaultColour = 0x00CCFFu;  // RGB(255, 204, 0)

    int defaultMaterialIndex = 2;
    // 0 material colour or texture, 1 inlay colour, 2 colour by toolpath.
    int fillMode = 0;
    uint32_t inlayColour = DefaultColour;
    uint32_t materialColour = DefaultColour;
    uint32_t toolpathColour = DefaultColour;
    bool animateSimulation = true;
    bool drawTool = true;
    bool lightAttachedToModel = false;

    bool operator==(const CSimulationSettings&) const = default;
};
