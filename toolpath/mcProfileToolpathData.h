// What a profile toolpath keeps of the profile it cuts: the side (outside, inside, on the vector),
// the cut direction, the absolute pass depths and whether the toolpath orients its contours itself.
#pragma once
#include <cstdint>
#include <vector>

class CArchive;
class mcToolpathDepths;

enum mcProfileType { mcProfileOutside = 0, mcProfileInside = 1, mcProfileOnVector = 2 };

class mcProfileToolpathData {
public:
    static constexpr int32_t Version = 2;

    mcProfileToolpathData() = default;
    mcProfileToolpathData(const mcProfileToolpathData&) = default;
    mcProfileToolpathData& operator=(const mcProfileToolpathData&) = default;
    virtual ~mcProfileToolpathData() = default;

    // Version 2; version 1 leaves the orientation flag on. The start depth is not stored.
    virtual void Serialize(CArchive& ar);

    void CopyFrom(const mcProfileToolpathData& other) { *this = other; }
    // Takes the start depth and the absolute depth of every pass.
    void SetDepths(const mcToolpathDepths& depths);
    // Whether the contours are cut against their own direction.
    bool IsReversed() const;

    int32_t m_profileType = mcProfileOutside;
    int32_t m_cutDirection = 0;
    double m_reserved = 0.0;
    double m_startDepth = 0.0;
    std::vector<double> m_passDepths;
    // Off when the builder has ordered and oriented the contours itself.
    bool m_orientContours = true;
};
