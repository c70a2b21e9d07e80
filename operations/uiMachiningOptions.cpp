/*
 * Holds a pointer to the options in force and falls back to a built-in object when it is null. The
 * pointer is not owned, so installed options must outlive their use.
 */
#include "operations/uiMachiningOptions.h"

namespace {
const uiMachiningOptions s_builtIn;
const uiMachiningOptions* s_installedOptions = nullptr;
}  // namespace

void uiSetMachiningOptions(const uiMachiningOptions* options)
{
    s_installedOptions = options;
}

const uiMachiningOptions& uiGetMachiningOptions()
{
    return s_installedOptions ? *s_installedOptions : s_builtIn;
}

uiScopedMachiningOptions::uiScopedMachiningOptions(const uiMachiningOptions& options) : m_previous(s_installedOptions)
{
    uiSetMachiningOptions(&options);
}

uiScopedMachiningOptions::~uiScopedMachiningOptions()
{
    uiSetMachiningOptions(m_previous);
}
