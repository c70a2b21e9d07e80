/*
 * Owns the guides and runs searches, snapping, drawing and storage over them as one list. Guides
 * enter through InsertGuide, which refuses a duplicate, and leave either alive through RemoveGuide
 * or destroyed through DeleteGuide and DeleteAll. Searches rely on each guide's own SnapTest and
 * compare what it accepts. The shown switch is tested in Draw but not in the searches, so callers
 * have to check it themselves.
 */
#include "drawing/vcGuideLineManager.h"

#include <algorithm>
#include <cmath>

#include "drawing/vcCadView.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utProfile.h"

IMPLEMENT_SERIAL(vcGuideLineManager, CObject, 1)

vcGuideLineManager::vcGuideLineManager()
{
    // The version key is read like the others, though nothing depends on it.
    utGetProfileInt(L"vcGuideManager", L"vcGLM_Version", 1);
    m_shown = utGetProfileBool(L"vcGuideManager", L"vcGLM_GuidesVisible", true);
}

vcGuideLineManager::~vcGuideLineManager()
{
    DeleteAll();
}

bool vcGuideLineManager::AddGuide(vcGuideLine* guide)
{
    return InsertGuide(guide, -1);
}

bool vcGuideLineManager::InsertGuide(vcGuideLine* guide, int index)
{
    // A pointer held twice would be deleted twice by DeleteAll, so a guide already in the list is
    // refused.
    if (!guide || IndexOf(guide) >= 0)
        return false;
    // With 3 guides, index 1 inserts before the second one, while -1, 3 or more appends.
    if (index < 0 || index >= GetCount())
        m_guides.push_back(guide);
    else
        m_guides.insert(std::next(m_guides.begin(), index), guide);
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

bool vcGuideLineManager::DeleteGuide(vcGuideLine* guide)
{
    if (!RemoveGuide(guide))
        return false;
    delete guide;
    return true;
}

void vcGuideLineManager::DeleteAll()
{
    while (!m_guides.empty()) {
        delete m_guides.back();
        m_guides.pop_back();
    }
}

int vcGuideLineManager::IndexOf(const vcGuideLine* guide) const
{
    int index = 0;
    for (const vcGuideLine* g : m_guides) {
        if (g == guide)
            return index;
        ++index;
    }
    return -1;
}

vcGuideLine* vcGuideLineManager::FindGuide(const UUID& id) const
{
    for (vcGuideLine* guide : m_guides)
        if (guide->GetId() == id)
            return guide;
    return nullptr;
}

vcGuideLine* vcGuideLineManager::FindNearestGuide(const gePoint2& p, double tolerance) const
{
    vcGuideLine* best = nullptr;
    double bestDistance = 0.0;
    for (vcGuideLine* guide : m_guides) {
        gePoint2 on;
        if (guide->SnapTest(p, tolerance, &on) == 0)
            continue;
        // Squared distances give the same order as real ones without a square root. The strict
        // comparison below lets the earlier guide win a tie.
        const double d = (on - p).LengthSquared();
        if (!best || d < bestDistance) {
            best = guide;
            bestDistance = d;
        }
    }
    return best;
}

int vcGuideLineManager::SnapToGuides(const gePoint2& p, double tolerance, gePoint2& out) const
{
    const vcGuideLine* bestVertical = nullptr;
    const vcGuideLine* bestHorizontal = nullptr;
    double vDistance = 0.0;
    double hDistance = 0.0;
    // The nearest vertical and the nearest horizontal guide are sought independently, since a
    // point can be close to one of each.
    for (const vcGuideLine* guide : m_guides) {
        const int kind = guide->SnapTest(p, tolerance);
        if (kind == 1) {
            const double d = std::abs(p.x - guide->GetPosition().x);
            if (!bestVertical || d < vDistance) {
                bestVertical = guide;
                vDistance = d;
            }
        } else if (kind == 2) {
            const double d = std::abs(p.y - guide->GetPosition().y);
            if (!bestHorizontal || d < hDistance) {
                bestHorizontal = guide;
                hDistance = d;
            }
        }
    }
    // The crossing takes one coordinate from each guide: with guides at x = 10 and y = 20 and
    // tolerance 0.5, the point (10.2, 19.9) snaps to (10, 20) and gives 4. Had only the guide at y
    // = 20 been near, x would have stayed 10.2.
    if (bestVertical && bestHorizontal) {
        out = gePoint2(bestVertical->GetPosition().x, bestHorizontal->GetPosition().y);
        return 4;
    }
    if (bestHorizontal) {
        out = gePoint2(p.x, bestHorizontal->GetPosition().y);
        return 2;
    }
    if (bestVertical) {
        out = gePoint2(bestVertical->GetPosition().x, p.y);
        return 1;
    }
    return 0;
}

void vcGuideLineManager::Draw(vcCadView* view) const
{
    if (!view || !m_shown || m_guides.empty())
        return;
    // The pen belongs to the view and other drawing uses it too, so its colour and style are noted
    // here and selected again at the end.
    const uint32_t colour = view->GetPenColour();
    const bool dotted = view->IsPenDotted();
    view->SelectPen(guideColour, true);
    for (const vcGuideLine* guide : m_guides)
        guide->Draw(view);
    view->SelectPen(colour, dotted);
}

void vcGuideLineManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_shown << static_cast<int32_t>(m_guides.size());
        for (const vcGuideLine* guide : m_guides)
            ar.WriteObject(guide);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 1)
        throw PersistError(L"vcGuideLineManager::Serialize - wrong version");
    int32_t count = 0;
    ar >> m_shown >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative guide count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    // The old guides go only after the version and count checks, so a stream refused there leaves
    // the list as it was. The shown flag has already been overwritten by then.
    DeleteAll();
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* guide = static_cast<vcGuideLine*>(ar.ReadObject(RUNTIME_CLASS(vcGuideLine), &created));
        // A null entry is skipped, so the list can end up shorter than the stored count.
        if (!guide)
            continue;
        // An object that was not created by this read is already held elsewhere. Taking it as well
        // would give it two owners and delete it twice.
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "guide line already has an owner");
        AddGuide(guide);
    }
}
