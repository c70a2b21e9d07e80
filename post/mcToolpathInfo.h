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

class mcToolpathInfo {
public:
    mcToolpathInfo() = default;
    mcToolpathInfo(const mcToolpathInfo&) = default;
    mcToolpathInfo& operator=(const mcToolpathInfo&) = default;

    // The path of the file being written; kept wide, since file names here need not fit in 8 bits.
    void SetOutputName(const std::wstring& name) { outputName = name; }
    const std::wstring& GetOutputName() const { return outputName; }

    // The tool's cutting data in the tool's own units; false, keeping the old data, without a tool.
    bool SetTool(const mcTool* tool);
    // The job's units, material block and material box, from the application's job.
    void SetJob();
    // The material block and its box.
    void SetMaterial(const mcMaterialBlock& block);

    uint32_t size = 312;
    std::wstring outputName;
    std::string toolpathName;   // Windows-1252
    std::string toolpathNotes;  // Windows-1252
    bool jobMetric = true;
    mcToolpathPosData position;
    mcToolData tool;
    double materialMin[3] = {0.0, 0.0, 0.0};  // job units
    double materialMax[3] = {0.0, 0.0, 0.0};
    double wrapDiameter = 0.0;  // job units
    double wrapZOffset = 0.0;   // job units
    mcMaterialBlock material;
};
