// Holding tabs without the drawing: where evenly spaced tabs go on a contour, how the tabs of a
// vector are put onto the tool-centre contour of its profile, and a tab source that keeps the tab
// points of each vector by the vector's UUID (a job built without windows).
#pragma once
#include <map>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/vdContourCarriage.h"
#include "machining/ProfileBuilder.h"
#include "util/utUuid.h"

class vdContour;

// The positions of tabs evenly spaced along the contour: count tabs when spacing is not above 0
// (none for a count below 1), else one every spacing, at least minCount and at most maxCount
// (when above 0). The first tab lies at the start of a closed contour when firstAtStart is set,
// else half a step along. False, with what was placed so far, for an empty or zero-length contour
// or a position beyond its end; false with nothing placed for more tabs than a machine can run on
// one vector (mcValueRanges::kMostTabsPerVector).
bool PlaceEvenlySpacedTabs(const vdContour& contour, double spacing, int minCount, int maxCount, bool firstAtStart,
                           std::vector<vdContourCarriage>& positions);

// Puts tabs at the points onto the tool-centre contour target, offset from the vector by offset,
// width long and height high (flag: 3D tabs), then shapes them. True, changing nothing, without
// points; false for an empty target or sizes not above 0.
bool RepositionTabPoints(const std::vector<gePoint2>& points, vdContour* target, double offset, double width,
                         double height, bool flag);

// The tab points of vectors by their UUID.
class ProfileTabPoints : public ProfileTabSource {
public:
    void Add(const UUID& vector, std::vector<gePoint2> points);
    // count tabs placed evenly on each of the vectors (PlaceEvenlySpacedTabs), as the tab form
    // places them; false, adding nothing, for more than mcValueRanges::kMostTabsPerVector.
    bool AddEvenlySpaced(const vdContourGroup& vectors, int count, bool firstAtStart);
    // Tabs placed on each of the vectors as the tab form places them from its settings
    // (SettleTabPlacement, machining/FormChecks.h).
    void AddPlaced(const vdContourGroup& vectors, double spacing, int fewest, int most, bool firstAtStart);
    bool HasTabs() const override;
    // Each contour takes the tabs of the vector its UUID names; false when a contour names none.
    bool RepositionTabs(vdContourGroup* group, double offset, double width, double height, bool flag) const override;

private:
    struct Less {
        bool operator()(const UUID& a, const UUID& b) const;
    };
    std::map<UUID, std::vector<gePoint2>, Less> m_points;
};
