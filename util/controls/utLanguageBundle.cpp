/*
 * Reads a language bundle, a zip of texts and pictures, and shares the installed one with the
 * whole program. Open takes strings.txt through ReadEntry, whose first call tries to load the
 * whole zip into memory, so later picture requests are answered from there. Install publishes a
 * bundle twice: behind Current, where utLoadPicture finds it, and as the program's string source.
 * One lock guards the installed pointer, and each bundle has another for its cached entries.
 */
#include "util/controls/utLanguageBundle.h"

#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <mutex>

#include "util/utAppServices.h"
#include "util/utLanguageFiles.h"
#include "util/utStringConv.h"

namespace {
// The once flag lets every entry point call this freely, from several threads too, without
// registering the zip handler twice.
void EnsureHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // wxFileSystem takes ownership of the handler, so it must not be deleted here.
        wxFileSystem::AddHandler(new wxZipFSHandler);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    });
}

// The part after "#zip:" names the entry inside the archive, so strings.txt gives an address
// ending in "#zip:strings.txt".
wxString EntryUrl(const std::wstring& path, const std::wstring& entry)
{
    return wxFileSystem::FileNameToURL(wxFileName(wxString(path))) + "#zip:" + wxString(entry);
}

std::mutex g_currentMutex;
std::shared_ptr<utLanguageBundle> g_current;
}  // namespace

std::map<unsigned, std::wstring> utLanguageBundle::ParseStringTable(const std::string& utf8, int* badLines)
{
    return utParseStringTable(utf8, badLines);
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
    // No separator is put after the program folder, so this relies on GetProgramFolder ending in
    // one.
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
    // The path must be set before ReadEntry, which opens the file by it.
    bundle->m_path = path;
    std::string table;
    if (!bundle->ReadEntry(L"strings.txt", table))
        return fail(L"The language file has no string table.");
    bundle->m_strings = ParseStringTable(table);
    return bundle;
}

// A refused code gives an empty path, which Open reports as a file not found. The bundle installed
// before stays in use until the new one has opened.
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
        // The lock covers only the pointer and is released before the string table code is called.
        std::lock_guard lock(g_currentMutex);
        g_current = bundle;
    }
    utSetStringSource(bundle);
}

// The caller gets its own reference, so its bundle stays alive even if another one is installed
// meanwhile.
std::shared_ptr<utLanguageBundle> utLanguageBundle::Current()
{
    std::lock_guard lock(g_currentMutex);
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

// The caller holds m_entriesMutex. The entries gather in a local map that replaces m_entries only
// at the end, so a failure halfway leaves no partial cache.
bool utLanguageBundle::ReadEntries() const
{
    wxLogNull quiet;
    wxFFileInputStream file{wxString(m_path)};
    if (!file.IsOk())
        return false;
    wxZipInputStream zip(file);
    std::map<std::wstring, std::string> entries;
    char buffer[16384];
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
        if (entry->IsDir())
            continue;
        // Names are kept with forward slashes, to match requests such as bitmaps/12.png.
        std::string& bytes = entries[entry->GetName(wxPATH_UNIX).ToStdWstring()];
        while (true) {
            zip.Read(buffer, sizeof buffer);
            const size_t n = zip.LastRead();
            if (n == 0)
                break;
            bytes.append(buffer, n);
        }
        if (zip.GetLastError() != wxSTREAM_NO_ERROR && zip.GetLastError() != wxSTREAM_EOF)
            return false;
    }
    // GetNextEntry gives null at the end of the zip and on damage alike; only the stream's last
    // error tells them apart.
    if (zip.GetLastError() != wxSTREAM_NO_ERROR && zip.GetLastError() != wxSTREAM_EOF)
        return false;
    m_entries = std::move(entries);
    return true;
}

bool utLanguageBundle::ReadEntry(const std::wstring& name, std::string& bytes) const
{
    // The bundle is read whole once: its entries are small, and the toolbars ask for their
    // pictures one by one whenever the panes change (each opening of the zip read its whole
    // directory again). A bundle that cannot be read so is read entry by entry, as before.
    {
        std::lock_guard lock(m_entriesMutex);
        if (!m_entriesTried) {
            // Set before the attempt, so a bundle that fails is not read whole again at each
            // request.
            m_entriesTried = true;
            m_entriesRead = ReadEntries();
        }
        if (m_entriesRead) {
            auto found = m_entries.find(name);
            if (found == m_entries.end())
                return false;
            bytes = found->second;
            return true;
        }
    }
    // This slower way runs outside the lock, as it uses only m_path and local objects.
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
    // The stream reads straight from bytes, which must stay unchanged until the picture is
    // decoded.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return image.LoadFile(in, wxBITMAP_TYPE_PNG) && image.IsOk();
}

bool utLoadPicture(unsigned id, wxImage& image)
{
    auto bundle = utLanguageBundle::Current();
    return bundle && bundle->LoadPicture(id, image);
}
