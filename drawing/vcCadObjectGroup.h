// A drawing object that owns other drawing objects as its members, so that they are selected, moved
// and drawn as one. Groups nest. Members keep their own ids, layer ids, colours and states; the
// group's own state and flags govern how the group is drawn and selected.
#pragma once
#include <list>
#include <vector>

#include "drawing/vcCadObject.h"

class vcCadObjectList;

class vcCadObjectGroup : public vcCadObject {
    DECLARE_SERIAL(vcCadObjectGroup)
public:
    vcCadObjectGroup() = default;
    ~vcCadObjectGroup() override;

    // Appends a member and takes ownership; false for none.
    bool AddObject(vcCadObject* object);
    // Takes the member out without deleting it; false when it is not a member.
    bool RemoveMember(vcCadObject* object);
    int GetCount() const { return static_cast<int>(m_members.size()); }
    const std::list<vcCadObject*>& GetMembers() const { return m_members; }
    // True when there are members and each is a contour object or a group of contours only.
    bool IsContoursOnly() const;
    // Appends the members' UUIDs in order; with recursive a nested group gives its members' instead.
    bool CollectObjects(std::vector<UUID>& ids, bool recursive) const;
    // The holding tabs on all contour members, nested groups included.
    int CountTabs() const;
    // Evenly spaced tabs on every contour member at any depth; answers how many members got none
    // (contours that refused and members that are not contours).
    int AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart);

    void NewGuid() override;
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    bool IsInBox(const geBox2& box, bool crossing, vcCadView* view) override;
    bool AppendContours(vdContourGroup& group, double tolerance, bool* allMarked) override;
    vcCadObject* FindMember(const UUID& guid) override;
    void SetSheetIndex(int32_t index) override;
    bool TestState20() const override;
    void SetState20(bool on) override;
    bool TestState40() const override;
    void SetState40(bool on) override;
    bool GetSnapPoint(const gePoint2& point, double tolerance, bool ends, bool mids, bool arcCentres,
                      bool objectCentres, vdSnapPoint& answer) override;
    void RecomputeBounds() override;

    // Moves the members onto the layer (or, with useOwnLayers, onto their own layers of the same
    // manager), nested groups too with recursive; placed objects are appended to out when given.
    // The group is left empty for the caller to remove and delete.
    virtual bool Ungroup(vcCadLayer* layer, bool recursive, bool useOwnLayers, vcCadObjectList* out);

    // The object part, then version 1, the member count and the members.
    void Serialize(CArchive& ar) override;

private:
    std::list<vcCadObject*> m_members;
};
