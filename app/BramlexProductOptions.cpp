/*
 * Loads the product option library once, binds its exports and answers questions through them.
 * Load must come before the getters are of use: until then the function pointers are null, so
 * GetOptionBool answers the default and GetPicture answers false. The shared instance from Get
 * keeps the library open until it is destroyed at program exit.
 */
#include "app/BramlexProductOptions.h"

#include "app/BramlexApp.h"
#include "platform/SharedLibrary.h"
#include "util/utFilePaths.h"

BramlexProductOptions::~BramlexProductOptions()
{
    if (m_handle)
        CloseSharedLibrary(m_handle);
}

BramlexProductOptions& BramlexProductOptions::Get()
{
    static BramlexProductOptions options;
    return options;
}

std::wstring BramlexProductOptions::DefaultPath()
{
    return GetProgramFolder() + L"Common/" + LibraryName;
}

bool BramlexProductOptions::Load(const std::wstring& path)
{
    if (m_tried)
        return IsLoaded();
    // Set before the path is checked, so a refused path or a failed open also counts as the one
    // attempt.
    m_tried = true;
    // Only an absolute path: the loader's search (LD_LIBRARY_PATH, the current folder's
    // neighbours) must never pick another library of the same name.
    if (path.empty() || path[0] != L'/')
        return false;
    m_handle = OpenSharedLibrary(utNativePath(path).c_str());
    if (!m_handle)
        return false;
    // A missing export leaves its pointer null and does not fail the load.
    m_getInt = reinterpret_cast<GetOptionIntFn>(SharedLibrarySymbol(m_handle, "GetOptionInt"));
    m_getString = reinterpret_cast<GetOptionStringFn>(SharedLibrarySymbol(m_handle, "GetOptionString"));
    m_getBool = reinterpret_cast<GetOptionBoolFn>(SharedLibrarySymbol(m_handle, "GetOptionBool"));
    m_getPicture = reinterpret_cast<GetPicturePngFn>(SharedLibrarySymbol(m_handle, "GetPicturePng"));
    return true;
}

bool BramlexProductOptions::GetOptionBool(const std::wstring& name, bool defaultValue) const
{
    if (name.empty() || !m_getBool)
        return defaultValue;
    return m_getBool(name.c_str(), defaultValue);
}

bool BramlexProductOptions::GetPicture(unsigned id, std::string& png) const
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!m_getPicture || !m_getPicture(id, &data, &size) || !data)
        return false;
    // The bytes are copied, so the caller's string does not depend on the library's memory; on
    // failure png is left as it was.
    png.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

bool GetProductOptionBool(const std::wstring& name, bool defaultValue)
{
    return BramlexProductOptions::Get().GetOptionBool(name, defaultValue);
}
