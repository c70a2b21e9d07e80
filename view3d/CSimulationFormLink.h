// What the model manager asks of the simulation form, through the document: release the form's
// simulation texture and cut mask when the simulation relief goes, reset a new simulation relief
// to uncut material, and find a texture of the form's material list by name. The simulation form
// installs its own; until then the stand-in below answers from the form's material list and
// does nothing else.
#pragma once
#include <string>

class rlfDrawableRelief;

class CSimulationFormLink {
public:
    virtual ~CSimulationFormLink() = default;
    virtual void FreeTextures() {}
    virtual void ApplyMaterialShading(rlfDrawableRelief* /*relief*/) {}
    // The file of the list entry of that name (trimmed, any case); false when none is listed.
    virtual bool FindTextureByName(const std::wstring& name, std::wstring& path);

    // The installed link (not owned); none puts the stand-in back.
    static void Install(CSimulationFormLink* link);
    static CSimulationFormLink& Get();
};
