#include "operations/uiDefaultToolFile.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "operations/uiOperationNotice.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "tools/mcTool.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolType.h"
#include "util/utAppDataFolder.h"
#include "util/utMessageBox.h"

namespace {
// A tool of the file, or null for the null reference; anything but a cutting tool is refused.
std::unique_ptr<mcTool> ReadTool(CArchive& ar)
{
    bool created = false;
    CObject* object = ar.ReadObject(RUNTIME_CLASS(mcTool), &created);
    if (!object)
        return nullptr;
    if (!created)
        throw CArchiveException(CArchiveException::badIndex, "default tool is not a new object");
    std::unique_ptr<mcTool> tool(static_cast<mcTool*>(object));
    if (tool->GetKind() == mcToolGroupStart || tool->GetKind() == mcToolGroupEnd || !tool->KindFitsClass())
        throw CArchiveException(CArchiveException::badClass, "default tool is a group marker or not of its kind");
    return tool;
}
}  // namespace

std::wstring uiDefaultToolFile::PathOf(const wchar_t* fileName)
{
    const std::wstring folder = utGetToolpathDefaultsFolder();
    return folder.empty() ? std::wstring() : folder + L"/" + fileName;
}

bool uiDefaultToolFile::Save(const std::wstring& path, int32_t version, const std::vector<const mcTool*>& tools)
{
    if (path.empty())
        return false;
    std::vector<uint8_t> bytes;
    try {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << version << static_cast<int32_t>(tools.size());
        for (const mcTool* tool : tools)
            ar.WriteObject(tool);
        ar.Close();
        bytes = file.Detach();
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    } catch (const std::bad_alloc&) {
    }
    if (bytes.empty()) {
        utMessageBox(SaveErrorText + path, kOperationNoticeStyle);
        return false;
    }
    return mcToolDatabaseFile::WriteFileAtomically(path, bytes);
}

bool uiDefaultToolFile::Load(const std::wstring& path, int32_t maxVersion, std::vector<std::unique_ptr<mcTool>>& tools)
{
    CFile file;
    if (path.empty() || !file.Open(path, CFile::modeRead))
        return false;
    std::vector<std::unique_ptr<mcTool>> read;
    bool failed = false;
    try {
        std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
        if (file.Read(bytes.data(), bytes.size()) != bytes.size())
            throw CFileException(CFileException::endOfFile, 0, path);
        file.Close();
        CMemFile memory(bytes);
        CArchive ar(&memory, CArchive::load);
        int32_t version = 0, count = 0;
        ar >> version;
        if (version < 1 || version > maxVersion)
            return false;
        ar >> count;
        read.push_back(ReadTool(ar));
        if (version > 1 && count > 1)
            read.push_back(ReadTool(ar));
    } catch (const CArchiveException&) {
        failed = true;
    } catch (const CFileException&) {
        failed = true;
    } catch (const PersistError&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        utMessageBox(LoadErrorText + path, kOperationNoticeStyle);
        return false;
    }
    tools = std::move(read);
    return true;
}

bool uiDefaultToolFile::LoadLatest(const std::wstring& own, int32_t maxVersion, const std::vector<std::wstring>& others,
                                   const std::vector<int>& kinds, std::vector<std::unique_ptr<mcTool>>& tools)
{
    namespace fs = std::filesystem;
    std::vector<std::unique_ptr<mcTool>> read;
    if (Load(own, maxVersion, read))
        tools = std::move(read);
    std::error_code error;
    const auto ownTime = fs::last_write_time(fs::path(own), error);
    const bool ownMissing = static_cast<bool>(error);
    std::vector<std::pair<fs::file_time_type, std::wstring>> newer;
    for (const std::wstring& path : others) {
        const auto time = fs::last_write_time(fs::path(path), error);
        if (!error && (ownMissing || time > ownTime))
            newer.emplace_back(time, path);
    }
    std::sort(newer.begin(), newer.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [time, path] : newer) {
        // Every form's file holds its (first) tool first, whatever its version.
        if (!Load(path, 2, read) || read.empty() || !read[0])
            continue;
        if (std::find(kinds.begin(), kinds.end(), read[0]->GetKind()) == kinds.end())
            continue;
        if (tools.empty())
            tools.resize(1);
        tools[0] = std::move(read[0]);
        break;
    }
    return !tools.empty() && tools[0];
}

std::vector<std::wstring> uiDefaultToolFile::OthersOf(const wchar_t* fileName)
{
    std::vector<std::wstring> paths;
    for (const wchar_t* name : {ProfileFileName, PocketFileName, DrillingFileName, QuickEngraveFileName})
        if (std::wstring(name) != fileName)
            if (std::wstring path = PathOf(name); !path.empty())
                paths.push_back(std::move(path));
    return paths;
}
