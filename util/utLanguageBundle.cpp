/*
 * Reads texts and pictures from a zip bundle through the wxWidgets virtual file system and keeps
 * one bundle as the program's current one. Open parses the string table once into a map, which
 * Find then searches, while pictures are read from the zip again on each request. Install
 * publishes a bundle both here and as the string source. The current pointer is shared under a
 * mutex, and callers get their own reference to it.
 */
#include "util/utLanguageBundle.h"

#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include <charconv>
#include <mutex>

#include "util/utAppServices.h"
#include "util/utLanguageFiles.h"
#include "util/utStringConv.h"

namespace {
void EnsureHandlers()
{
    // Registration is global to wxWidgets, so it must happen once even when several threads arrive
    // together. The PNG handler is added only if the program has not already done so.
    static std::once_flag once;
    std::call_once(once, [] {
        wxFileSystem::AddHandler(new wxZipFSHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    });
}

wxString EntryUrl(const std::wstring& path, const std::wstring& entry)
{
    return wxFileSystem::FileNameToURL(wxFileName(wxString(path))) + "#zip:" + wxString(entry);
}

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any character other than n or t yields that character, so two
        // backslashes give one. A lone backslash at the end of the text is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::mutex g_currentMutex;
std::shared_ptr<utLanguageBundle> g_current;
}  // namespace

std::map<unsigned, std::wstring> utLanguageBundle::ParseStringTable(const std::string& utf8, int* badLines)
{
    std::map<unsigned, std::wstring> strings;
    int bad = 0;
    size_t at = 0;
    // A UTF-8 byte order mark would otherwise become part of the first line and spoil its number.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    while (at < utf8.size()) {
        size_t end = utf8.find('\n', at);
        if (end == std::string::npos)
            end = utf8.size();
        std::string_view line(utf8.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        size_t eq = line.find('=');
        unsigned id = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + (eq == std::string_view::npos ? 0 : eq), id);
        // The whole text before the first '=' must be a decimal number that fits: "12=Open" is
        // taken, while "12 =Open", "=Open" and a line without '=' are counted as bad. Later '='
        // signs belong to the text.
        if (eq == std::string_view::npos || eq == 0 || ec != std::errc() || ptr != line.data() + eq) {
            ++bad;
            continue;
        }
        // When a number occurs twice, the later line wins.
        strings[id] = utUtf8ToWide(Unescape(line.substr(eq + 1)));
    }
    if (badLines)
        *badLines = bad;
    return strings;
}

bool utLanguageBundle::IsValidLanguageCode(const std::wstring& code)
{
    return utLanguageFiles::IsValidLanguageCode(code);
}

std::wstring utLanguageBundle::DefaultPath(const std::wstring& code)
{
    // The code becomes part of a path: anything but three letters is refused.
    if (!IsValidLanguageCode(code))
        return {};
    return GetProgramFolder() + L"Language/" + code + L"/Resources_" + code + L".zres";
}

std::shared_ptr<utLanguageBundle> utLanguageBundle::Open(const std::wstring& path, std::wstring* error)
{
    EnsureHandlers();
    auto fail = [&](const std::wstring& why) {
        if (error)
            *error = why + L"\n\n" + path;
        return nullptr;
    };
    if (path.empty() || !wxFileName::FileExists(wxString(path)))
        return fail(L"The language file was not found.");
    auto bundle = std::shared_ptr<utLanguageBundle>(new utLanguageBundle);
    // The path has to be set before ReadEntry, which builds the entry's address from it.
    bundle->m_path = path;
    std::string table;
    if (!bundle->ReadEntry(L"strings.txt", table))
        return fail(L"The language file has no string table.");
    bundle->m_strings = ParseStringTable(table);
    return bundle;
}

bool utLanguageBundle::LoadAndInstall(const std::wstring& code, std::wstring* error)
{
    auto bundle = Open(DefaultPath(code), error);
    if (!bundle)
        return false;
    Install(bundle);
    return true;
}

void utLanguageBundle::Install(std::shared_ptr<utLanguageBundle> bundle)
{
    {
        std::lock_guard lock(g_currentMutex);
        g_current = bundle;
    }
    // Called after the lock is released, so that code reached from here can call Current without
    // blocking on the same mutex.
    utSetStringSource(bundle);
}

std::shared_ptr<utLanguageBundle> utLanguageBundle::Current()
{
    std::lock_guard lock(g_currentMutex);
    // The returned copy keeps the bundle alive for the caller even if Install replaces it
    // meanwhile.
    return g_current;
}

bool utLanguageBundle::Find(unsigned id, std::wstring& text) const
{
    auto it = m_strings.find(id);
    if (it == m_strings.end())
        return false;
    text = it->second;
    return true;
}

std::wstring utLanguageBundle::EntryLocation(const std::wstring& name) const
{
    EnsureHandlers();
    return EntryUrl(m_path, name).ToStdWstring();
}

bool utLanguageBundle::ReadEntry(const std::wstring& name, std::string& bytes) const
{
    EnsureHandlers();
    wxLogNull quiet;  // a damaged bundle is reported by the caller, not by a log window
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(EntryUrl(m_path, name), wxFS_READ));
    if (!file || !file->GetStream())
        return false;
    wxInputStream* in = file->GetStream();
    bytes.clear();
    char buffer[16384];
    while (true) {
        in->Read(buffer, sizeof buffer);
        size_t n = in->LastRead();
        // A read that delivers nothing ends the loop, whether at the end of the entry or on an
        // error; the stream's state tells the two apart below. After an error, bytes holds what
        // was read so far.
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return in->GetLastError() == wxSTREAM_NO_ERROR || in->GetLastError() == wxSTREAM_EOF;
}

bool utLanguageBundle::LoadPicture(unsigned id, wxImage& image) const
{
    std::string bytes;
    if (!ReadEntry(L"bitmaps/" + std::to_wstring(id) + L".png", bytes))
        return false;
    // The stream reads directly from bytes, which must therefore outlive it. The PNG handler
    // needed here was registered by ReadEntry.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return image.LoadFile(in, wxBITMAP_TYPE_PNG) && image.IsOk();
}

bool utLoadPicture(unsigned id, wxImage& image)
{
    auto bundle = utLanguageBundle::Current();
    return bundle && bundle->LoadPicture(id, image);
}
