// Scratch data a tool keeps for its contact with a height grid (a run of drops or cuts on one
// model, between mcTool::PrepareMeshProbe and ReleaseMeshProbe), and the three cached outlines
// that the simulation draws in turn so that the tool appears to spin. Every tool owns one; a copy
// of a tool starts with a fresh one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/gePoint3.h"
#include "tools/mcToolFootprint.h"

class cmMeshModel;
class mcToolpathProgressMonitor;

class mcToolContactData {
public:
    // One cached outline and the units its points are in (true = millimetres).
    struct Outline {
        std::vector<gePoint3> points;
        bool metric = true;
    };
    static constexpr int kOutlineCount = 3;

    // The grid of the run (not owned); none outside a run.
    cmMeshModel* m_model = nullptr;
    // The grid's mean cell size, and the spacing at which sloped segments are cut.
    float m_cellSize = 0.0f;
    float m_stepSize = 0.0f;
    // (5 x cell size) squared: level segments longer than this are swept in one go.
    float m_longSegmentLimit = 0.0f;
    // Counts the outline requests, to cycle through the copies.
    uint32_t m_outlineCounter = 0;
    Outline m_outlines[kOutlineCount];
    // The outlines are made on their first request, with the units and radius the tool had when
    // its profile was set: most tools (the copy each toolpath keeps) are never drawn.
    bool m_outlinesPending = false;
    bool m_outlinesMetric = true;
    float m_outlinesRadius = 0.0f;
    // The square of the part of the tool's radius that can reach the grid's relief.
    float m_effectiveRadiusSquared = 0.0f;
    int32_t m_radiusInCells = 0;
    // Probe points for a tool less than 8 cells across.
    std::unique_ptr<mcToolFootprint> m_footprint;
    // The height of points off the grid when the caller asks for clamping.
    float m_offGridHeight = 0.0f;
    // The simulation's redraw tracker (not owned), or none.
    mcToolpathProgressMonitor* m_monitor = nullptr;
};
