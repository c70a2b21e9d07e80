// A list of contour groups: what the nesting tree makes of a selection (one outer contour with its
// holes per group) and what the ring ordering makes of linked rings (one chain per group). When it
// owns its groups it deletes them; groups made by the tree only list their contours, which stay in
// the source group.
#pragma once
#include <list>

class vdContourGroup;
class mcSequencingData;
struct mcTPO_Point;

class vdContourGroupList {
public:
    explicit vdContourGroupList(bool owning = true);
    virtual ~vdContourGroupList();
    vdContourGroupList(const vdContourGroupList&) = delete;
    vdContourGroupList& operator=(const vdContourGroupList&) = delete;

    using List = std::list<vdContourGroup*>;

    bool IsOwning() const { return m_owning; }
    bool IsEmpty() const { return m_groups.empty(); }
    int GetCount() const { return static_cast<int>(m_groups.size()); }
    const List& GetGroups() const { return m_groups; }
    List::const_iterator begin() const { return m_groups.begin(); }
    List::const_iterator end() const { return m_groups.end(); }
    vdContourGroup* GetHead() const { return m_groups.empty() ? nullptr : m_groups.front(); }
    void AddTail(vdContourGroup* group) { m_groups.push_back(group); }
    // Empties the list, deleting the groups when it owns them.
    void RemoveAll();

    // Orders the groups with the cut-ordering optimiser from start. True for fewer than two groups;
    // false, with nothing changed, when a group is empty or the optimiser finds no order.
    bool OrderBySequence(const mcSequencingData& data, const mcTPO_Point& start);
    // Sorts the contours of each group by group index, then the groups by the group index of their
    // first contour (-1 for an empty group).
    void SortByGroupIndex();

private:
    List m_groups;
    bool m_owning;
};
