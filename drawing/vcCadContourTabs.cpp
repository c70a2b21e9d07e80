// The holding tabs of a contour object.
#include <algorithm>
#include <memory>

#include "drawing/vcCadContour.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"

vcToolpathTab* vcCadContour::AddTab(const gePoint2& point)
{
    if (IsEmpty() || point.IsUnset())
        return nullptr;
    auto tab = std::make_unique<vcToolpathTab>(GetContour(), point);
    if (tab->GetSpanIndex() < 0)
        return nullptr;
    m_tabs.push_back(tab.get());
    return tab.release();
}

bool vcCadContour::RemoveTab(vcToolpathTab* tab)
{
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
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = tab;
            bestDistance = d;
        }
    }
    return best;
}

bool vcCadContour::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart)
{
    DeleteTabs();
    if (IsEmpty())
        return false;
    const double length = m_contour->GetLength();
    if (length <= 0.0)
        return false;
    int count = 0;
    if (spacing <= 0.0) {
        count = minCount;
        if (count < 1)
            return true;
    } else {
        count = static_cast<int>(length / spacing + 0.5);
        if (count < minCount)
            count = minCount;
        if (maxCount > 0 && count > maxCount)
            count = maxCount;
        if (count < 1)
            return true;
    }
    const double step = length / count;
    vdContourCarriage position(0, 0.0);
    if (!(firstAtStart && m_contour->IsClosed()))
        position.MoveForward(m_contour, step / 2.0);
    for (int i = 0; i < count; ++i) {
        if (position.GetSpanIndex() < 0)
            return false;
        m_tabs.push_back(new vcToolpathTab(position.GetSpanIndex(), position.GetFraction()));
        position.MoveForward(m_contour, step);
    }
    return true;
}

bool vcCadContour::RepositionTabs(vdContour* target, double offset, double width, double height, bool flag) const
{
    if (m_tabs.empty() || IsEmpty())
        return true;
    if (!target || target->IsEmpty() || width <= 0.0 || height <= 0.0)
        return false;
    const double search = offset < 1e-6 ? 0.1 * height : 1.9 * offset;
    for (const vcToolpathTab* tab : m_tabs) {
        const gePoint2 point = tab->GetPoint(m_contour);
        if (!point.IsUnset())
            target->AddTabAt(point, width, height, flag, search);
    }
    target->ShapeTabs(flag);
    return true;
}
