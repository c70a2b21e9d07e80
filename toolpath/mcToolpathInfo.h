// The header a sink gets once per toolpath: everything it needs to know about the toolpath, its
// tool and the job, so that it never reaches back into the toolpath or the document. Copies are
// deep.
#pragma once
#include <cstdint>
#include <string>

#include "toolpath/mcToolpathPosData.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcToolData.h"

class mcTool;
class mcToolpath;

class mcToolpathInfo {
public:
    // The toolpath's position data in job units, with its safe Z already placed in the frame of
    // the job's Z origin, so that sinks need not ask the job.
    struct PositionData {
        double safeZGap = 0.0;
        double startZGap = 0.0;
        float homeX = 0.0f, homeY = 0.0f, homeZ = 0.0f, homeA = 0.0f;
        double safeZ = 0.0;
        double GetSafeZ() const { return safeZ; }
        // Copies the values and places the safe Z on the data's material block.
        void Set(const mcToolpathPosData& data);
    };

    mcToolpathInfo() = default;
    mcToolpathInfo(const mcToolpathInfo&) = default;
    mcToolpathInfo& operator=(const mcToolpathInfo&) = default;

    // Fills the header from the toolpath (name, notes, units, position data with the home point,
    // tool data) and the material block it stands on; false without a toolpath. A toolpath without a tool
    // keeps the old tool data. The output name and the wrap values stay as they were.
    bool SetFromToolpath(const mcToolpath* toolpath);

    // The path of the file being written; kept wide, since file names here need not fit in 8 bits.
    void SetOutputName(const std::wstring& name) { outputName = name; }
    const std::wstring& GetOutputName() const { return outputName; }

    // The tool's cutting data in the tool's own units; false, keeping the old data, without a tool.
    bool SetTool(const mcTool* tool);
    // The job's units, material block and material box, from the job's block.
    void SetJob(const mcMaterialBlock& block);
    // The material block and its box.
    void SetMaterial(const mcMaterialBlock& block);

    uint32_t size = 312;
    std::wstring outputName;
    std::string toolpathName;   // Windows-1252
    std::string toolpathNotes;  // Windows-1252
    bool jobMetric = true;
    PositionData position;
    mcToolData tool;
    double materialMin[3] = {0.0, 0.0, 0.0};  // job units
    double materialMax[3] = {0.0, 0.0, 0.0};
    double wrapDiameter = 0.0;  // job units
    double wrapZOffset = 0.0;   // job units
    mcMaterialBlock material;
};
