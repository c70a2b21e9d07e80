// The files in which the machining forms remember the last tools used, one per form in the
// user's "ToolpathDefaults" folder: a 32-bit version, a 32-bit count and the tools as archive
// objects, as in the tool database files (a missing tool is the null reference).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class mcTool;

class uiDefaultToolFile {
public:
    static constexpr const wchar_t* ProfileFileName = L"ProfileMachine.default";
    static constexpr const wchar_t* PocketFileName = L"PocketMachine.default";
    static constexpr const wchar_t* DrillingFileName = L"Drilling.default";
    static constexpr const wchar_t* QuickEngraveFileName = L"QuickEngrave.default";
    static constexpr const wchar_t* SaveErrorText = L"Error saving default tools\n";
    static constexpr const wchar_t* LoadErrorText = L"Error loading default tools\n";

    // The file's path in the defaults folder; empty when there is no data folder.
    static std::wstring PathOf(const wchar_t* fileName);

    // Replaces the file through a temporary file renamed over it, so that it is never left half
    // written. A folder that cannot be written to is passed over in silence; a tool that cannot
    // be stored shows the save error with the path. True when the file was written.
    static bool Save(const std::wstring& path, int32_t version, const std::vector<const mcTool*>& tools);

    // Reads a file of a version from 1 to maxVersion: one tool, and a second one when the version
    // is above 1 and the count above 1. tools (resized to the tools read, null for a missing one)
    // is only changed by a whole successful read. A missing file or another version is passed
    // over in silence; a damaged one, or one holding anything but cutting tools, shows the load
    // error with the path. True when tools were read.
    static bool Load(const std::wstring& path, int32_t maxVersion, std::vector<std::unique_ptr<mcTool>>& tools);

    // What a form opening on a new toolpath proposes: its own file's tools (Load), never another
    // form's, each only when it is of a kind its slot takes (kinds[0] the first tool, kinds[1]
    // the second) and as the tool database now holds it (uiRereadTool). tools is changed only by
    // a whole read. True when tools holds a first tool.
    static bool LoadProposed(const wchar_t* fileName, int32_t maxVersion, const std::vector<std::vector<int>>& kinds,
                             std::vector<std::unique_ptr<mcTool>>& tools);
};
