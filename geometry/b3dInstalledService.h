// The one installed implementation of a desktop service (image loader, display source): the
// window side installs it, the plain classes ask for it, tests put in their own.
#pragma once
#include <utility>

template <class Service>
Service*& b3dInstalledService()
{
    static Service* installed = nullptr;
    return installed;
}

// Installs the service (null: none) and answers the one it replaces.
template <class Service>
Service* b3dInstallService(Service* service)
{
    return std::exchange(b3dInstalledService<Service>(), service);
}
