// How the simulation colours the material, as its settings say: the texture file chosen, whether
// the material shows the inlay colour, and that colour (0x00BBGGRR). The simulation settings
// install where it comes from; without a source the material is the plain default look.
#pragma once
#include <cstdint>
#include <string>

struct b3dSimulationLook {
    bool usesInlayColour = false;
    uint32_t inlayColour = 0x00CCFF;  // RGB(255, 204, 0)
    // Empty: no texture (a plain colour or the inlay colour).
    std::wstring textureFile;
};

using b3dSimulationLookSource = b3dSimulationLook (*)();
// Installs the source (null: none) and answers the one it replaces.
b3dSimulationLookSource b3dSetSimulationLookSource(b3dSimulationLookSource source);
b3dSimulationLook b3dGetSimulationLook();
