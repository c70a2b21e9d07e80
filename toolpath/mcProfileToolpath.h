// A toolpath that cuts a group of ready-made profile contours (tool-centre paths with tabs and
// order already applied) at a list of pass depths: optional leads, a link to each contour at safe
// Z, a plunge or a ramp into every pass, the lap at the pass level with the tool lifted over
// holding tabs, and a retract. The moves are made once, when the toolpath is constructed.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/gePoint3.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcRampingData.h"
#include "toolpath/mcToolpath.h"

class mcLeadData;
class vdContour;
class vdContourGroup;

class mcProfileToolpath : public mcToolpath {
    DECLARE_SERIAL(mcProfileToolpath)
public:
    static constexpr int32_t Version = 2;

    mcProfileToolpath();
    // Takes tool and vectors over as the base does. The contours are worked on in place: their
    // orientation is put back afterwards, start points moved by the optimisation stay moved.
    // leadsTrimmed tells whether a lead was shortened or dropped; cutContours, when given,
    // receives a copy of the contours as cut (leads included) or null.
    mcProfileToolpath(const std::wstring& name, mcTool* tool, const mcProfileToolpathData& data,
                      const mcRampingData& ramping, const mcLeadData& leads, const mcToolpathPosData& posData,
                      vdContourGroup* contours, veEntityGroup* vectors, bool optimiseStarts, double tolerance,
                      bool& leadsTrimmed, bool fluting, vdContourGroup** cutContours = nullptr);

    void Serialize(CArchive& ar) override;

    const mcProfileToolpathData& GetProfileData() const { return m_data; }
    double GetProfileTolerance() const { return m_tolerance; }

private:
    struct Build;
    // The bytes of the moves, counted in 64 bits whether written or only measured.
    int64_t BuildMoves(vdContourGroup& contours, mcMoveCursor* buffer, bool optimise, mcRampingData& ramping,
                       bool firstPass, bool fluting) const;
    void SetTolerances(Build& b) const;
    // Whether the moves of the contours are worth making side by side (several contours, several
    // threads, not inside a piece of another run).
    static bool CanBuildSideBySide(const vdContourGroup& contours);
    // What a pass without ramps does to the contours: each closed one starts nearest to where the
    // one before ended (from home for the first).
    void PlaceStarts(vdContourGroup& contours, bool optimise) const;
    // Every move with ramping off (noRamp), each contour's measured on its own on the program's threads, the
    // links joined in order, then each contour's written into its room in the block side by side: the same
    // bytes as one pass of BuildMoves. Empty when the block could not be made; tooMany tells that
    // it would have passed what one toolpath holds.
    std::vector<uint8_t> BuildMovesSideBySide(vdContourGroup& contours, mcRampingData& noRamp, bool& tooMany) const;
    // Reverses the contours as the profile's direction asks.
    void Orient(vdContourGroup& contours, bool optimiseStarts) const;

    mcProfileToolpathData m_data;
    double m_tolerance = 0.0;
};
