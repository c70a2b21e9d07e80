#include "operations/uiMachiningOptions.h"

namespace {
const uiMachiningOptions s_builtIn;
const uiMachiningOptions* s_installed = nullptr;
}  // namespace

void uiSetMachiningOptions(const uiMachiningOptions* options)
{
    s_installed = options;
}

const uiMachiningOptions& uiGetMachiningOptions()
{
    return s_installed ? *s_installed : s_builtIn;
}

uiScopedMachiningOptions::uiScopedMachiningOptions(const uiMachiningOptions& options) : m_previous(s_installed)
{
    uiSetMachiningOptions(&options);
}

uiScopedMachiningOptions::~uiScopedMachiningOptions()
{
    uiSetMachiningOptions(m_previous);
}
