// The header a sink gets once per toolpath: everything it needs to know about the toolpath, its
// tool and the job, so that it never reaches back into the toolpath or the document. Copies are
// deep.
#pragma once
#include <cstdint>
#include <string>

#include "tools/mcMaterialBlock.h"

class mcToolpath;

class mcToolpathInfo {
public:
    // The cutting data of the toolpath's tool that output needs, in the tool's own units.
    struct ToolData {
        bool metric = true;       // the tool's units
        double feedRate = 0.0;
        double plungeRate = 0.0;
        int rateUnits = 1;        // see mcConvertRate
        int spindleSpeed = 0;     // revolutions per minute
        int toolNumber = 1;
        std::string name;         // Windows-1252
        std::wstring notes;
    };

    // The toolpath's position data, job units: the clearance gaps, the home point and the safe Z
    // already placed in the frame of the job's Z origin.
    struct PositionData {
        double safeZGap = 0.0;
        double startZGap = 0.0;
        float homeX = 0.0f, homeY = 0.0f, homeZ = 0.0f, homeA = 0.0f;
        double safeZ = 0.0;
        double GetSafeZ() const { return safeZ; }
    };

    // Where the job's origin lies on the material.
    struct MaterialOrigin {
        int zOrigin = 0;   // 0 material surface, 1 centre of the material, 2 table surface
        int xyOrigin = 0;  // 0 bottom left, 1 bottom right, 2 top right, 3 top left, 4 centre
        double datumX = 0.0, datumY = 0.0;
    };

    mcToolpathInfo() = default;
    mcToolpathInfo(const mcToolpathInfo&) = default;
    mcToolpathInfo& operator=(const mcToolpathInfo&) = default;

    // Fills the header from the toolpath (name, notes, units, position data with the home point,
    // tool data) and the job's material block; false without a toolpath.
    bool SetFromToolpath(const mcToolpath* toolpath);

    // The path of the file being written; kept wide, since file names here need not fit in 8 bits.
    void SetOutputName(const std::wstring& name) { outputName = name; }
    const std::wstring& GetOutputName() const { return outputName; }

    uint32_t size = 312;
    std::wstring outputName;
    std::string toolpathName;   // Windows-1252
    std::string toolpathNotes;  // Windows-1252
    bool jobMetric = true;
    PositionData position;
    ToolData tool;
    double materialMin[3] = {0.0, 0.0, 0.0};
    double materialMax[3] = {0.0, 0.0, 0.0};
    double wrapDiameter = 0.0;  // job units
    double wrapZOffset = 0.0;   // job units
    mcMaterialBlock material;
    MaterialOrigin origin;
};
