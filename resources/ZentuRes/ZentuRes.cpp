// The product option library, Common/libZentuRes.so beside the program: it answers the
// product's named options and holds the pictures of the splash window and the start-up panel.
// Only the functions below are exported, with C linkage.
#include <cstddef>
#include <cwchar>

#include "ZentuResPictures.h"

#define ZENTU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
struct BoolOption {
    const wchar_t* name;
    bool value;
};
// What this product edition has.
constexpr BoolOption kBoolOptions[] = {
    {L"QuickEngrave", true},
};
}  // namespace

ZENTU_EXPORT int GetOptionInt(const wchar_t* name, int defaultValue)
{
    (void)name;
    return defaultValue;
}

ZENTU_EXPORT const wchar_t* GetOptionString(const wchar_t* name, const wchar_t* defaultValue)
{
    (void)name;
    return defaultValue;
}

ZENTU_EXPORT bool GetOptionBool(const wchar_t* name, bool defaultValue)
{
    if (!name)
        return defaultValue;
    for (const auto& option : kBoolOptions)
        if (std::wcscmp(option.name, name) == 0)
            return option.value;
    return defaultValue;
}

// The PNG bytes of a picture by id (271 and 263 splash, 223 and 259 start-up panel); false when
// the library has no such picture. The bytes stay valid while the library is loaded.
ZENTU_EXPORT bool GetPicturePng(unsigned id, const unsigned char** data, size_t* size)
{
    for (const auto& picture : zentuResPictures) {
        if (picture.id == id) {
            if (data)
                *data = picture.data;
            if (size)
                *size = picture.size;
            return true;
        }
    }
    return false;
}
