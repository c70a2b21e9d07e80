// The document's guide lines: an owned list, a shown switch, the nearest-guide search and the
// guide snap of the snap manager.
#pragma once
#include <list>
#include <memory>

#include "drawing/vcGuideLine.h"

class vcCadView;

class vcGuideLineManager {
public:
    vcGuideLineManager() = default;
    ~vcGuideLineManager();
    vcGuideLineManager(const vcGuideLineManager&) = delete;
    vcGuideLineManager& operator=(const vcGuideLineManager&) = delete;

    bool AreGuidesShown() const { return m_shown; }
    void SetGuidesShown(bool on) { m_shown = on; }

    const std::list<vcGuideLine*>& GetGuides() const { return m_guides; }
    int GetCount() const { return static_cast<int>(m_guides.size()); }
    // Takes the guide; false (not taken) for none or one already in the list.
    bool AddGuide(vcGuideLine* guide);
    // Takes the guide out of the list; the caller owns it again. False when absent.
    bool RemoveGuide(vcGuideLine* guide);
    void DeleteAll();

    // The guide nearest to p within tolerance, or none.
    vcGuideLine* FindNearestGuide(const gePoint2& p, double tolerance) const;
    // Snap onto vertical and horizontal guides within tolerance (equality snaps): 1 a vertical
    // guide, 2 a horizontal one, 4 their crossing, 0 none; out written only on a snap.
    int SnapPoint(const gePoint2& p, double tolerance, gePoint2& out) const;

    void Draw(vcCadView* view) const;

private:
    std::list<vcGuideLine*> m_guides;
    bool m_shown = true;
};
