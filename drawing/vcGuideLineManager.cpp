#include "drawing/vcGuideLineManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/vcCadView.h"

namespace {
constexpr uint32_t guideColour = vcRGB(0, 160, 255);
}  // namespace

vcGuideLineManager::~vcGuideLineManager()
{
    DeleteAll();
}

bool vcGuideLineManager::AddGuide(vcGuideLine* guide)
{
    if (!guide || std::find(m_guides.begin(), m_guides.end(), guide) != m_guides.end())
        return false;
    m_guides.push_back(guide);
    return true;
}

bool vcGuideLineManager::RemoveGuide(vcGuideLine* guide)
{
    auto it = std::find(m_guides.begin(), m_guides.end(), guide);
    if (it == m_guides.end())
        return false;
    m_guides.erase(it);
    return true;
}

void vcGuideLineManager::DeleteAll()
{
    while (!m_guides.empty()) {
        delete m_guides.back();
        m_guides.pop_back();
    }
}

vcGuideLine* vcGuideLineManager::FindNearestGuide(const gePoint2& p, double tolerance) const
{
    vcGuideLine* best = nullptr;
    double bestDistance = tolerance;
    for (auto* guide : m_guides) {
        const double d = guide->DistanceTo(p);
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = guide;
            bestDistance = d;
        }
    }
    return best;
}

int vcGuideLineManager::SnapPoint(const gePoint2& p, double tolerance, gePoint2& out) const
{
    const vcGuideLine* bestVertical = nullptr;
    const vcGuideLine* bestHorizontal = nullptr;
    double vDistance = 0.0;
    double hDistance = 0.0;
    for (const auto* guide : m_guides) {
        const auto type = guide->GetType();
        if (type == vcGuideLine::vertical) {
            const double d = std::abs(p.x - guide->GetPoint().x);
            if (d <= tolerance && (!bestVertical || d < vDistance)) {
                bestVertical = guide;
                vDistance = d;
            }
        } else if (type == vcGuideLine::horizontal) {
            const double d = std::abs(p.y - guide->GetPoint().y);
            if (d <= tolerance && (!bestHorizontal || d < hDistance)) {
                bestHorizontal = guide;
                hDistance = d;
            }
        }
    }
    if (bestVertical && bestHorizontal) {
        out = gePoint2(bestVertical->GetPoint().x, bestHorizontal->GetPoint().y);
        return 4;
    }
    if (bestHorizontal) {
        out = gePoint2(p.x, bestHorizontal->GetPoint().y);
        return 2;
    }
    if (bestVertical) {
        out = gePoint2(bestVertical->GetPoint().x, p.y);
        return 1;
    }
    return 0;
}

void vcGuideLineManager::Draw(vcCadView* view) const
{
    if (!view || !m_shown)
        return;
    const geBox2& box = view->GetVisibleBox();
    if (box.IsEmpty())
        return;
    view->SelectPen(guideColour, true);
    for (const auto* guide : m_guides) {
        const double r = guide->GetAngle() * std::numbers::pi / 180.0;
        gePoint2 a;
        gePoint2 b;
        if (!box.ClipLine(guide->GetPoint(), gePoint2(std::cos(r), std::sin(r)), a, b))
            continue;
        const gePoint2 line[2] = {a, b};
        view->DrawPolyline(line, 2, false);
    }
}
