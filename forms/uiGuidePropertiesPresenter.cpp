/*
 * Edits one guide line and makes new ones beside it, working on values the dialog writes before
 * each call. Move changes the guide in place, while Create either puts one guide at the target and
 * goes on with that one, or lays out a row of copies and keeps the present guide. New guides pass
 * through AddTo, which settles who owns them. Delete drops the guide, and the other actions then
 * leave the document alone.
 */
#include "forms/uiGuidePropertiesPresenter.h"

#include <algorithm>
#include <cmath>

#include "drawing/vcGuideHost.h"
#include "drawing/vcCadView.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "util/utMessageBox.h"

double uiGuidePropertiesPresenter::spacing = 1.0;
int uiGuidePropertiesPresenter::copies = 1;

namespace {
// Positions closer than this are the same place.
constexpr double samePlace = 0.001;

// Hands the guide to the document; one it did not take is deleted. False then.
bool AddTo(vcGuideHost& doc, vcCadView* view, vcGuideLine* guide, bool redraw)
{
    vcGuideLineManager* guides = doc.GetGuideLineManager();
    // The manager's count tells whether the guide was taken: 3 before and 4 after means the
    // document has it, 3 and 3 means it is still ours to delete.
    const int before = guides ? guides->GetCount() : 0;
    doc.AddGuideLine(guide, view, redraw);
    if (guides && guides->GetCount() > before)
        return true;
    delete guide;
    return false;
}
}  // namespace

uiGuidePropertiesPresenter::uiGuidePropertiesPresenter(vcGuideLine* guide, vcCadView* view, vcGuideHost* guides)
    : m_guide(guide), m_view(view), m_doc(guides)
{
    if (m_guide) {
        current = typed = target = PositionOf(*m_guide);
        locked = m_guide->IsLocked();
    }
    // The count is static and writable from outside, so it is brought back into range for each new
    // dialog.
    copies = ClampCopies(copies);
}

double uiGuidePropertiesPresenter::PositionOf(const vcGuideLine& guide)
{
    switch (guide.GetType()) {
    case vcGuideLine::vertical: return guide.GetPosition().x;
    case vcGuideLine::horizontal: return guide.GetPosition().y;
    default: return 0.0;
    }
}

int uiGuidePropertiesPresenter::ClampCopies(int n)
{
    return std::clamp(n, MinCopies, MaxCopies);
}

bool uiGuidePropertiesPresenter::CanMove() const
{
    return m_guide && std::fabs(typed - current) > samePlace;
}

void uiGuidePropertiesPresenter::SetLocked(bool on)
{
    // The state is also kept here because Move and Create apply it to guides later.
    locked = on;
    if (m_guide)
        m_guide->SetLocked(on);
}

void uiGuidePropertiesPresenter::Move()
{
    if (!m_guide)
        return;
    gePoint2 point = m_guide->GetPosition();
    if (m_guide->GetType() == vcGuideLine::vertical)
        point.x = typed;
    else if (m_guide->GetType() == vcGuideLine::horizontal)
        point.y = typed;
    // With all three equal, CanMove turns false and a Create of one guide is refused until the
    // target changes.
    current = target = typed;
    m_guide->SetPosition(point);
    m_guide->SetLocked(locked);
    if (m_view)
        m_view->Invalidate(true);
}

bool uiGuidePropertiesPresenter::Create()
{
    if (!m_guide || !m_doc)
        return false;
    const vcGuideLine::Type type = m_guide->GetType();
    const gePoint2 from = m_guide->GetPosition();
    // Changes only the coordinate that places this type of guide; the angle and the lock come from
    // the edited one. The caller owns the result until AddTo.
    const auto makeAt = [&](double position) {
        gePoint2 point = from;
        if (type == vcGuideLine::vertical)
            point.x = position;
        else if (type == vcGuideLine::horizontal)
            point.y = position;
        auto* guide = new vcGuideLine(point, m_guide->GetAngle());
        guide->SetLocked(locked);
        return guide;
    };
    if (oneGuide) {
        // Current 5 and target 5.0004 count as the same place. The target starts at the guide's
        // own position, so Create makes nothing until it is changed.
        if (std::fabs(target - current) < samePlace)
            return false;
        vcGuideLine* made = makeAt(target);
        if (!AddTo(*m_doc, m_view, made, true))
            return false;
        // Switches only after AddTo succeeded, since a refused guide is already deleted. The
        // former guide stays in the document.
        m_guide = made;
        current = typed = target;
        return true;
    }
    // At 0 all the copies would fall on one position. A negative spacing is allowed and runs the
    // row the other way.
    if (spacing == 0.0) {
        utMessageBoxId(IdsZeroSpacing, 128);
        return false;
    }
    copies = ClampCopies(copies);
    // Copies of an angled guide move along x, as for a vertical one.
    bool made = false;
    // Positions count from current: 10 with spacing 2.5 and 3 copies gives 12.5, 15 and 17.5.
    for (int i = 1; i <= copies; ++i) {
        gePoint2 point = from;
        if (type == vcGuideLine::horizontal)
            point.y = spacing * i + current;
        else
            point.x = spacing * i + current;
        auto* guide = new vcGuideLine(point, m_guide->GetAngle());
        guide->SetLocked(locked);
        // AddTo stands left of the || so that it runs for every copy; on the right it would be
        // skipped after the first success. Redrawing waits for the single Invalidate below.
        made = AddTo(*m_doc, m_view, guide, false) || made;
    }
    if (m_view)
        m_view->Invalidate(true);
    return made;
}

void uiGuidePropertiesPresenter::Delete()
{
    if (!m_guide || !m_doc)
        return;
    // Memory is freed only once the document has let go of the guide; otherwise it could still
    // refer to it.
    if (m_doc->RemoveGuideLine(m_view, m_guide, true))
        delete m_guide;
    m_guide = nullptr;
}
