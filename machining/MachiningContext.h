// What a build knows of its job besides its settings, vectors and tool: the units, the material
// block, whether the job is wrapped round a rotary axis and the model toolpaths may be draped
// onto; and what a build has to tell the person, handed back as notices instead of shown. The
// builders read nothing else of the program: the window side fills a context from the open job
// (operations/JobContext.h) and shows the notices; a program without windows fills one from its
// job file and prints them.
#pragma once
#include <string>
#include <vector>

#include "tools/mcMaterialBlock.h"

class cmMeshModel;

struct MachiningContext {
    bool metric = true;  // lengths in millimetres, else inches
    std::wstring unitLabel = L"mm";  // the unit as the notices write it
    mcMaterialBlock material;  // the job's block: its thickness and Z origin
    bool rotaryWrap = false;  // the job is wrapped round a rotary axis
    cmMeshModel* model = nullptr;  // the job's model, or none

    // The material's thickness, 0 while the block has no extents.
    double Thickness() const { return material.IsEmpty() ? 0.0 : material.GetThickness(); }
};

// One thing a build tells: its text as shown (the string of the table, filled in), the style of
// the box it is shown in, and whether a silent build (a recalculation) tells it too.
struct BuildNotice {
    std::wstring text;
    unsigned style = 0x80;
    bool always = false;
};
using BuildNotices = std::vector<BuildNotice>;
