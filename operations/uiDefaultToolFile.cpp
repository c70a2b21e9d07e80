/*
 * Saves and reloads the tools a machining form last used, as an archive of version, count and tool
 * objects. Save builds the whole archive in memory and writes to disk only when that succeeded.
 * Load works the other way, collecting tools in a local list that reaches the caller only after a
 * whole read. LoadProposed adds a filter on top: it drops tools of the wrong kind for their slot
 * and rereads the rest from the tool database.
 */
#include "operations/uiDefaultToolFile.h"

#include <algorithm>
#include <new>

#include "operations/uiOperationNotice.h"
#include "operations/uiToolChooser.h"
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
    // An archive can refer back to an object it has already delivered. Such a tool already has an
    // owner, and a second unique_ptr would delete it twice.
    if (!created)
        throw CArchiveException(CArchiveException::badIndex, "default tool is not a new object");
    // Ownership is taken before the kind check, so the throw below also frees the tool.
    std::unique_ptr<mcTool> tool(static_cast<mcTool*>(object));
    if (tool->GetKind() == mcToolGroupStart || tool->GetKind() == mcToolGroupEnd || !tool->KindFitsClass())
        throw CArchiveException(CArchiveException::badClass, "default tool is a group marker or not of its kind");
    return tool;
}
}  // namespace

std::wstring uiDefaultToolFile::PathOf(const wchar_t* fileName)
{
    const std::wstring folder = utGetToolpathDefaultsFolder();
    // An empty folder must give an empty path, which Save and Load turn down; joining anyway would
    // give a path at the root, such as "/Drilling.default".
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
    // Empty bytes are the sign of failure: the handlers above do nothing, and a good archive holds
    // at least version and count, 8 bytes even with no tools.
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
        // With version 1 a count of 2 still gives one tool; with version 2 a count of 3 gives two.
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

bool uiDefaultToolFile::LoadProposed(const wchar_t* fileName, int32_t maxVersion,
                                     const std::vector<std::vector<int>>& kinds,
                                     std::vector<std::unique_ptr<mcTool>>& tools)
{
    std::vector<std::unique_ptr<mcTool>> read;
    if (!Load(PathOf(fileName), maxVersion, read))
        return false;
    for (size_t i = 0; i < read.size(); ++i) {
        if (!read[i])
            continue;
        const std::vector<int> none;
        // A slot without a list of kinds takes nothing, so with one list a second tool is dropped.
        const std::vector<int>& takes = i < kinds.size() ? kinds[i] : none;
        // A refused tool leaves a null in its place, so the second tool keeps index 1.
        if (std::find(takes.begin(), takes.end(), read[i]->GetKind()) == takes.end())
            read[i].reset();
        else
            uiRereadTool(read[i], takes);
    }
    tools = std::move(read);
    // If only the second tool fits, tools becomes null plus that tool and the result is still
    // false.
    return !tools.empty() && tools[0];
}
