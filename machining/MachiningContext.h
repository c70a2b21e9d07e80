// What a build knows of its job besides its settings, vectors and tool: the units, the material
// block, whether the job is wrapped round a rotary axis and the model toolpaths may be draped
// onto; and what a build has to tell the person, handed back as notices instead of shown. The
// builders read nothing else of the program: the window side fills a context from the open job
// (operations/JobContext.h) and shows the notices; a program without windows fills one from its
// job file and prints them.
#pragma once
#include <string>
#include <vector>

#include "geometry/vdOffsetTiles.h"
#include "tools/mcMaterialBlock.h"

class cmMeshModel;

struct MachiningContext {
    bool metric = true;  // lengths in millimetres, else inches
    std::wstring unitLabel = L"mm";  // the unit as the notices write it
    mcMaterialBlock material;  // the job's block: its thickness and Z origin
    bool rotaryWrap = false;  // the job is wrapped round a rotary axis
    cmMeshModel* model = nullptr;  // the job's model, or none
    // Long steps that were given no progress show a bar of their own (a build from a form).
    bool ownProgress = false;
    // When a profile offsets a big cluster of contours in tiles side by side.
    vdOffsetTiling tiling{};

    // The material's thickness, 0 while the block has no extents.
    double Thickness() const { return material.IsEmpty() ? 0.0 : material.GetThickness(); }
    // The tolerance of the job's vectors: 0.001 mm, or 0.00004 in in an inch job.
    double VectorTolerance() const { return metric ? 0.001 : 0.00004; }
};

// What a notice is to the person: something to read, or a question whose Cancel stops the build
// (its toolpath is not kept).
enum class BuildNoticeKind { Information, Question };

// One thing a build tells or asks: its text as shown (the string of the table, filled in), its
// kind, and whether a silent build (a recalculation) tells or asks it too.
struct BuildNotice {
    std::wstring text;
    BuildNoticeKind kind = BuildNoticeKind::Information;
    bool always = false;
};
using BuildNotices = std::vector<BuildNotice>;

// The first question among notices, or none.
const BuildNotice* FindBuildQuestion(const BuildNotices& notices);

// String 127 filled with the material's thickness and the depth a cut reaches (three decimals
// each), the one text of the question every operation asks when it cuts deeper than the material:
// OK cuts anyway, Cancel stops the build.
std::wstring MaterialTooThinQuestion(const MachiningContext& job, double depth);
// That question as a notice; always: asked by silent builds too.
BuildNotice MaterialTooThinNotice(const MachiningContext& job, double depth, bool always);
