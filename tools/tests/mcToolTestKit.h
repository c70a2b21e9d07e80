// What the tool tests share: cutting data, a string table for a test's lifetime, and tools written
// to and read from archive bytes.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/ArchiveBytes.h"
#include "tools/mcTool.h"
#include "util/tests/utTestStrings.h"

namespace tool_kit {

// A string table for a test's lifetime.
using Strings = utScopedStrings;

// Cutting data of a tool of that diameter, with rates and a stepdown of a quarter diameter.
inline mcToolData Data(bool metric, double diameter, const char* name = nullptr)
{
    mcToolData d;
    d.SetInMM(metric);
    d.SetToolDia(diameter);
    d.SetStepdown(diameter / 4);
    d.SetStepover(diameter * 0.4);
    d.SetFeedRate(metric ? 1500 : 60);
    d.SetPlungeRate(metric ? 500 : 20);
    d.SetRateUnits(metric ? 1 : 4);
    d.SetSpindleSpeed(16000);
    d.SetToolNumber(1);
    d.SetName(name);
    return d;
}

// A tool written as an archive object.
inline archive_bytes::Bytes StoreObject(const CObject& tool)
{
    return archive_bytes::Store([&](CArchive& ar) { ar.WriteObject(&tool); });
}

// A tool read back as an archive object; null when the bytes hold none.
inline std::unique_ptr<mcTool> LoadObject(const archive_bytes::Bytes& bytes)
{
    std::unique_ptr<mcTool> tool;
    archive_bytes::Load(bytes, [&](CArchive& ar) {
        tool.reset(static_cast<mcTool*>(ar.ReadObject(RUNTIME_CLASS(mcTool))));
    });
    return tool;
}

// The text a PersistError thrown by reading the bytes carries; empty when nothing was thrown.
inline std::wstring LoadError(const archive_bytes::Bytes& bytes)
{
    try {
        LoadObject(bytes);
    } catch (const PersistError& e) {
        return e.Text();
    }
    return {};
}

// Stored bytes in which the first record of the class carries another kind: the version and the
// kind are the two 32-bit numbers right after the class name. False when the class is not there.
inline bool ForgeKind(std::vector<uint8_t>& bytes, const std::string& className, int32_t kind)
{
    const auto at = std::search(bytes.begin(), bytes.end(), className.begin(), className.end());
    if (at == bytes.end() || bytes.end() - at < static_cast<long>(className.size() + 8))
        return false;
    std::memcpy(&*(at + static_cast<long>(className.size()) + 4), &kind, 4);
    return true;
}

}  // namespace tool_kit
