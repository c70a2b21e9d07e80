/*
 * Forwards the document's requests about material textures, simulation settings and their stream
 * to CSimulationForm, and keeps the pointer that decides which link object Get hands out.
 */
#include "document/CSimulationFormLink.h"

#include "view3d/CSimulationForm.h"

namespace {
CSimulationFormLink g_standInLink;
CSimulationFormLink* g_link = nullptr;
}  // namespace

bool CSimulationFormLink::FindTextureByName(const std::wstring& name, std::wstring& path)
{
    const int index = CSimulationForm::FindTextureByName(name);
    // Entry 0 and headers can be found by name but have no file, so they answer false too.
    return index >= 0 && CSimulationForm::GetMaterialTexturePath(index, path);
}

CSimulationSettings& CSimulationFormLink::Settings() { return CSimulationForm::Settings(); }

void CSimulationFormLink::LoadSettings(CSimulationSettings& settings) { CSimulationForm::LoadSettings(settings); }

void CSimulationFormLink::SaveSettings(const CSimulationSettings& settings) { CSimulationForm::SaveSettings(settings); }

void CSimulationFormLink::Serialize(CArchive& ar, CSimulationSettings& settings)
{
    CSimulationForm::Serialize(ar, settings);
}

// The installed object must stay alive until another, or null, is installed.
void CSimulationFormLink::Install(CSimulationFormLink* link) { g_link = link; }

CSimulationFormLink& CSimulationFormLink::Get() { return g_link ? *g_link : g_standInLink; }
