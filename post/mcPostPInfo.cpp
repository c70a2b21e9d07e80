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
    const size_t dot = file.find_last_of(L'.');
    info.fileTitle = dot == std::wstring::npos ? file : file.substr(0, dot);
    info.path = path;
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
    return slash == 0 ? L"/" : path.substr(0, slash);
}
