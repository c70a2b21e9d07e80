// The user's pass setting of a profile toolpath: the pass list with its start depth, the last-pass
// thickness and the keep-tool-stepdown option. Stored on a toolpath's parameters under the "_mctdd"
// keys so that the toolpath can be reopened and recalculated.
#pragma once
#include "toolpath/mcToolpathDepths.h"

class utParameterObject;

class mcToolpathDepthData {
public:
    mcToolpathDepthData() = default;
    mcToolpathDepthData(const mcToolpathDepthData&) = default;
    virtual ~mcToolpathDepthData();
    // Copies the list, both last-pass fields, keep tool stepdown and the calculated flag.
    mcToolpathDepthData& operator=(const mcToolpathDepthData& other);

    // Fills the list for a cut depth; a stepdown <= 0 (or a last pass thicker than the cut) leaves
    // the single pass at the cut depth and answers false; a cut of more passes than
    // mcValueRanges::kMostPasses leaves the list empty and answers false.
    bool CalculatePasses(double cutDepth, double stepdown);

    // False only without an object.
    bool WriteParameters(utParameterObject* object) const;
    // Missing keys are added to the object with the current values. False, with the read-failed
    // flag set, without the version key or when the depth text does not hold the stored count.
    bool ReadParameters(utParameterObject* object);
    static bool HasDepthParameters(const utParameterObject* object);

    mcToolpathDepths m_depths;
    bool m_useLastPassThickness = false;
    double m_lastPassThickness = 0.0;
    bool m_keepToolStepdown = false;
    bool m_calculated = false;  // the list holds a calculated or read result
    bool m_readFailed = false;
};
