/*
 * Builds the list in memory as one flat sequence in which groups exist only as paired start and
 * end markers, nested by their position. A tool belongs to the groups still open where it is
 * appended, so the order of the calls is the structure. The helpers make the cutting data, name
 * the entry and hand its ownership to the list. The group paths are worked out once, after the
 * last marker is in.
 */
#include "tools/mcStarterTools.h"

#include "tools/mcBallNoseTool.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"

namespace {

// Cutting data for a tool of that diameter in its units: a stepdown of half the diameter, 40 %
// stepover, and feeds for soft wood and plastics on a hobby router.
mcToolData Data(bool metric, double diameter, double feed, double plunge, int number)
{
    mcToolData d;
    d.SetInMM(metric);
    d.SetToolDia(diameter);
    d.SetStepdown(diameter / 2);
    d.SetStepover(diameter * 0.4);
    d.SetFeedRate(feed);
    d.SetPlungeRate(plunge);
    // The rate units follow the length units, so a feed of 1000 means millimetres per minute for a
    // metric tool and 40 means inches per minute for an inch one.
    d.SetRateUnits(metric ? mcRateMmPerMin : mcRateInchPerMin);
    d.SetSpindleSpeed(18000);
    d.SetToolNumber(number);
    return d;
}

void Add(mcToolList& list, std::unique_ptr<mcTool> tool, const wchar_t* name)
{
    // The answer of SetName is dropped: the names used here are ASCII apart from the degree sign,
    // which Windows-1252 has, so no character is lost.
    tool->SetName(name);
    list.push_back(std::move(tool));
}

void Group(mcToolList& list, const wchar_t* name, bool expanded)
{
    // The pointer keeps the marker's own type until the expanded state is set, since Add takes it
    // as a plain mcTool.
    auto start = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    start->SetExpanded(expanded);
    Add(list, std::move(start), name);
}

void EndGroup(mcToolList& list)
{
    // Closes the group opened last. Each Group call needs one EndGroup, or the entries that follow
    // land in the wrong group.
    list.push_back(std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()));
}

}  // namespace

mcToolList mcMakeStarterTools()
{
    mcToolList list;
    Group(list, L"Metric Tools", true);
    Group(list, L"End Mills", true);
    Add(list, std::make_unique<mcEndMillTool>(Data(true, 3, 1000, 300, 1)), L"End Mill (3 mm)");
    Add(list, std::make_unique<mcEndMillTool>(Data(true, 6, 1500, 500, 2)), L"End Mill (6 mm)");
    Add(list, std::make_unique<mcEndMillTool>(Data(true, 12, 2500, 600, 3)), L"End Mill (12 mm)");
    EndGroup(list);
    Group(list, L"Ball Noses", false);
    Add(list, std::make_unique<mcBallNoseTool>(Data(true, 3, 1200, 300, 4)), L"Ball Nose (3 mm)");
    Add(list, std::make_unique<mcBallNoseTool>(Data(true, 6, 1800, 500, 5)), L"Ball Nose (6 mm)");
    EndGroup(list);
    Group(list, L"V-Bits", false);
    Add(list, std::make_unique<mcVBitTool>(60.0, Data(true, 12, 1200, 400, 6)), L"V-Bit (60\u00b0 12 mm)");
    Add(list, std::make_unique<mcVBitTool>(90.0, Data(true, 12, 1500, 500, 7)), L"V-Bit (90\u00b0 12 mm)");
    EndGroup(list);
    Group(list, L"Drills", false);
    // A drill only plunges, hence the feed of 0 beside a plunge of 300. Its angle follows the
    // data, while the V-bit takes the angle first.
    Add(list, std::make_unique<mcDrillTool>(Data(true, 6, 0, 300, 8), 118.0), L"Drill (6 mm)");
    EndGroup(list);
    EndGroup(list);

    // The inch tools are numbered from 11, clear of the metric 1 to 8, so no number occurs twice
    // in the list.
    Group(list, L"Imperial Tools", false);
    Group(list, L"End Mills", false);
    Add(list, std::make_unique<mcEndMillTool>(Data(false, 0.125, 40, 12, 11)), L"End Mill (1/8 inch)");
    Add(list, std::make_unique<mcEndMillTool>(Data(false, 0.25, 60, 20, 12)), L"End Mill (1/4 inch)");
    EndGroup(list);
    Group(list, L"Ball Noses", false);
    Add(list, std::make_unique<mcBallNoseTool>(Data(false, 0.125, 45, 12, 13)), L"Ball Nose (1/8 inch)");
    Add(list, std::make_unique<mcBallNoseTool>(Data(false, 0.25, 70, 20, 14)), L"Ball Nose (1/4 inch)");
    EndGroup(list);
    Group(list, L"V-Bits", false);
    Add(list, std::make_unique<mcVBitTool>(60.0, Data(false, 0.5, 45, 15, 15)), L"V-Bit (60\u00b0 1/2 inch)");
    Add(list, std::make_unique<mcVBitTool>(90.0, Data(false, 0.5, 60, 20, 16)), L"V-Bit (90\u00b0 1/2 inch)");
    EndGroup(list);
    Group(list, L"Drills", false);
    Add(list, std::make_unique<mcDrillTool>(Data(false, 0.25, 0, 12, 17), 118.0), L"Drill (1/4 inch)");
    EndGroup(list);
    EndGroup(list);
    mcToolDatabaseFile::UpdateGroupPaths(list);
    return list;
}
