/*
 * Turns lists of tools into the bytes of a database file and back. A save stores every entry in
 * memory first and then hands the finished bytes to the replacing writer; a load takes in the
 * whole file and parses it from memory, adding each entry to the caller's list as it is read. Both
 * directions depend on the same order: version, count, entries. Groups exist only as marker
 * positions, so loading ends by deriving the group paths from the order the list has at that
 * moment.
 */
#include "tools/mcToolDatabaseFile.h"


#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "tools/mcToolGroupMarker.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utReplaceFile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "util/utSystemError.h"

namespace {

// String id formatted with the path; the path alone after the unknown-string text when the table
// has no usable format.
std::wstring PathMessage(unsigned id, const std::wstring& path)
{
    const std::wstring text = mcTool::FormatText(id, {path});
    return text.empty() ? std::wstring(utUnknownStringText) + L"\n" + path : text;
}

// A null entry is neither a start nor an end, so the group walks pass over it.
bool IsGroupStart(const mcTool* tool) { return tool && tool->GetKind() == mcToolGroupStart; }
bool IsGroupEnd(const mcTool* tool) { return tool && tool->GetKind() == mcToolGroupEnd; }

// get turns a list element into a plain pointer, so one walk serves both list types. start must be
// the index of a start marker: its own count opens the depth that the matching end brings back to
// 0. For start, tool, start, end, end the depth runs 1, 1, 2, 1, 0 and the answer is index 4.
template <class List, class Get>
size_t GroupEnd(const List& tools, size_t start, Get get)
{
    int depth = 0;
    for (size_t i = start; i < tools.size(); ++i) {
        if (IsGroupStart(get(tools[i])))
            ++depth;
        else if (IsGroupEnd(get(tools[i])) && --depth == 0)
            return i;
    }
    return tools.size();
}

}  // namespace

std::vector<const mcTool*> mcToolDatabaseFile::View(const mcToolList& tools)
{
    std::vector<const mcTool*> view;
    view.reserve(tools.size());
    for (const auto& tool : tools)
        view.push_back(tool.get());
    return view;
}

// LoadBytes reads these fields back in the same order, and it refuses an entry that is null or
// that repeats an earlier object, so the list must hold distinct tools.
std::vector<uint8_t> mcToolDatabaseFile::StoreBytes(const std::vector<const mcTool*>& tools)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << kVersion << static_cast<int32_t>(tools.size());
    for (const mcTool* tool : tools)
        ar.WriteObject(tool);
    // Closed before the bytes are taken, so that nothing is left in the archive's buffer.
    ar.Close();
    return file.Detach();
}

bool mcToolDatabaseFile::WriteToolFile(const std::vector<const mcTool*>& tools, const std::wstring& path,
                                       utWindowHandle* owner)
{
    bool ok = false;
    int error = 0;
    try {
        // StoreBytes finishes before the writer is called, so a tool that cannot be stored fails
        // while the old file is still untouched. The exceptions are swallowed because ok stays
        // false and the message below reports them all.
        ok = WriteFileAtomically(path, StoreBytes(tools), &error);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    } catch (const std::bad_alloc&) {
    }
    if (!ok) {
        // The system's own words (no space left, read-only file system, ...) tell the user what to mend.
        std::wstring text = PathMessage(kWriteFailedId, path);
        // The code is still 0 when storing failed and no write was tried; then only the path
        // message is shown.
        if (error != 0)
            text += L"\n" + utGetSystemErrorText(error);
        utMessageBoxOwned(owner, text, MB_USERICON);
    }
    return ok;
}

bool mcToolDatabaseFile::WriteToolFile(const mcToolList& tools, const std::wstring& path, utWindowHandle* owner)
{
    return WriteToolFile(View(tools), path, owner);
}

mcToolFileRead mcToolDatabaseFile::ReadToolFile(mcToolList& tools, const std::wstring& path, utWindowHandle* owner)
{
    CFile file;
    if (path.empty() || !file.Open(path, CFile::modeRead))
        return mcToolFileRead::Missing;
    // Read whole, then parse: the archive checks every stored count against what is left.
    std::vector<uint8_t> bytes;
    try {
        uint64_t length = file.GetLength();
        bytes.resize(static_cast<size_t>(length));
        // A short read is thrown as an error so that it takes the same way out as a failing
        // device. A file of length 0 passes here and fails in LoadBytes, where the version cannot
        // be read.
        if (file.Read(bytes.data(), bytes.size()) != bytes.size())
            throw CFileException(CFileException::endOfFile, 0, path);
    } catch (const CFileException&) {
        file.Close();
        utMessageBoxOwned(owner, PathMessage(kReadFailedId, path), MB_USERICON);
        return mcToolFileRead::Failed;
    } catch (const std::bad_alloc&) {
        file.Close();
        utMessageBoxOwned(owner, PathMessage(kReadFailedId, path), MB_USERICON);
        return mcToolFileRead::Failed;
    }
    file.Close();
    return LoadBytes(tools, bytes, path, owner);
}

