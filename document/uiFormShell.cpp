/*
 * Holds the forms' link to the desktop shell as process-wide state: a do-nothing shell stands in
 * until one is installed, so the pointer is never null and callers need no check.
 */
#include "document/uiFormShell.h"

namespace {
uiFormShell g_quietShell;
uiFormShell* g_shell = &g_quietShell;
std::wstring g_problemShown;
int g_jobSetupForms = 0;
}  // namespace

void uiSetFormShell(uiFormShell* shell)
{
    g_shell = shell ? shell : &g_quietShell;
}

uiFormShell& uiGetFormShell()
{
    return *g_shell;
}

void uiShowFormProblem(const std::wstring& problem)
{
    if (problem == g_problemShown)
        return;
    if (!problem.empty() || !g_problemShown.empty())
        g_shell->ShowStatusText(problem);
    g_problemShown = problem;
}

int& uiOpenJobSetupForms()
{
    return g_jobSetupForms;
}
