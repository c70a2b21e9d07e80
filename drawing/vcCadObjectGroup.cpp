/*
 * Acts as one drawing object by passing each request on to its members, where a nested group
 * repeats the same walk over its own. The list of members is the shared state: its order is the
 * order of drawing, hit testing and saving, and whatever is still in it when the group dies is
 * deleted. Adding, removing, transforming and ungrouping invalidate the bounds, which are rebuilt
 * from the members' boxes. Ungrouping hands the members over to layers, so each one leaves the
 * list before a layer receives it.
 */
#include "drawing/vcCadObjectGroup.h"

#include <algorithm>
#include <memory>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadView.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadObjectGroup, vcCadObject, 1)

vcCadObjectGroup::~vcCadObjectGroup()
{
    for (vcCadObject* member : m_members)
        delete member;
}

bool vcCadObjectGroup::AddObject(vcCadObject* object)
{
    // A group that held itself would delete itself again in its destructor and recurse without end
    // in the member walks.
    if (!object || object == this)
        return false;
    m_members.push_back(object);
    InvalidateBounds();
    return true;
}

bool vcCadObjectGroup::RemoveMember(vcCadObject* object)
{
    auto it = std::find(m_members.begin(), m_members.end(), object);
    if (it == m_members.end())
        return false;
    m_members.erase(it);
    InvalidateBounds();
    return true;
}

bool vcCadObjectGroup::IsContoursOnly() const
{
    // Without this test an empty group would pass the loop unchecked and answer true. An empty
    // nested group likewise makes the outer answer false.
    if (m_members.empty())
        return false;
    for (const vcCadObject* member : m_members) {
        if (const auto* group = dynamic_cast<const vcCadObjectGroup*>(member)) {
            if (!group->IsContoursOnly())
                return false;
        } else if (!member->IsKindOf(RUNTIME_CLASS(vcCadContour))) {
            return false;
        }
    }
    return true;
}

bool vcCadObjectGroup::CollectObjects(std::vector<UUID>& ids, bool recursive) const
{
    for (const vcCadObject* member : m_members) {
        const auto* group = dynamic_cast<const vcCadObjectGroup*>(member);
        // Without recursive, a nested group contributes its own id. With it, the group's id is
        // left out, so an empty nested group adds nothing.
        if (recursive && group)
            group->CollectObjects(ids, true);
        else
            ids.push_back(member->GetGuid());
    }
    return true;
}

int vcCadObjectGroup::CountTabs() const
{
    int count = 0;
    for (const vcCadObject* member : m_members) {
        if (const auto* group = dynamic_cast<const vcCadObjectGroup*>(member))
            count += group->CountTabs();
        else if (const auto* contour = dynamic_cast<const vcCadContour*>(member))
            count += contour->GetTabCount();
    }
    return count;
}

// Nested groups return their own tally, which is summed. For example, a contour that accepts, a
// contour that refuses and a nested group holding one non-contour give 0 + 1 + 1 = 2. An empty
// group gives 0.
int vcCadObjectGroup::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart)
{
    int without = 0;
    for (vcCadObject* member : m_members) {
        if (auto* group = dynamic_cast<vcCadObjectGroup*>(member))
            without += group->AddEvenlySpacedTabs(spacing, minCount, maxCount, firstAtStart);
        else if (auto* contour = dynamic_cast<vcCadContour*>(member))
            without += contour->AddEvenlySpacedTabs(spacing, minCount, maxCount, firstAtStart) ? 0 : 1;
        else
            ++without;
    }
    return without;
}

// Renews the ids at every depth, because FindMember tells members apart by id.
void vcCadObjectGroup::NewGuid()
{
    vcCadObject::NewGuid();
    for (vcCadObject* member : m_members)
        member->NewGuid();
}

vcCadObject* vcCadObjectGroup::Clone() const
{
    auto copy = std::make_unique<vcCadObjectGroup>();
    copy->CopyAttributes(this);
    for (const vcCadObject* member : m_members) {
        vcCadObject* memberCopy = member->Clone();
        // Returning here destroys the partial copy, whose destructor deletes the member copies
        // added so far, so the caller gets a whole group or null.
        if (!memberCopy)
            return nullptr;
        copy->AddObject(memberCopy);
    }
    return copy.release();
}

void vcCadObjectGroup::Transform(const geMatrix3& m)
{
    for (vcCadObject* member : m_members)
        member->Transform(m);
    IncrementEditCount();
    InvalidateBounds();
}

void vcCadObjectGroup::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    // The pen is set once before the walk. The colour still travels with the call, so a nested
    // group selects the same pen again.
    if (view)
        view->SelectPen(colour, false);
    for (vcCadObject* member : m_members)
        member->DrawTransformed(view, m, colour);
}

void vcCadObjectGroup::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    if (!owner && view) {
        // The outermost group chooses the pen its members draw with.
        SelectPen(view, layer);
        view->SelectPen(view->GetPenColour(), false);
    }
    // Nested groups receive the outermost group as owner, not their direct parent. That non-null
    // owner makes them skip the pen selection above and keep the pen already chosen.
    for (vcCadObject* member : m_members)
        member->Draw(view, layer, owner ? owner : this);
}

bool vcCadObjectGroup::HitTest(vCursorHitQuery& query)
{
    for (vcCadObject* member : m_members) {
        if (member->HitTest(query)) {
            // Each enclosing group overwrites the hit object as the calls return, so with nested
            // groups the outermost one tested ends up as the object hit. The first member that
            // answers true ends the search.
            if (vCursorHitInfo* result = query.GetResult())
                result->object = this;
            return true;
        }
    }
    return false;
}

