/*
 * Holds the program-wide simulation settings and the material list, and moves them between the
 * profile, the project stream and the 3D view. Names and paths are two lists joined by index: the
 * stream and the list box go by name, painting goes by path. LoadTextures fills both and only then
 * checks the chosen index, since ResolveMaterialIndex needs the paths. Serialize stores the
 * material by name and looks it up on reading, so the list must be built before a job is read;
 * with no paths set, every name resolves to entry 0.
 */
#include "view3d/CSimulationForm.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "geometry/b3dSimulationLook.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "post/mcSimulationPostProcessor.h"

namespace {
// Settings hands out a reference to this record, so a change counts at once for drawing, but
// reaches the profile only through SaveSettings.
CSimulationSettings g_settings;
std::vector<std::wstring> g_names;
// Runs parallel to g_names; an empty path marks an entry without a picture. While the list is
// empty, every path lookup answers false.
std::vector<std::wstring> g_paths;
// Tells a list that was never set from one set on purpose, even an empty one; only the first gets
// the default entry.
bool g_namesSet = false;

std::wstring Trim(const std::wstring& s)
{
    // Picture names carry three leading spaces as indent, so names are compared trimmed. For a
    // blank string b reaches e, the second loop stops at once and the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b])))
        ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

uint32_t ReadColour(const wchar_t* key, uint32_t def)
{
    // The profile stores signed integers. The casts keep the bits: 0xFF000000 is written as
    // -16777216 and comes back unchanged.
    return static_cast<uint32_t>(utGetProfileInt(CSimulationForm::Section, key, static_cast<int>(def)));
}
}  // namespace

namespace {
// The 3D view reads the material's look from these settings: the chosen texture in fill modes 0
// and 2 (the toolpaths' colours are painted into the block's own texture), the inlay colour in
// fill mode 1.
b3dSimulationLook LookFromSettings()
{
    b3dSimulationLook look;
    look.usesInlayColour = g_settings.fillMode == 1;
    look.inlayColour = g_settings.inlayColour;
    // The answer may be ignored: for the plain colour or a header, textureFile is simply left as
    // it was constructed.
    if (g_settings.fillMode != 1)
        CSimulationForm::GetSelectedMaterialTexture(look.textureFile);
    return look;
}
// Exists for its initialiser, which registers the function while the program's statics are set up.
// g_settings is defined above in the same file and is therefore constructed before it.
[[maybe_unused]] const bool g_lookInstalled = (b3dSetSimulationLookSource(LookFromSettings), true);
}  // namespace

CSimulationSettings& CSimulationForm::Settings()
{
    return g_settings;
}

void CSimulationForm::LoadSettings()
{
    LoadSettings(g_settings);
}

void CSimulationForm::SaveSettings()
{
    SaveSettings(g_settings);
}

void CSimulationForm::LoadSettings(CSimulationSettings& s)
{
    // Each read passes the record's present value as the default, so a missing key changes
    // nothing. The index is not checked here, because the material list may not exist yet;
    // LoadTextures does that.
    s.defaultMaterialIndex = utGetProfileInt(Section, L"DefaultMaterialIndex", s.defaultMaterialIndex);
    // UseInlayColour counts only while SimulationFillMode is absent: true gives mode 1, false mode
    // 0. With neither key, the record keeps its mode.
    if (utProfileIntExists(Section, L"SimulationFillMode"))
        s.fillMode = utGetProfileInt(Section, L"SimulationFillMode", s.fillMode);
    else if (utProfileIntExists(Section, L"UseInlayColour"))
        s.fillMode = utGetProfileBool(Section, L"UseInlayColour", false) ? 1 : 0;
    // Other code compares the mode with 1 and 2 only, so a stored 3 or -1 becomes 0 here.
    if (s.fillMode < 0 || s.fillMode > 2)
        s.fillMode = 0;
    s.inlayColour = ReadColour(L"InlayColour", s.inlayColour);
    s.materialColour = ReadColour(L"MaterialColour", s.materialColour);
    s.toolpathColour = ReadColour(L"ToolpathColour", s.toolpathColour);
    s.animateSimulation = utGetProfileBool(Section, L"AnimateSimulation", s.animateSimulation);
    s.drawTool = utGetProfileBool(Section, L"DrawTool", s.drawTool);
}

void CSimulationForm::SaveSettings(const CSimulationSettings& s)
{
    // Once SimulationFillMode is written, LoadSettings no longer looks at UseInlayColour.
    // lightAttachedToModel has no key and is not kept in the profile.
    utWriteProfileInt(Section, L"DefaultMaterialIndex", s.defaultMaterialIndex);
    utWriteProfileInt(Section, L"SimulationFillMode", s.fillMode);
    utWriteProfileInt(Section, L"InlayColour", static_cast<int>(s.inlayColour));
    utWriteProfileInt(Section, L"MaterialColour", static_cast<int>(s.materialColour));
    utWriteProfileInt(Section, L"ToolpathColour", static_cast<int>(s.toolpathColour));
    utWriteProfileBool(Section, L"AnimateSimulation", s.animateSimulation);
    utWriteProfileBool(Section, L"DrawTool", s.drawTool);
}

bool CSimulationForm::IsIncrementalDisplay()
{
    return mcSimulationPostProcessor::IsIncrementalDisplay();
}

void CSimulationForm::SetIncrementalDisplay(bool on)
{
    // The simulation sink reads the switch as it cuts.
    mcSimulationPostProcessor::SetIncrementalDisplay(on);
}

const std::vector<std::wstring>& CSimulationForm::GetMaterialNames()
{
    // Filled on first use, so the string table is not needed while statics are being constructed.
    if (!g_namesSet) {
        g_names = {utGetString(IdsPlainMaterial)};
        g_namesSet = true;
    }
    return g_names;
}

void CSimulationForm::SetMaterialNames(std::vector<std::wstring> names)
{
    // Must be followed by SetMaterialPaths with a list in the same order, or an index would pair a
    // name with another entry's file.
    g_names = std::move(names);
    g_namesSet = true;
}

void CSimulationForm::SetMaterialPaths(std::vector<std::wstring> paths)
{
    g_paths = std::move(paths);
}

bool CSimulationForm::GetSelectedMaterialTexture(std::wstring& path)
{
    return GetMaterialTexturePath(g_settings.defaultMaterialIndex, path);
}

bool CSimulationForm::GetMaterialTexturePath(int index, std::wstring& path)
{
    // Entry 0 is turned away before its path is looked at. On false, the caller's path stays
    // untouched.
    if (index <= 0 || index >= static_cast<int>(g_paths.size()) || g_paths[static_cast<size_t>(index)].empty())
        return false;
    path = g_paths[static_cast<size_t>(index)];
    return true;
}

int CSimulationForm::FindTextureByName(const std::wstring& name)
{
    const std::wstring wanted = Trim(name);
    if (wanted.empty())
        return -1;
    const auto& names = GetMaterialNames();
    // The first match wins, so of two pictures with the same name in different folders the earlier
    // entry is taken. A group header can match as well; callers get its index and must deal with
    // the empty path.
    for (size_t i = 0; i < names.size(); ++i)
        if (utSameName(Trim(names[i]), wanted))
            return static_cast<int>(i);
    return -1;
}

void CSimulationForm::Serialize(CArchive& ar)
{
    Serialize(ar, g_settings);
}

void CSimulationForm::Serialize(CArchive& ar, CSimulationSettings& settings)
{
    if (ar.IsStoring()) {
        const auto& names = GetMaterialNames();
        const int index = settings.defaultMaterialIndex;
        // Entry 0 and an index outside the list are stored as an empty name, which reads back as
        // entry 0. A picture's name goes out with its indent, since the lookup trims it.
        const std::wstring name =
            index > 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : std::wstring();
        // The order and number of these values are the stream format; the reading half must match
        // it value for value. Fill mode 2 is stored as 0 in the inlay flag and as 2 after the
        // name, where version 2 readers find it.
        ar << StreamVersion << static_cast<int32_t>(settings.inlayColour)
           << int32_t(settings.animateSimulation ? 1 : 0) << int32_t(IsIncrementalDisplay() ? 1 : 0) << int32_t(0)
           << int32_t(100) << int32_t(settings.fillMode == 1 ? 1 : 0)
           << int32_t(settings.lightAttachedToModel ? 1 : 0) << int32_t(settings.drawTool ? 1 : 0) << name
           << static_cast<int32_t>(settings.fillMode) << static_cast<int32_t>(settings.materialColour)
           << static_cast<int32_t>(settings.toolpathColour);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > StreamVersion)
        throw PersistError(L"CSimulationForm::Serialize - wrong version");
    // Everything is read into a copy and assigned at the very end, so an exception halfway leaves
    // the caller's settings whole.
    CSimulationSettings read = settings;
    int32_t inlay = 0, ignored = 0, inlayMode = 0;
    // The ignored values are read only to keep the position. Animation, incremental display and
    // tool drawing therefore stay as the user has them, whatever the job was saved with.
    ar >> inlay >> ignored >> ignored >> ignored >> ignored >> inlayMode >> ignored >> ignored;
    std::wstring name;
    ar >> name;
    read.inlayColour = static_cast<uint32_t>(inlay);
    read.fillMode = inlayMode != 0 ? 1 : 0;
    read.lightAttachedToModel = false;
    if (name.empty()) {
        read.defaultMaterialIndex = 0;
    } else {
        // A picture no longer in the list gives way to the first one from entry 2 on.
        const int found = FindTextureByName(name);
        // Resolving also covers a name that matches a header: in the list plain, Wood, Oak, the
        // name "Wood" gives 1, which has no file, and ends at 2.
        read.defaultMaterialIndex = ResolveMaterialIndex(found >= 0 ? found : 2);
    }
    // An earlier stream ends at the name: its fill mode comes from the inlay flag alone, and the
    // two colours keep the caller's values.
    if (version >= 2) {
        int32_t fill = 0, material = 0, toolpath = 0;
        ar >> fill >> material >> toolpath;
        read.fillMode = fill >= 0 && fill <= 2 ? fill : 0;
        read.materialColour = static_cast<uint32_t>(material);
        read.toolpathColour = static_cast<uint32_t>(toolpath);
    }
    settings = read;
}

int CSimulationForm::ResolveMaterialIndex(int index)
{
    const int count = static_cast<int>(g_paths.size());
    auto isPicture = [&](int i) { return i > 0 && i < count && !g_paths[static_cast<size_t>(i)].empty(); };
    // 0 passes even with an empty list, since the plain colour needs no file.
    if (index == 0 || isPicture(index))
        return index;
    // Entry 1 is usually a header, and a picture only when the root folder itself holds some,
    // hence the second loop. With paths "", "", "oak", index 1 gives 2; with "", "oak", index 5
    // gives 1.
    for (int i = 2; i < count; ++i)
        if (isPicture(i))
            return i;
    for (int i = 1; i < count; ++i)
        if (isPicture(i))
            return i;
    return 0;
}

void CSimulationForm::SetSimulationQuality(int quality)
{
    utWriteProfileInt(Section, L"SimulationQuality", std::clamp(quality, 0, 2));
}

int CSimulationForm::GetSimulationQuality()
{
    // Clamped on reading as well, as the profile can hold any number: 7 reads as 2.
    return std::clamp(utGetProfileInt(Section, L"SimulationQuality", 0), 0, 2);
}

namespace {
bool IsTextureFile(const std::filesystem::path& file)
{
    // The extension is compared without case, so "OAK.JPG" counts, while ".png" or ".jpeg" does
    // not.
    std::wstring ext = utWidePath(file.extension());
    for (const wchar_t* known : {L".jpg", L".bmp", L".tif", L".tiff"})
        if (utSameTextNoCase(ext, known))
            return true;
    return false;
}

bool LessNoCase(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

// "01_Wood" shows as "Wood".
std::wstring GroupName(const std::filesystem::path& folder)
{
    // Folders are sorted by their full path, so a number in front fixes a group's place without
    // being shown. A name made only of digits and underscores gives an empty header.
    std::wstring name = utWidePath(folder.filename());
    size_t start = 0;
    while (start < name.size() && (name[start] == L'_' || std::iswdigit(static_cast<wint_t>(name[start]))))
        ++start;
    return name.substr(start);
}
}  // namespace

bool CSimulationForm::LoadTextures()
{
    return LoadTextures(utGetBitmapTexturesFolder());
}

bool CSimulationForm::LoadTextures(const std::wstring& folderText)
{
    // Both lists start with entry 0, and every later step adds to both, which keeps the indices
    // paired.
    std::vector<std::wstring> names{utGetString(IdsPlainMaterial)};
    std::vector<std::wstring> paths{L""};
    std::error_code ec;
    const std::filesystem::path root = utFsPath(folderText);
    std::vector<std::wstring> folders;
    if (std::filesystem::is_directory(root, ec)) {
        folders.push_back(utWidePath(root));
        // Stepped by hand because increment(ec) reports an error instead of throwing; the walk
        // then ends with the folders found so far.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                folders.push_back(utWidePath(it->path()));
    }
    // The root is a prefix of every other path and so comes first, putting its own pictures right
    // after entry 0.
    std::sort(folders.begin(), folders.end(), LessNoCase);
    // A path ending in a separator has an empty filename, so the name is taken from its parent
    // path.
    const std::wstring rootName = root.filename().empty() ? utWidePath(root.parent_path().filename())
                                                          : utWidePath(root.filename());
    for (const std::wstring& folder : folders) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(utFsPath(folder), ec))
            if (entry.is_regular_file(ec) && IsTextureFile(entry.path()))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return LessNoCase(utWidePath(a.filename()), utWidePath(b.filename()));
        });
        // A folder without pictures gets no header, so every header is followed by at least one
        // picture.
        if (files.empty())
            continue;
        const std::wstring group = GroupName(utFsPath(folder));
        std::wstring indent;
        if (!utSameTextNoCase(group, rootName)) {
            names.push_back(group);
            paths.emplace_back();
            indent = L"   ";
        }
        for (const auto& file : files) {
            names.push_back(indent + utWidePath(file.stem()));
            paths.push_back(utWidePath(file));
        }
    }
    SetMaterialNames(std::move(names));
    SetMaterialPaths(std::move(paths));
    CSimulationSettings& s = Settings();
    // Read again now that the list exists, then resolved; the profile keeps the old index until
    // the settings are saved.
    s.defaultMaterialIndex = utGetProfileInt(Section, L"DefaultMaterialIndex", s.defaultMaterialIndex);
    s.defaultMaterialIndex = ResolveMaterialIndex(s.defaultMaterialIndex);
    utWriteProfileInt(Section, L"SimulationQuality", GetSimulationQuality());
    if (GetMaterialNames().size() >= 2)
        return true;
    std::wstring format;
    if (utLoadFormatString(IdsTooFewTextures, "%ls", format)) {
        // Needs a format that contains "%ls": without it, replace would throw. The folder goes in
        // as plain text, so percent signs in it do no harm.
        const size_t at = format.find(L"%ls");
        utMessageBox(format.replace(at, 3, folderText), MB_USERICON);
    } else {
        utMessageBoxId(IdsTooFewTextures, MB_USERICON);
    }
    return false;
}
