// The simulation settings of the program (settings section "Shading") and the project file's
// "Simulation" stream that carries them with a job. The simulation task panel itself is not here
// yet: this is the record it keeps, the material list it names, and the stream.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CArchive;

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

class CSimulationForm {
public:
    static constexpr int32_t StreamVersion = 2;
    static constexpr unsigned IdsPlainMaterial = 138;
    static constexpr const wchar_t* Section = L"Shading";

    // The program-wide settings.
    static CSimulationSettings& Settings();
    // Read and write the "Shading" keys (the quality is kept apart).
    static void LoadSettings();
    static void SaveSettings();
    static void LoadSettings(CSimulationSettings& settings);
    static void SaveSettings(const CSimulationSettings& settings);

    // Whether the simulation redraws after every move (command 32892 toggles it; on at start).
    static bool IsIncrementalDisplay();
    static void SetIncrementalDisplay(bool on);

    // The display names of the material list: entry 0 is the plain material colour.
    static const std::vector<std::wstring>& GetMaterialNames();
    static void SetMaterialNames(std::vector<std::wstring> names);
    // The image files beside the names (empty for the plain colour and group headers).
    static void SetMaterialPaths(std::vector<std::wstring> paths);
    // The file of the selected entry ("DefaultMaterialIndex"); false for none or an empty path.
    static bool GetSelectedMaterialTexture(std::wstring& path);
    // The file of an entry; false for none or an empty path.
    static bool GetMaterialTexturePath(int index, std::wstring& path);
    // The entry whose trimmed name equals the trimmed text without regard to case; -1 for none.
    static int FindTextureByName(const std::wstring& name);

    // The "Simulation" stream of a project file (version 2) for the program-wide settings, or for
    // a record of the caller. Reading a later version throws; a stream cut short changes nothing.
    static void Serialize(CArchive& ar);
    static void Serialize(CArchive& ar, CSimulationSettings& settings);
};
