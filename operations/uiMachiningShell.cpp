#include "operations/uiMachiningShell.h"

namespace {
uiMachiningShell s_none;
uiMachiningShell* s_installed = nullptr;
}  // namespace

void uiSetMachiningShell(uiMachiningShell* shell)
{
    s_installed = shell;
}

uiMachiningShell& uiGetMachiningShell()
{
    return s_installed ? *s_installed : s_none;
}

bool uiHasMachiningShell()
{
    return s_installed != nullptr;
}
