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

// Whether cutDepth takes no more passes at the tool's stepdown than a machine can run; else false
// with the notice that says so, told by silent builds too. Counted in doubles, so a stepdown of
// 1e-9 cannot overflow the count. A stepdown not above 0 is left to the builder, which makes no
// passes of it (the tool's cutting data refuse it before a form builds).
inline bool PassesWithinReach(double cutDepth, const mcTool* tool, bool metric, BuildNotices& notices)
{
    if (!tool || tool->GetKind() == mcToolDiamondDrag)
        return true;
    const double stepdown = tool->GetStepdown(metric);
    if (!(stepdown > 0.0) || mcValueRanges::WithinMostPasses(cutDepth / stepdown))
        return true;
    notices.push_back(NoticeOf(BuilderMessage::TooManyPasses, true));
    return false;
}

// Whether clearing each of the contours takes no more offsets at the stepover the clearance steps
// by (mcPocketStepover: the engraving's own when it gives one) than a machine can run, counted as
// half the contour's narrower side over the stepover (raster lines are cheaper to make, but no
// finer a step is sound for them); else false with the notice that says so, told by silent builds
// too. A stepover not above 0 is left to the builder.
inline bool ClearanceWithinReach(const vdContourGroup& contours, const mcTool* tool,
                                 const mcPocketParameterData& record, bool metric, BuildNotices& notices)
{
    const double stepover = tool ? mcPocketStepover(*tool, record, metric) : 0.0;
    if (!(stepover > 0.0))
        return true;
    for (const vdContour* contour : contours.GetContours()) {
        const geBox2& box = contour->GetExtents();
        if (box.IsEmpty())
            continue;
        const double across = std::min(box.GetWidth(), box.GetHeight()) / 2.0;
        if (!(across / stepover <= mcValueRanges::kMostClearanceSteps)) {
            notices.push_back(NoticeOf(BuilderMessage::TooManyClearanceSteps, true));
            return false;
        }
    }
    return true;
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
