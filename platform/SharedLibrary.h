// Libraries the program loads while it runs (the product's options library): opened by their
// absolute path only, with every symbol bound at once and none shared with later libraries.
#pragma once

// The library's handle, or null when it could not be loaded.
void* OpenSharedLibrary(const char* path);
// The address of a symbol of the library, or null when it has none of that name.
void* SharedLibrarySymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);
