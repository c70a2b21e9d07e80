// Tool database files ("*.tool_db") and exported tools or groups ("*.tool"): a 32-bit version 3,
// a 32-bit entry count and the entries as archive objects in list order. Groups are encoded by
// start and end markers (mcToolGroupMarker) around their members.
//
// Files are read whole into a list the caller owns; a save writes a temporary file beside the
// target and renames it over the target, so a failed save leaves the old file as it was.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/mcTool.h"

#include "util/utWindowHandle.h"

using mcToolList = std::vector<std::unique_ptr<mcTool>>;

// How a read ended: only a complete read (or a missing file) may later be written back whole.
enum class mcToolFileRead {
    Complete,      // every entry read
    Missing,       // the file could not be opened: nothing read, nothing shown
    LaterVersion,  // written by a later program: nothing read, a notice shown
    Failed,        // refused part-way: the whole entries read before the failure are kept
    LeftOut,       // every entry read, but those whose kind does not fit their class were left out
};

class mcToolDatabaseFile {
public:
    static constexpr int32_t kVersion = 3;
    // String ids of the messages (formatted with the path).
    static constexpr unsigned kWriteFailedId = 254;
    static constexpr unsigned kReadFailedId = 255;
    static constexpr const wchar_t* kLaterVersionText = L"ERROR: Tooldatabase written by later version of program";
    static constexpr const wchar_t* kGroupSeparator = L" | ";
    static constexpr const wchar_t* kLeftOutText =
        L"These entries are damaged (the kind of tool stored with each does not fit its class) and were left out:";

    // Writes the entries to path; on failure shows 254 (owned by owner) and answers false, and
    // whatever was at path before is unchanged.
    static bool WriteToolFile(const std::vector<const mcTool*>& tools, const std::wstring& path,
                              utWindowHandle* owner = nullptr);
    static bool WriteToolFile(const mcToolList& tools, const std::wstring& path, utWindowHandle* owner = nullptr);
    // The file's bytes, as WriteToolFile stores them (throws what the tools' own storing throws).
    static std::vector<uint8_t> StoreBytes(const std::vector<const mcTool*>& tools);

    // Appends the file's entries to tools (not cleared first) and recomputes the group paths of
    // tools. A later version shows its notice, a refused file shows 255 (owned by owner). An
    // entry whose stored kind does not fit its class is left out, and one notice names them all.
    static mcToolFileRead ReadToolFile(mcToolList& tools, const std::wstring& path, utWindowHandle* owner = nullptr);
    // The same from bytes in memory; path only names the file in the message.
    static mcToolFileRead LoadBytes(mcToolList& tools, const std::vector<uint8_t>& bytes,
                                    const std::wstring& path, utWindowHandle* owner = nullptr);

    // Every tool's group path: the names of its enclosing groups, outermost first, joined with
    // " | ". An end marker with no open group is ignored; a group left open closes at the end.
    static void UpdateGroupPaths(mcToolList& tools);

    // The index of the end marker that closes the group started at start (counting nested
    // starts up and ends down); the list's size when the group is never closed.
    static size_t FindGroupEnd(const std::vector<const mcTool*>& tools, size_t start);
    static size_t FindGroupEnd(const mcToolList& tools, size_t start);

    // Writes bytes to a temporary file beside path, flushes it to disk and renames it over path;
    // error receives the system's code of a failure.
    static bool WriteFileAtomically(const std::wstring& path, const std::vector<uint8_t>& bytes, int* error = nullptr);

    // Copies the starter database into folder as "tools.tool_db" when the folder holds no
    // database yet (the folder is created as needed). False when nothing was copied.
    static bool InstallStarterDatabase(const std::wstring& starterPath, const std::wstring& folder);

    static std::vector<const mcTool*> View(const mcToolList& tools);
};
