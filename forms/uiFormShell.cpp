/*
 * Keeps the current form shell, which is never null: a quiet one stands in.
 */
#include "forms/uiFormShell.h"

namespace {
uiFormShell g_quietShell;
uiFormShell* g_shell = &g_quietShell;
}  // namespace

void uiSetFormShell(uiFormShell* shell)
{
    g_shell = shell ? shell : &g_quietShell;
}

uiFormShell& uiGetFormShell()
{
    return *g_shell;
}