mcToolFileRead mcToolDatabaseFile::LoadBytes(mcToolList& tools, const std::vector<uint8_t>& bytes,
                                             const std::wstring& path, utWindowHandle* owner)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    mcToolFileRead result = mcToolFileRead::Complete;
    std::vector<std::wstring> leftOut;
    try {
        int32_t version = 0;
        ar >> version;
        // Leaves before tools is touched: neither entries nor group paths change. Version 3 and
        // lower go on through the same loop.
        if (version > kVersion) {
            utMessageBoxOwned(owner, kLaterVersionText, MB_USERICON);
            return mcToolFileRead::LaterVersion;
        }
        int32_t count = 0;
        ar >> count;
        // The count is only a loop bound: nothing is reserved from it, and a short file ends
        // the loop with an end-of-file error.
        for (int32_t i = 0; i < count; ++i) {
            bool created = false;
            CObject* obj = ar.ReadObject(RUNTIME_CLASS(mcTool), &created);
            // An archive can also give back null or an object it has read before. Each entry gets
            // an owner of its own below, so a repeated pointer would be deleted twice.
            if (!obj || !created)
                throw CArchiveException(CArchiveException::badIndex, "tool entry is not a new object");
            std::unique_ptr<mcTool> tool(static_cast<mcTool*>(obj));
            // Read whole, so the entries after it are still in step.
            if (!tool->KindFitsClass()) {
                leftOut.push_back(tool->GetName());
                // The entry is deleted when this pass ends, so the archive must drop its pointer
                // to it first.
                ar.ForgetObject(tool.get());
                continue;
            }
            tools.push_back(std::move(tool));
        }
    } catch (const CArchiveException&) {
        result = mcToolFileRead::Failed;
    } catch (const CFileException&) {
        result = mcToolFileRead::Failed;
    } catch (const PersistError&) {
        result = mcToolFileRead::Failed;
    } catch (const std::bad_alloc&) {
        result = mcToolFileRead::Failed;
    }
    // Also done after a failure, because the entries read up to then stay in the list. It covers
    // the whole list, including tools that were there before the call.
    UpdateGroupPaths(tools);
    if (!leftOut.empty()) {
        std::wstring text = path + L"\n\n" + kLeftOutText + L"\n";
        for (const std::wstring& name : leftOut)
            text += L"\n    " + (name.empty() ? std::wstring(L"(no name)") : name);
        utMessageBoxOwned(owner, text, MB_USERICON);
        // A failure outranks left-out entries: when both happen, both notices appear and the
        // result stays Failed.
        if (result == mcToolFileRead::Complete)
            result = mcToolFileRead::LeftOut;
    }
    if (result == mcToolFileRead::Failed)
        utMessageBoxOwned(owner, PathMessage(kReadFailedId, path), MB_USERICON);
    return result;
}

// One pass with a stack of the open groups' names. Under the starts "Mills" and "Small" a tool
// gets "Mills | Small"; a tool outside every group gets an empty path, which clears an old one.
// The markers' own paths are not set.
void mcToolDatabaseFile::UpdateGroupPaths(mcToolList& tools)
{
    std::vector<std::wstring> stack;
    for (auto& tool : tools) {
        if (IsGroupStart(tool.get())) {
            stack.push_back(tool->GetName());
        } else if (IsGroupEnd(tool.get())) {
            if (!stack.empty())
                stack.pop_back();
        } else {
            std::wstring path;
            for (size_t i = 0; i < stack.size(); ++i) {
                if (i)
                    path += kGroupSeparator;
                path += stack[i];
            }
            tool->SetGroupPath(path);
        }
    }
}

size_t mcToolDatabaseFile::FindGroupEnd(const std::vector<const mcTool*>& tools, size_t start)
{
    return GroupEnd(tools, start, [](const mcTool* t) { return t; });
}

// Same walk as above, for a list that owns its tools.
size_t mcToolDatabaseFile::FindGroupEnd(const mcToolList& tools, size_t start)
{
    return GroupEnd(tools, start, [](const std::unique_ptr<mcTool>& t) { return t.get(); });
}

bool mcToolDatabaseFile::WriteFileAtomically(const std::wstring& path, const std::vector<uint8_t>& bytes, int* error)
{
    return utReplaceFile::WriteWhole(path, bytes.data(), bytes.size(), error);
}

bool mcToolDatabaseFile::InstallStarterDatabase(const std::wstring& starterPath, const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folder.empty() || !fs::is_regular_file(utFsPath(starterPath), ec))
        return false;
    const fs::path target = utFsPath(folder) / "tools.tool_db";
    // An existing database is left alone, whatever it holds.
    if (fs::exists(target, ec))
        return false;
    fs::create_directories(utFsPath(folder), ec);
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    if (ec)
        return false;
    CFile in;
    if (!in.Open(starterPath, CFile::modeRead))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(in.GetLength()));
    bool read = in.Read(bytes.data(), bytes.size()) == bytes.size();
    in.Close();
    // Written only after a full read, and through the replacing writer, so that a partial copy
    // does not end up as the user's database.
    return read && WriteFileAtomically(utWidePath(target), bytes);
}
