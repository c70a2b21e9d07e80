/*
 * Finds the bundle and manuals of a language on disk and remembers their paths. SetLanguage clears
 * the paths and runs LookUp for the chosen language and then for the base one, each pass filling
 * only what is still empty. LookUp relies on a search that walks the path part by part, ignoring
 * case. Until SetLanguage has run, the folders and paths are empty.
 */
#include "util/utLanguageFiles.h"

#include <cwctype>
#include <filesystem>
#include <system_error>

#include "util/utAppServices.h"
#include "util/utFilePaths.h"

namespace {
bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// The existing file below folder whose path matches relative ('/'-separated) without regard to
// case, exact names first; empty when there is none.
std::wstring FindFileNoCase(const std::wstring& folder, const std::wstring& relative)
{
    std::error_code ec;
    std::filesystem::path at = utFsPath(folder);
    if (!std::filesystem::is_directory(at, ec))
        return {};
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find(L'/', start);
        std::wstring part = relative.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        // After the last part, start is put past the end, which stops the loop.
        start = slash == std::wstring::npos ? relative.size() + 1 : slash + 1;
        std::filesystem::path next = at / utFsPath(part);
        if (!std::filesystem::exists(next, ec)) {
            next.clear();
            // The folder is listed only when the exact name does not exist. The first entry that
            // matches is taken, and an error while listing counts as no match.
            for (std::filesystem::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
                if (SameNoCase(utWidePath(it->path().filename()), part)) {
                    next = it->path();
                    break;
                }
            }
            if (next.empty())
                return {};
        }
        at = next;
    }
    return std::filesystem::is_regular_file(at, ec) ? utWidePath(at) : std::wstring();
}

// Indexed by the Path enumeration, so both must keep the same order. LookUp builds the bundle's
// name itself and never reads the null entry.
const wchar_t* const kHelpNames[] = {
    nullptr,  // the bundle: its name carries the code
    L"Help/Help.pdf",
    L"Help/WhatsNew/WhatsNew.pdf",
    L"Help/Docs/Getting_Started.pdf",
    L"Help/Docs/Getting_Started_With_Morlen.pdf",
    L"Help/Docs/Post_Processor_Guide.pdf",
    L"Help/Docs/Reference_Manual.pdf",
};
}  // namespace

utLanguageFiles::utLanguageFiles(std::wstring programFolder) : m_programFolder(std::move(programFolder)) {}

utLanguageFiles& utLanguageFiles::Get()
{
    static utLanguageFiles files;
    return files;
}

bool utLanguageFiles::IsValidLanguageCode(const std::wstring& code)
{
    if (code.size() != 3)
        return false;
    // Explicit ranges are used so that only plain A to Z pass, whatever the locale, and no dot or
    // slash can get into the path.
    for (wchar_t c : code)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')))
            return false;
    return true;
}

bool utLanguageFiles::SetLanguage(const std::wstring& code)
{
    if (!code.empty() && !IsValidLanguageCode(code))
        return false;
    // An empty code keeps an earlier choice and just repeats the search.
    if (!code.empty())
        m_chosen = code;
    // LookUp skips paths that are already set, so old results must go first.
    for (auto& path : m_paths)
        path.clear();
    std::wstring program = m_programFolder.empty() ? GetProgramFolder() : m_programFolder;
    m_languageFolder = program + L"Language/";
    m_baseFolder = m_languageFolder + BaseLanguage + L"/";
    m_chosenFolder.clear();
    if (!m_chosen.empty()) {
        m_chosenFolder = m_languageFolder + m_chosen + L"/";
        LookUp(program, m_chosen, true);
    }
    // Running second makes the base language a fallback: if DEU has its own Help.pdf but no
    // Reference_Manual.pdf, only the latter comes from ENU. The base bundle is looked up only when
    // no language is chosen.
    LookUp(program, BaseLanguage, m_chosen.empty());
    return true;
}

std::wstring utLanguageFiles::GetLanguage() const
{
    return m_chosen.empty() ? std::wstring(BaseLanguage) : m_chosen;
}

void utLanguageFiles::LookUp(const std::wstring& programFolder, const std::wstring& code, bool withLibrary)
{
    // The folders are matched without regard to case too: "deu" finds "Language/DEU".
    std::wstring relative = L"Language/" + code;
    for (int i = 0; i < PathCount; ++i) {
        if (!m_paths[i].empty() || (i == ResourceLibrary && !withLibrary))
            continue;
        std::wstring name = i == ResourceLibrary ? L"Resources_" + code + L".zres" : kHelpNames[i];
        m_paths[i] = FindFileNoCase(programFolder, relative + L"/" + name);
    }
}
