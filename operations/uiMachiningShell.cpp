/*
 * Keeps the installed shell as an unowned pointer; callers always get a usable reference, s_none
 * when nothing is installed.
 */
#include "operations/uiMachiningShell.h"

namespace {
uiMachiningShell s_none;
uiMachiningShell* s_installedShell = nullptr;
}  // namespace

void uiSetMachiningShell(uiMachiningShell* shell)
{
    s_installedShell = shell;
}

uiMachiningShell& uiGetMachiningShell()
{
    return s_installedShell ? *s_installedShell : s_none;
}

bool uiHasMachiningShell()
{
    return s_installedShell != nullptr;
}
