// The holding tabs of a contour object.
#include <algorithm>
#include <memory>
#include <vector>

#include "drawing/vcCadContour.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "machining/ProfileTabs.h"

vcToolpathTab* vcCadContour::AddTab(const gePoint2& point)
{
    if (IsEmpty() || point.IsUnset())
        return nullptr;
    auto tab = std::make_unique<vcToolpathTab>(GetContour(), point);
    // A negative index means the point found no place on the contour; the unique_ptr then deletes
    // the tab.
    if (tab->GetSpanIndex() < 0)
        return nullptr;
    // Listed before release, so the tab is still freed if push_back throws.
    m_tabs.push_back(tab.get());
    return tab.release();
}

bool vcCadContour::RemoveTab(vcToolpathTab* tab)
{
    // Looked up first, so that a tab belonging to another object is neither unlinked nor deleted.
    auto it = std::find(m_tabs.begin(), m_tabs.end(), tab);
    if (it == m_tabs.end())
        return false;
    m_tabs.erase(it);
    delete tab;
    return true;
}

void vcCadContour::RemoveAllTabs()
{
    DeleteTabs();
}

vcToolpathTab* vcCadContour::FindTab(const gePoint2& point, double tolerance) const
{
    if (point.IsUnset() || tolerance <= 0.0 || IsEmpty() || m_tabs.empty())
        return nullptr;
    vcToolpathTab* best = nullptr;
    double bestDistance = tolerance * tolerance;
    for (vcToolpathTab* tab : m_tabs) {
        const gePoint2 at = tab->GetPoint(m_contour);
        if (at.IsUnset())
            continue;
        const double d = (at - point).LengthSquared();
        // A tab exactly at the tolerance counts, but a later one must be strictly nearer. With a
        // tolerance of 5 and tabs at distances 5, 3 and 3, the squares 25 and 9 are accepted in
        // turn and the third tab is refused.
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = tab;
            bestDistance = d;
        }
    }
    return best;
}

bool vcCadContour::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart)
{
    // The old tabs go first, even when the contour is empty and the call then fails.
    DeleteTabs();
    if (IsEmpty())
        return false;
    std::vector<vdContourCarriage> positions;
    const bool placed = PlaceEvenlySpacedTabs(*m_contour, spacing, minCount, maxCount, firstAtStart, positions);
    for (const vdContourCarriage& at : positions)
        m_tabs.push_back(new vcToolpathTab(at.GetSpanIndex(), at.GetFraction()));
    return placed;
}

bool vcCadContour::RepositionTabs(vdContour* target, double offset, double width, double height, bool flag) const
{
    if (m_tabs.empty() || IsEmpty())
        return true;
    // Tabs are turned into points on this contour, since their span indices would mean nothing on
    // the target.
    std::vector<gePoint2> points;
    for (const vcToolpathTab* tab : m_tabs)
        points.push_back(tab->GetPoint(m_contour));
    return RepositionTabPoints(points, target, offset, width, height, flag);
}
