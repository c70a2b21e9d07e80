// What the document asks of the simulation form: release the form's simulation texture and cut
// mask when the simulation relief goes, reset a new simulation relief to uncut material, find a
// texture of the form's material list by name, and the simulation settings a job carries. The simulation form
// installs its own; until then the stand-in below answers from the form's material list and
// does nothing else.
#pragma once
#include <string>

class CArchive;
class rlfDrawableRelief;
struct CSimulationSettings;

class CSimulationFormLink {
public:
    virtual ~CSimulationFormLink() = default;
    virtual void FreeTextures() {}
    virtual void ApplyMaterialShading(rlfDrawableRelief* /*relief*/) {}
    // The file of the list entry of that name (trimmed, any case); false when none is listed.
    virtual bool FindTextureByName(const std::wstring& name, std::wstring& path);
    // The program's simulation settings, the settings section "Shading" and the project file's
    // "Simulation" stream that carries them with a job (the simulation form's own).
    virtual CSimulationSettings& Settings();
    virtual void LoadSettings(CSimulationSettings& settings);
    virtual void SaveSettings(const CSimulationSettings& settings);
    virtual void Serialize(CArchive& ar, CSimulationSettings& settings);

    // The installed link (not owned); none puts the stand-in back.
    static void Install(CSimulationFormLink* link);
    static CSimulationFormLink& Get();
};
