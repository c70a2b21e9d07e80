// The document's guide lines: an owned list in the order added, the switch that shows them (read
// from the settings, never written), the nearest-guide search, the guide snap of the snap manager,
// drawing, and the stored form.
#pragma once
#include <list>

#include "drawing/vcGuideLine.h"
#include "platform/CObject.h"

class vcCadView;

class vcGuideLineManager : public CObject {
    DECLARE_SERIAL(vcGuideLineManager)
public:
    static constexpr uint32_t guideColour = 0x777777;  // RGB(119, 119, 119)

    // Empty; whether guides are shown comes from the "vcGuideManager" settings.
    vcGuideLineManager();
    ~vcGuideLineManager() override;
    vcGuideLineManager(const vcGuideLineManager&) = delete;
    vcGuideLineManager& operator=(const vcGuideLineManager&) = delete;

    bool AreGuidesShown() const { return m_shown; }
    void SetGuidesShown(bool on) { m_shown = on; }

    const std::list<vcGuideLine*>& GetGuides() const { return m_guides; }
    int GetCount() const { return static_cast<int>(m_guides.size()); }
    // Takes the guide; false (not taken) for none or one already in the list.
    bool AddGuide(vcGuideLine* guide);
    // Takes the guide at the index (at the end when out of range); false as AddGuide.
    bool InsertGuide(vcGuideLine* guide, int index);
    // Takes the guide out of the list; the caller owns it again. False when absent.
    bool RemoveGuide(vcGuideLine* guide);
    // Takes the guide out of the list and deletes it; false (nothing deleted) when absent.
    bool DeleteGuide(vcGuideLine* guide);
    void DeleteAll();
    // The guide's place in the list, -1 when absent.
    int IndexOf(const vcGuideLine* guide) const;
    vcGuideLine* FindGuide(const UUID& id) const;

    // Among the guides p snaps to within tolerance, the one whose snapped point is nearest (an
    // earlier guide keeps a tie). Whether guides are shown is the caller's business.
    vcGuideLine* FindNearestGuide(const gePoint2& p, double tolerance) const;
    // Snap onto vertical and horizontal guides within tolerance: 1 a vertical guide, 2 a
    // horizontal one, 4 their crossing, 0 none; out written only on a snap.
    int SnapToGuides(const gePoint2& p, double tolerance, gePoint2& out) const;

    // Every guide with a dotted grey pen when guides are shown; the view's pen is put back.
    void Draw(vcCadView* view) const;

    // Version 1: shown flag, count, the guides through the object mechanism.
    void Serialize(CArchive& ar) override;

private:
    std::list<vcGuideLine*> m_guides;
    bool m_shown = true;
};
