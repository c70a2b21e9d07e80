/*
 * Condenses a read definition into the plain record the post list keeps, and picks a post for a
 * job's units from a list of such records. From takes the names, units and features from the
 * definition and the file title from its path. mcProposePost uses only the units, the name and the
 * title, and returns an index into the list it was given.
 */
#include "post/mcPostPInfo.h"

#include "post/mcConfigPostProcessor.h"
#include "util/utStringConv.h"

mcPostPInfo mcPostPInfo::From(const mcConfigPostProcessor& post, const std::wstring& path)
{
    mcPostPInfo info;
    info.name = utNarrowToWide(post.GetPostName());
    info.extension = utNarrowToWide(post.GetFileExtension());
    const size_t slash = path.find_last_of(L'/');
    std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // The folder is already cut off, so a dot in a folder name does not count. Only the last dot
    // ends the title: "a.b.pp" gives "a.b".
    const size_t dot = file.find_last_of(L'.');
    info.fileTitle = dot == std::wstring::npos ? file : file.substr(0, dot);
    info.path = path;
    info.metric = post.IsOutputMetric();
    info.toolChange = post.SupportsFeature(mcFeatureToolChange);
    info.arcs = post.SupportsFeature(mcFeatureArcs);
    info.printDirect = post.SupportsFeature(mcFeaturePrintDirect);
    info.wrapX = post.SupportsFeature(mcFeatureWrapX);
    info.wrapY = post.SupportsFeature(mcFeatureWrapY);
    info.directOutput = post.SupportsFeature(mcFeatureDirectOutput);
    if (info.directOutput)
        info.directOutputText = post.GetDirectOutputCommand();
    info.runExeAfter = post.SupportsFeature(mcFeatureRunAfter);
    if (info.runExeAfter)
        info.runExeAfterText = post.GetRunExeAfterCommand();
    return info;
}

std::wstring mcPostPInfo::GetFolder() const
{
    const size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return L".";
    // For "/a.pp" the slash is at 0, and cutting there would give an empty folder instead of the
    // root.
    return slash == 0 ? L"/" : path.substr(0, slash);
}

namespace {
// A post's name and file title with their unit words taken out, so that the millimetre and inch
// versions of one post compare equal.
std::wstring WithoutUnit(std::wstring text)
{
    // "_inches" must come before "_inch"; the other way round "Mill_inches" would be left as
    // "Milles".
    for (const wchar_t* unit : {L"(mm)", L"(inches)", L"(inch)", L"_mm", L"_inches", L"_inch"}) {
        const std::wstring word = unit;
        for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at))
            text.erase(at, word.size());
    }
    return text;
}
}  // namespace

int mcProposePost(const std::vector<mcPostPInfo>& list, int stored, bool jobMetric)
{
    if (list.empty())
        return -1;
    if (stored < 0 || stored >= static_cast<int>(list.size()))
        stored = 0;
    const mcPostPInfo& choice = list[static_cast<size_t>(stored)];
    if (choice.metric == jobMetric)
        return stored;
    int first = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].metric != jobMetric)
            continue;
        // Either match is enough: "Mill (mm)" and "Mill (inch)" both reduce to "Mill " and so are
        // twins.
        if (WithoutUnit(list[i].name) == WithoutUnit(choice.name) ||
            WithoutUnit(list[i].fileTitle) == WithoutUnit(choice.fileTitle))
            return static_cast<int>(i);
        // Only remembered, not returned, because a twin may still follow further down the list.
        if (first < 0)
            first = static_cast<int>(i);
    }
    return first < 0 ? stored : first;
}
