/*
 * Wraps dlopen, dlsym and dlclose; RTLD_NOW makes a missing function fail at loading.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

void* OpenSharedLibrary(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* SharedLibrarySymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void CloseSharedLibrary(void* library)
{
    dlclose(library);
}
