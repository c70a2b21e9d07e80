// The product option library, Common/libZentuRes.so beside the program. It is loaded once, by
// its absolute path, before anything else of the program's own is read; it answers the
// product's named options and holds the splash and start-up panel pictures. Any of its exports
// may be missing: a question for a missing one answers its default.
#pragma once
#include <string>

class BramlexProductOptions {
public:
    using GetOptionIntFn = int (*)(const wchar_t*, int);
    using GetOptionStringFn = const wchar_t* (*)(const wchar_t*, const wchar_t*);
    using GetOptionBoolFn = bool (*)(const wchar_t*, bool);
    using GetPicturePngFn = bool (*)(unsigned, const unsigned char**, size_t*);

    static constexpr const wchar_t* LibraryName = L"libZentuRes.so";

    BramlexProductOptions() = default;
    ~BramlexProductOptions();
    BramlexProductOptions(const BramlexProductOptions&) = delete;
    BramlexProductOptions& operator=(const BramlexProductOptions&) = delete;

    // The program's one library.
    static BramlexProductOptions& Get();
    // The library's place: the program folder's "Common/libZentuRes.so".
    static std::wstring DefaultPath();

    // Loads the library at path (absolute) and binds its exports; a second call answers the
    // state of the first. False when it does not load.
    bool Load(const std::wstring& path);
    bool IsLoaded() const { return m_handle != nullptr; }

    // The library's answer, or the default when the name is empty or the export is missing.
    bool GetOptionBool(const std::wstring& name, bool defaultValue) const;
    // The PNG bytes of a picture; false when the library has none.
    bool GetPicture(unsigned id, std::string& png) const;

    bool HasGetOptionInt() const { return m_getInt != nullptr; }
    bool HasGetOptionString() const { return m_getString != nullptr; }

private:
    void* m_handle = nullptr;
    bool m_tried = false;
    GetOptionIntFn m_getInt = nullptr;  // bound as the product expects; not consulted
    GetOptionStringFn m_getString = nullptr;
    GetOptionBoolFn m_getBool = nullptr;
    GetPicturePngFn m_getPicture = nullptr;
};

bool GetProductOptionBool(const std::wstring& name, bool defaultValue);
