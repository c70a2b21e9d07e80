/*
 * Works out a picture's type from its file name, translates between types, save dialog entries and
 * extensions, and scales a picture onto a page. The entries 1 to 4 count the pairs in the filter
 * string, so both switches on entries must change with it when a pair moves.
 */
#include "view3d/b3dPictureRules.h"

#include <cwctype>

#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
constexpr const wchar_t* kSection = L"SaveImage";
constexpr const wchar_t* kEntry = L"ImageType";
}  // namespace

int b3dImageTypeFromPath(const std::wstring& path)
{
    // A dot before the last slash belongs to a folder, so "shots.png/pic" has no type.
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L'/');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return b3dImageNone;
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext)
        c = static_cast<wchar_t>(std::towlower(c));
    if (ext == L"bmp")
        return b3dImageBMP;
    if (ext == L"jpg")
        return b3dImageJPEG;
    if (ext == L"gif")
        return b3dImageGIF;
    if (ext == L"png")
        return b3dImagePNG;
    return b3dImageNone;
}

std::wstring b3dTypedImagePath(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || b3dImageTypeFromPath(path) == b3dImageNone)
        return path;
    const std::wstring inner = path.substr(0, dot);
    // At most one extension goes: "a.png.bmp" gives "a.png", while "a.txt.bmp" stays whole because
    // txt is no picture type.
    return b3dImageTypeFromPath(inner) != b3dImageNone ? inner : path;
}

int b3dFilterEntryOfType(int type)
{
    // Types and entries are numbered differently: PNG is type 4 but entry 3, GIF type 2 but entry
    // 4.
    switch (type) {
    case b3dImageBMP: return 1;
    case b3dImageJPEG: return 2;
    case b3dImagePNG: return 3;
    case b3dImageGIF: return 4;
    default: return 0;
    }
}

std::wstring b3dImageSaveFilter()
{
    return utGetString(226) + L" (*.bmp)|*.bmp|" + utGetString(227) + L" (*.jpg)|*.jpg|" + utGetString(911) +
           L" (*.png)|*.png|" + utGetString(228) + L" (*.gif)|*.gif";
}

int b3dGetSavedFilterEntry() { return utGetProfileInt(kSection, kEntry, 1); }

void b3dSetSavedFilterEntry(int entry) { utWriteProfileInt(kSection, kEntry, entry); }

std::wstring b3dDefaultImageExtension(int filterEntry)
{
    switch (filterEntry) {
    case 1: return L"bmp";
    case 2: return L"jpg";
    case 3: return L"png";
    case 4: return L"gif";
    default: return L"";
    }
}

bool b3dFitPictureToPage(int iw, int ih, int pw, int ph, b3dPagePlacement& placement)
{
    placement = b3dPagePlacement{};
    if (iw <= 0 || ih <= 0 || pw <= 0 || ph <= 0)
        return false;
    const double r = static_cast<double>(iw) / ih;
    int w, h;
    // The side with the smaller scale fills the page: 400 x 200 on 100 x 100 has scales 0.25 and
    // 0.5, giving w = 100, h = 50 and y = 25.
    if (static_cast<double>(pw) / iw < static_cast<double>(ph) / ih) {
        w = pw;
        h = static_cast<int>(pw / r);
    } else {
        w = static_cast<int>(r * ph);
        h = ph;
    }
    // Truncation can leave no pixels: 1000 x 1 on 100 x 100 gives h = 0. The placement is then
    // still all zeros.
    if (w <= 0 || h <= 0)
        return false;
    placement = {w < pw ? (pw - w) / 2 : 0, h < ph ? (ph - h) / 2 : 0, w, h};
    return true;
}
