// The first job without the document or any window: the drawing read through the plain DXF
// reader, the profile, pocket and drilling built through the plain builders into the toolpath
// manager, each toolpath written through the selected post-processor. The machining tests run it
// alone; the road through the windows runs it beside its own and compares the G-code bytes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "geometry/mcSequencingData.h"
#include "import/reader/dxfJobDrawing.h"
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcTool.h"

class vdContourGroup;

namespace headless_road {

// A drawing's vectors by layer, as the import reads them (import/reader/dxfJobDrawing.h).
using Drawing = dxfJobDrawing;

// Everything the three operations of the first job read.
struct FirstJob {
    ProfileRecords profile;
    std::unique_ptr<mcTool> profileTool;
    mcToolpathPosData profilePosition;
    int tabsPerVector = 4;
    bool firstTabAtStart = true;

    PocketRecords pocket;
    std::unique_ptr<mcTool> pocketTool;
    mcToolpathPosData pocketPosition;

    mcDrillParameterData drilling;
    mcSequencingData drillingSequencing;
    std::unique_ptr<mcTool> drillingTool;
    mcToolpathPosData drillingPosition;
};

// The first job as a person sets it up in a new job of the program: the outline profiled outside
// 18 deep with the 6 mm end mill of the starter tools (its stepdown 6) and four tabs 10 by 3, the
// letter pocketed 3 deep with it (offset clearance), the holes drilled 18 deep with the 6 mm drill.
FirstJob FirstJobAsTyped();

// The outline (layer "Outline"), the letter ("Letter") and the holes ("Holes") of the drawing
// built and added to the toolpath manager in that order; false with what failed.
bool BuildFirstJob(const Drawing& drawing, const FirstJob& job, std::wstring& error);

// One operation on one layer of the drawing, built and added to the toolpath manager; false with
// what failed. The profile's tabs are placed evenly on each vector, as the tab form places them.
bool BuildProfile(const Drawing& drawing, const std::wstring& layer, const ProfileRecords& records,
                  const mcTool& tool, const mcToolpathPosData& position, int tabsPerVector, bool firstTabAtStart,
                  std::wstring& error);
bool BuildPocket(const Drawing& drawing, const std::wstring& layer, const PocketRecords& records, const mcTool& tool,
                 const mcToolpathPosData& position, std::wstring& error);
bool BuildDrilling(const Drawing& drawing, const std::wstring& layer, const mcDrillParameterData& record,
                   const mcSequencingData& sequencing, const mcTool& tool, const mcToolpathPosData& position,
                   std::wstring& error);

// A tool of the starter tool database by its name, as the job's units keep it; null for none.
std::unique_ptr<mcTool> StarterTool(const std::wstring& name);

// The shipped post-processors of the folder scanned and the one named chosen; false when it is not
// there.
bool UsePost(const std::filesystem::path& folder, const std::wstring& name);
// The manager's toolpath at index written alone through the chosen post-processor into path; the
// file's bytes, empty when nothing was written.
std::string SaveGCode(int index, const std::filesystem::path& path);

}  // namespace headless_road
