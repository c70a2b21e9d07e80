// The simulation form's side of the model manager's simulation relief: its textures, cut mask and
// material shading.
#pragma once
#include <string>

class rlfDrawableRelief;

class cmSimulationTextures {
public:
    virtual ~cmSimulationTextures() = default;
    // Releases the form's texture and cut mask.
    virtual void FreeSimulationTextures() = 0;
    // Resets the new simulation relief to uncut material.
    virtual void ApplyMaterialShading(rlfDrawableRelief* relief) = 0;
    // The file of a texture in the form's list by name (false when not listed).
    virtual bool FindTextureByName(const std::wstring& name, std::wstring& path) = 0;
};
