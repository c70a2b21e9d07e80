#include "view3d/CSimulationFormShell.h"

#include "geometry/b3dDrawableList.h"

namespace {
CSimulationFormShell g_standInShell;
CSimulationFormShell* g_shell = nullptr;
}  // namespace

b3dGraphicsView* CSimulationFormShell::Get3dView(bool)
{
    return theDrawableList.GetView();
}

void CSimulationFormShell::Install(CSimulationFormShell* shell) { g_shell = shell; }

CSimulationFormShell& CSimulationFormShell::Get() { return g_shell ? *g_shell : g_standInShell; }
