// The job a command or form works in, as it reaches it through the document it was given: the
// job's units, its material block, its toolpath list and its position data (safe and start Z
// gaps, home point). A small handle that forms keep by value: what it refers to lives as long as
// the program, so a form that outlives its document still answers in the job's units.
#pragma once
#include <string>

#include "toolpath/mcToolpathPosData.h"

class mcMaterialBlock;
class mcToolpathManager;

class bcdJob {
public:
    // The application's job: one job is open at a time, and the application keeps its toolpath
    // list, material block and position data from one job to the next. Made where a command starts
    // from the application (the document's construction, a form opened without a document).
    static bcdJob OfApplication();
    explicit bcdJob(mcToolpathManager& toolpaths) : m_toolpaths(&toolpaths) {}

    // The job's units (those of its material block) and their label.
    bool IsMetric() const;
    std::wstring GetUnitLabel() const;
    mcMaterialBlock& GetMaterial() const;
    // The block's thickness, 0 while it has no extents; whether its Z zero is on its surface.
    double GetMaterialThickness() const;
    bool IsZZeroOnMaterialSurface() const;
    // Whether the job's output is wrapped around a rotary axis.
    bool IsRotaryWrapActive() const;

    // The job's toolpaths.
    mcToolpathManager& GetToolpaths() const { return *m_toolpaths; }

    // A copy of the position data brought to the job's units, standing on the job's block: the
    // toolpaths built with it follow the block's later changes (the job's setup).
    mcToolpathPosData GetPosition() const;
    // A copy of position standing on the job's block.
    mcToolpathPosData OnJobBlock(const mcToolpathPosData& position) const;
    // The check a build runs first: a safe gap not above 0 becomes the default with message 159, a
    // home Z below the safe height is raised to it with message 149.
    void ValidatePosition() const;
    // The job position form's OK: position becomes the job's and is kept for the next run.
    void StorePosition(const mcToolpathPosData& position) const;
    // The position data itself, in whatever units it holds (the project file's stream).
    mcToolpathPosData& PositionData() const;

private:
    mcToolpathManager* m_toolpaths;
};
