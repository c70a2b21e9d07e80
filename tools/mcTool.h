// A cutting tool: its kind, its half-profile in the (radius, height) plane with the tip at (0, 0),
// the two lookup tables made from that profile, and the cutting data the toolpaths ask for.
//
// Every length is held in the tool's own units (millimetres when metric) and every accessor takes
// the units the caller wants (true for millimetres), converting with 25.4 when they differ. The
// single-precision values convert in single precision, the double cutting data in double.
#pragma once
#include <memory>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/geSpanProfile.h"
#include "tools/mcToolType.h"
#include "util/controls/utCurveInterpolator.h"

class mcTool {
public:
    // The answer of the table lookups outside the profile.
    static constexpr float kOutside = 9999999.0f;

    mcTool() = default;
    mcTool(int kind, bool metric) : m_kind(kind), m_metric(metric) {}
    virtual ~mcTool() = default;
    mcTool(const mcTool&) = delete;
    mcTool& operator=(const mcTool&) = delete;

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    bool IsMetric() const { return m_metric; }
    void SetMetric(bool metric) { m_metric = metric; }

    // Installs the half-profile (x the radius, y the height above the tip, in the tool's units) and
    // builds both tables, the radius and the height. A profile with Beziers is replaced by its
    // flattening. False, and no tables, when the profile cannot be sampled.
    bool SetProfile(std::unique_ptr<geSpanProfile> profile);
    // The same from a polyline of (radius, height) points.
    bool SetProfilePolyline(const std::vector<gePoint2>& points);
    bool HasTables() const { return m_heightTable && m_radiusTable; }
    const geSpanProfile* GetProfile() const { return m_profile.get(); }

    // The cutting data in the tool's units.
    void SetCuttingData(double stepdown, double stepover, double clearStepover);
    // The radius of the flat part of the tip for an engraving tool, in the tool's units.
    void SetFlatTipRadius(float radius) { m_flatTipRadius = radius; }

    float GetRadius(bool metric) const;
    float GetHeight(bool metric) const;
    float GetStepdown(bool metric) const;
    float GetStepover(bool metric) const;
    // The clearance stepover, or the plain stepover when that is 0 or less.
    virtual float GetClearStepover(bool metric) const;
    // The whole radius for an end mill, the flat tip of an engraving tool, 0 for tools without one.
    virtual double GetFlatRadius(bool metric) const;

    // Table lookups; kOutside beyond the tool's radius or above its profiled height.
    float GetHeightAtRadius(float radius, bool metric) const;
    float GetRadiusAtHeight(float height, bool metric) const;
    // As the lookups, but beyond the profile the tool counts as a cylinder of its full radius and
    // full height.
    virtual float GetProfileHeight(float radius, bool metric) const;
    virtual float GetProfileRadius(float height, bool metric) const;

protected:
    // A single-precision length in the tool's units, in the units asked for, and back.
    float ToUnits(float value, bool metric) const;
    float FromUnits(float value, bool metric) const;
    double ToUnits(double value, bool metric) const;

    int m_kind = mcToolBallNose;
    bool m_metric = true;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    float m_flatTipRadius = 0.0f;
    double m_stepdown = 0.0;
    double m_stepover = 0.0;
    double m_clearStepover = 0.0;
    std::unique_ptr<utCurveInterpolator> m_heightTable;
    std::unique_ptr<utCurveInterpolator> m_radiusTable;
    std::unique_ptr<geSpanProfile> m_profile;
};
