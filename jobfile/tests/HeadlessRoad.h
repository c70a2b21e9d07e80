// The first job without the document or any window, built from settings records rather than from
// a job file: the drawing read through the plain DXF reader, the profile, pocket and drilling built
// through the plain builders into the toolpath manager, each toolpath written through the post
// chosen as the job runner chooses it. The job-file tests check it writes the golden door sign's
// bytes; the road through the windows builds it again from the records its forms wrote and
// compares the G-code bytes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "geometry/mcSequencingData.h"
#include "jobfile/JobRun.h"
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"

class vdContourGroup;

namespace headless_road {

// A drawing's vectors by layer, as the import reads them (import/reader/dxfJobDrawing.h).
using jobfile::Drawing;

// Everything the three operations of the first job read.
struct FirstJob {
    mcMaterialBlock material;  // the job's block, on which its toolpaths stand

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
// letter pocketed 3 deep with it (offset clearance), the holes drilled 18 deep with the 6 mm drill,
// on the door sign's block (600 x 400 x 18 mm, Z zero on the surface).
FirstJob FirstJobAsTyped();

// The outline (layer "Outline"), the letter ("Letter") and the holes ("Holes") of the drawing
// built and added to the toolpath manager in that order, standing on the job's block (keep the job
// while they are written, unless the manager holds a block of its own); false with what failed.
bool BuildFirstJob(const Drawing& drawing, const FirstJob& job, std::wstring& error);

// One operation on one layer of the drawing, built and added to the toolpath manager; false with
// what failed. The profile's tabs are placed evenly on each vector, as the tab form places them.
bool BuildProfile(const MachiningContext& context, const Drawing& drawing, const std::wstring& layer,
                  const ProfileRecords& records, const mcTool& tool, const mcToolpathPosData& position,
                  int tabsPerVector, bool firstTabAtStart, std::wstring& error);
bool BuildPocket(const MachiningContext& context, const Drawing& drawing, const std::wstring& layer,
                 const PocketRecords& records, const mcTool& tool, const mcToolpathPosData& position,
                 std::wstring& error);
bool BuildDrilling(const MachiningContext& context, const Drawing& drawing, const std::wstring& layer,
                   const mcDrillParameterData& record, const mcSequencingData& sequencing, const mcTool& tool, const mcToolpathPosData& position,
                   std::wstring& error);

// The folder's post of that name chosen for SaveGCode; false when it has none.
bool UsePost(const std::filesystem::path& folder, const std::wstring& name);
// The toolpath manager's toolpath at index written alone through the chosen post, as the job
// runner writes each (jobfile/JobRun.h); the file's bytes, empty when nothing was written.
std::string SaveGCode(int index, const std::filesystem::path& path);

}  // namespace headless_road
