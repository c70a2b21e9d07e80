/*
 * Tabs start as positions walked along a drawn vector, become points stored under that vector's
 * UUID, and are later added to the tool-centre contour that carries the same UUID. Both ways of
 * placing tabs on a group go through PlaceEvenlySpacedTabs, and RepositionTabPoints does the work
 * for one contour. The stored points are the only state, so they must be added before
 * RepositionTabs is called.
 */
#include "machining/ProfileTabs.h"

#include <climits>
#include <cstring>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcValueRanges.h"

bool PlaceEvenlySpacedTabs(const vdContour& contour, double spacing, int minCount, int maxCount, bool firstAtStart,
                           std::vector<vdContourCarriage>& positions)
{
    positions.clear();
    if (contour.IsEmpty())
        return false;
    const double length = contour.GetLength();
    if (length <= 0.0)
        return false;
    int count = 0;
    // Without a spacing minCount alone sets the count and maxCount is ignored.
    if (spacing <= 0.0) {
        count = minCount;
        if (count < 1)
            return true;
    } else {
        // Counted in doubles first: a tiny spacing along a long vector is past any int.
        const double wanted = length / spacing + 0.5;
        // Adding 0.5 rounds to the nearest whole number: a length of 100 at spacing 30 gives 3.83,
        // so 3 tabs, 33.33 apart.
        count = wanted < static_cast<double>(INT_MAX) ? static_cast<int>(wanted) : INT_MAX;
        if (count < minCount)
            count = minCount;
        // Applied after the minimum, so the maximum wins when the two conflict.
        if (maxCount > 0 && count > maxCount)
            count = maxCount;
        if (count < 1)
            return true;
    }
    if (count > mcValueRanges::kMostTabsPerVector)
        return false;
    const double step = length / count;
    vdContourCarriage position(0, 0.0);
    // An open contour starts half a step in even with firstAtStart, so that no tab lands on its
    // end.
    if (!(firstAtStart && contour.IsClosed()))
        position.MoveForward(&contour, step / 2.0);
    for (int i = 0; i < count; ++i) {
        if (position.GetSpanIndex() < 0)
            return false;
        positions.emplace_back(position.GetSpanIndex(), position.GetFraction());
        position.MoveForward(&contour, step);
    }
    return true;
}

bool RepositionTabPoints(const std::vector<gePoint2>& points, vdContour* target, double offset, double width,
                         double height, bool flag)
{
    if (points.empty())
        return true;
    if (!target || target->IsEmpty() || width <= 0.0 || height <= 0.0)
        return false;
    // The points lie on the vector while target runs offset away from it, so the search must reach
    // further than offset: 3 gives 5.7.
    const double search = offset < 1e-6 ? 0.1 * height : 1.9 * offset;
    for (const gePoint2& point : points)
        if (!point.IsUnset())
            target->AddTabAt(point, width, height, flag, search);
    target->ShapeTabs(flag);
    return true;
}

bool ProfileTabPoints::Less::operator()(const UUID& a, const UUID& b) const
{
    return std::memcmp(&a, &b, sizeof(UUID)) < 0;
}

void ProfileTabPoints::Add(const UUID& vector, std::vector<gePoint2> points)
{
    m_points[vector] = std::move(points);
}

bool ProfileTabPoints::AddEvenlySpaced(const vdContourGroup& vectors, int count, bool firstAtStart)
{
    // Checked here because AddPlaced ignores a refusal and would replace the stored points with an
    // empty list.
    if (count > mcValueRanges::kMostTabsPerVector)
        return false;
    AddPlaced(vectors, 0.0, count, count, firstAtStart);
    return true;
}

void ProfileTabPoints::AddPlaced(const vdContourGroup& vectors, double spacing, int fewest, int most,
                                 bool firstAtStart)
{
    for (const vdContour* vector : vectors.GetContours()) {
        std::vector<vdContourCarriage> positions;
        PlaceEvenlySpacedTabs(*vector, spacing, fewest, most, firstAtStart, positions);
        std::vector<gePoint2> points;
        for (const vdContourCarriage& at : positions)
            points.push_back(at.GetPoint(vector));
        Add(vector->GetUuid(), std::move(points));
    }
}

bool ProfileTabPoints::HasTabs() const
{
    for (const auto& [vector, points] : m_points)
        if (!points.empty())
            return true;
    return false;
}

bool ProfileTabPoints::RepositionTabs(vdContourGroup* group, double offset, double width, double height,
                                      bool flag) const
{
    // Written as !(x > 0) so that NaN is refused too.
    if (!group || group->IsEmpty() || !(width > 0.0) || !(height > 0.0))
        return false;
    bool answer = true;
    for (vdContour* contour : group->GetContours()) {
        // A contour without a UUID makes the answer false, but the others still get their tabs. A
        // UUID without stored points is no failure.
        if (utIsNilUuid(contour->GetUuid())) {
            answer = false;
            continue;
        }
        if (auto found = m_points.find(contour->GetUuid()); found != m_points.end())
            RepositionTabPoints(found->second, contour, offset, width, height, flag);
    }
    return answer;
}
