/*
 * Keeps one borrowed shell pointer and answers with an inert static object while it is null.
 */
#include "drawing/vcDrawingShell.h"

namespace {
vcDrawingShell* s_shell = nullptr;
}  // namespace

void vcDrawingShell::Install(vcDrawingShell* shell)
{
    s_shell = shell;
}

vcDrawingShell& vcDrawingShell::Get()
{
    static vcDrawingShell none;
    return s_shell ? *s_shell : none;
}