bool vcCadObjectGroup::IsInBox(const geBox2& box, bool crossing, vcCadView* view)
{
    // A non-crossing test is left to the base class for the group as a whole, while a crossing
    // test succeeds as soon as one member does.
    if (!crossing)
        return vcCadObject::IsInBox(box, false, view);
    for (vcCadObject* member : m_members)
        if (member->IsInBox(box, true, view))
            return true;
    return false;
}

bool vcCadObjectGroup::AppendContours(vdContourGroup& group, double tolerance, bool* allMarked)
{
    bool any = false;
    // The walk goes on after a success, since every member has to add its contours; the answer
    // only says whether at least one did.
    for (vcCadObject* member : m_members)
        if (member->AppendContours(group, tolerance, allMarked))
            any = true;
    return any;
}

vcCadObject* vcCadObjectGroup::FindMember(const UUID& guid)
{
    for (vcCadObject* member : m_members) {
        // Each member's own id is compared before its insides are searched, depth first. The id of
        // the group on which the call is made is not compared.
        if (utIsEqualUuid(member->GetGuid(), guid))
            return member;
        if (vcCadObject* found = member->FindMember(guid))
            return found;
    }
    return nullptr;
}

void vcCadObjectGroup::SetSheetIndex(int32_t index)
{
    vcCadObject::SetSheetIndex(index);
    for (vcCadObject* member : m_members)
        member->SetSheetIndex(index);
}

// Answers from the members alone: one member without the state makes it false, the group's own
// state is not consulted, and an empty group answers true.
bool vcCadObjectGroup::TestState20() const
{
    for (const vcCadObject* member : m_members)
        if (!member->TestState20())
            return false;
    return true;
}

void vcCadObjectGroup::SetState20(bool on)
{
    vcCadObject::SetState20(on);
    for (vcCadObject* member : m_members)
        member->SetState20(on);
}

// Follows the same rule as TestState20, including true for an empty group.
bool vcCadObjectGroup::TestState40() const
{
    for (const vcCadObject* member : m_members)
        if (!member->TestState40())
            return false;
    return true;
}

void vcCadObjectGroup::SetState40(bool on)
{
    vcCadObject::SetState40(on);
    for (vcCadObject* member : m_members)
        member->SetState40(on);
}

bool vcCadObjectGroup::GetSnapPoint(const gePoint2& point, double tolerance, bool ends, bool mids, bool arcCentres,
                                    bool objectCentres, vdSnapPoint& answer)
{
    // One member that is not a contour, at any depth, turns snapping off for the whole group.
    if (!IsContoursOnly())
        return false;
    bool found = false;
    double best = 0.0;
    for (vcCadObject* member : m_members) {
        vdSnapPoint candidate;
        if (!member->GetSnapPoint(point, tolerance, ends, mids, arcCentres, objectCentres, candidate))
            continue;
        // Squared lengths order the same way as lengths, so no root is needed: candidates 3 and 2
        // away compare as 9 and 4, and the second wins. On a tie the earlier member stays, and
        // answer is untouched when nothing is found.
        const double d = (candidate.pt - point).LengthSquared();
        if (!found || d < best) {
            found = true;
            best = d;
            answer = candidate;
        }
    }
    return found;
}

void vcCadObjectGroup::RecomputeBounds()
{
    // Starts from a reset box, as AddBox extends what is there and old extents would otherwise
    // remain.
    m_bounds.Reset();
    for (vcCadObject* member : m_members)
        m_bounds.AddBox(member->GetBounds());
}

bool vcCadObjectGroup::Ungroup(vcCadLayer* layer, bool recursive, bool useOwnLayers, vcCadObjectList* out)
{
    if (!layer)
        return false;
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    while (!m_members.empty()) {
        vcCadObject* member = m_members.front();
        // Taken out before it is placed, so that deleting the emptied group later cannot delete an
        // object that a layer now holds.
        m_members.pop_front();
        vcCadLayer* target = layer;
        if (useOwnLayers && layer->GetManager()) {
            // A member whose layer id is not found in the manager falls back to the layer passed
            // in.
            if (vcCadLayer* own = layer->GetManager()->FindLayerByGuid(member->GetLayerId())) {
                target = own;
                if (!target->IsVisible()) {
                    target->SetVisible(true);
                    target->NotifyChanged();
                }
            }
        }
        auto* group = dynamic_cast<vcCadObjectGroup*>(member);
        if (recursive && group) {
            // The nested group gets the original layer, not the target found for it, and its
            // members look up their own layers. Once emptied, it can be deleted without taking
            // them along; it is not put on a layer or in out.
            const bool ok = group->Ungroup(layer, true, useOwnLayers, out);
            delete group;
            if (!ok)
                return false;
            continue;
        }
        target->AddObject(member, true);
        if (out)
            out->AddTail(member);
    }
    InvalidateBounds();
    return true;
}

void vcCadObjectGroup::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << static_cast<int32_t>(m_members.size());
        for (const vcCadObject* member : m_members)
            ar.WriteObject(member);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vcCadObjectGroup::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative member count");
    // The count comes from the archive, so it is checked before it drives the loop.
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* member = static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject), &created));
        // Null entries are skipped, so the group can end up with fewer members than the stored
        // count.
        if (!member)
            continue;
        // Must come before AddObject: the group deletes its members, and an object with a second
        // owner would be deleted twice.
        RefuseShared(created, "group member");
        AddObject(member);
    }
}
