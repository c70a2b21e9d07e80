// How the tool descends into a contour: straight down, or gradually along the path (straight,
// zig-zag or spiral), limited by a distance or by an angle. Kept on the toolpath under the "_mcrd"
// keys and by the profile form in its settings.
#pragma once
#include <cstdint>
#include <string>

#include "toolpath/mcParameterRecord.h"

class utParameterObject;
class vdContour;

enum mcRampType { mcRampStraight = 0, mcRampZigZag = 1, mcRampSpiral = 2 };

// What PlanRamp decides: the length of path the ramp runs over, whether it goes forward and back
// (passes times), and whether it runs down the lead-in.
struct mcRampPlan {
    double length = 0.0;
    bool twoWay = false;
    int passes = 0;
    bool onLeadIn = false;
};

class mcRampingData {
public:
    static constexpr int32_t Version = 1;

    // The defaults of the job's units.
    mcRampingData();
    mcRampingData(const mcRampingData& other) = default;
    mcRampingData& operator=(const mcRampingData& other) = default;

    bool WriteParameters(utParameterObject* object) const;
    // False without "_mcrdVersion"; missing keys are added with the current values.
    bool ReadParameters(utParameterObject* object);
    void SaveToRegistry(const std::wstring& section) const;
    void LoadFromRegistry(const std::wstring& section);

    // Ramping on, and either the spiral or a straight ramp by distance with no distance set.
    bool UsesWholeContour() const;
    // Plans the ramp down height along path. False (straight plunge) with ramping off, a path
    // shorter than 1 mm or a drop below 0.01 mm (in the job's units). oneWay asks for a one-way
    // ramp where the path would otherwise allow a zig-zag. An angle outside 0 to 89 degrees is
    // replaced by 45 in the record.
    bool PlanRamp(const vdContour& path, double height, double tolerance, bool oneWay, mcRampPlan& plan);

    bool m_doRamping = false;
    int32_t m_rampingType = mcRampStraight;
    int32_t m_rampingConstraint = 0;  // 0 by distance, anything else by angle
    double m_rampingDistance = 0.0;
    double m_rampingAngle = 20.0;     // degrees
    double m_rampingAngleMaxDistance = 0.0;
    bool m_rampOnLeadIn = false;

private:
    mcRecordLayout Layout() const;
    // The angle, put back to 45 when it cannot make a ramp.
    double CheckedAngle();
};

bool mcHasRampingParameters(const utParameterObject* object);
