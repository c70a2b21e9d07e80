// The small helpers the builders' sources share. The build compiles a floor's sources a few at a
// time as one unit (cmake/ZentuBatch.cmake), so a helper two sources need lives here once rather
// than file-local in each.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/BuilderMessages.h"
#include "machining/FormChecks.h"
#include "machining/MachiningContext.h"
#include "toolpath/mcCreatePocketToolpath.h"
#include "toolpath/mcPocketParameterData.h"
#include "tools/mcTool.h"
#include "tools/mcValueRanges.h"
#include "util/utStringTable.h"

// The sequencing option that keeps the order in which the vectors were selected.
inline constexpr int kKeepSelectionOrder = 10;

// The information of string id, as the message box of that id shows it (the table's stand-in text
// for an id it lacks). always: told by silent builds too.
inline BuildNotice NoticeOf(unsigned id, bool always = false)
{
    std::wstring text;
    if (!utLoadString(id, text))
        text = utUnknownStringText;
    return {text, BuildNoticeKind::Information, always};
}

// Whether the limit check let the build go on; else false with its notice, told by silent builds
// too (but the allowance that leaves no boundary, which a form tells as it always did).
inline bool WithinLimits(const FormRefusal& refusal, BuildNotices& notices)
{
    if (!refusal)
        return true;
    notices.push_back(NoticeOf(refusal.stringId, refusal.stringId != BuilderMessage::NoAllowanceBoundary));
    return false;
}

// Whether the toolpath holds its moves (CheckToolpathMoves); else false with the notice that says
// so, told by silent builds too.
inline bool HoldsItsMoves(const mcToolpath& toolpath, BuildNotices& notices)
{
    return WithinLimits(CheckToolpathMoves(toolpath), notices);
}

// Whether cutDepth takes no more passes at the tool's stepdown than a machine can run
// (CheckPassLimits); else false with the notice that says so, told by silent builds too.
inline bool PassesWithinReach(double cutDepth, const mcTool* tool, bool metric, BuildNotices& notices)
{
    return WithinLimits(CheckPassLimits(cutDepth, tool, nullptr, metric), notices);
}

// The group, or nothing when it is empty (deleting it).
inline std::unique_ptr<vdContourGroup> NonEmpty(vdContourGroup* group)
{
    std::unique_ptr<vdContourGroup> owned(group);
    if (owned && owned->IsEmpty())
        owned.reset();
    return owned;
}

// The text of string id with two texts put in, or its bare text when the table's text does not
// take exactly two texts.
inline std::wstring FormatTwoTexts(unsigned id, const std::wstring& first, const std::wstring& second)
{
    std::wstring format;
    if (!utLoadFormatString(id, "%ls%ls", format))
        return utGetString(id);
    std::wstring out(format.size() + first.size() + second.size() + 16, L'\0');
    const int n = std::swprintf(out.data(), out.size(), format.c_str(), first.c_str(), second.c_str());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// A length or depth in a notice, three decimals.
inline std::wstring FormatNumber(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.3f", value);
    return text;
}
