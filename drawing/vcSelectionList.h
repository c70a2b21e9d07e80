// The objects the user has selected, in the order they were selected. The selection never owns its
// objects and keeps each one's selected bit in step with membership; every change is told to the
// monitors, and each SelectionChanged raises the change counter tools compare against.
// Each object keeps its own place in the list (see the index below), so finding, adding or taking
// out k objects costs O(k) however large the selection and touches little beside the objects
// themselves; the list also counts the groups and components selected.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "drawing/vcCadObjectList.h"
#include "geometry/geBox2.h"

class vcCadLayer;
class vcCadLayerManager;
class vcSelectionMonitor;
class vCursorHitQuery;
class vdContourGroup;
class veEntityGroup;

// The contours gathered from vectors for the machining builders (see
// vcSelectionList::GatherGroupContours).
struct vcGatheredContours {
    std::unique_ptr<vdContourGroup> contours;  // none when nothing is left
    bool allMarked = true;  // every object had state bits 0x20 and 0x40 (vcCadObject::AppendContours)
    int open = 0;           // open contours (and closed ones that enclose nothing) dropped
    int duplicates = 0;     // duplicate contours dropped
};

class vcSelectionList : public vcCadObjectList {
public:
    vcSelectionList();
    ~vcSelectionList() override;
    vcSelectionList(const vcSelectionList&) = delete;
    vcSelectionList& operator=(const vcSelectionList&) = delete;

    // Adding (sets the selected bit). The list does not check whether the object is in it already.
    bool Add(vcCadObject* object, bool atTail, bool quiet);
    bool AddHead(vcCadObject* object) override { return Add(object, false, false); }
    bool AddTail(vcCadObject* object) override { return Add(object, true, false); }
    bool AddList(vcCadObjectList* other, bool take) override;
    // Callers never choose positions in the selection.
    bool InsertAfter(Position, vcCadObject*) override { return false; }
    bool InsertBefore(Position, vcCadObject*) override { return false; }

    // Removing (clears the selected bit).
    bool Remove(vcCadObject* object, bool quiet);
    vcCadObject* RemoveHead() override;
    vcCadObject* RemoveTail() override;
    void RemoveAt(Position position) override;
    int RemoveUnsupported(uint32_t mask);
    int RemoveObjectsOfClass(const CRuntimeClass* cls);
    int RemoveObjectsOnLayer(const UUID& layerId);
    void Clear();
    // As Clear, leaving the objects' selected bits alone.
    void ClearWithoutDeselecting();

    // The object's first place in the list, or end(); whether it is in the list. Both at once.
    Position Find(const vcCadObject* object);
    bool Contains(const vcCadObject* object) const;
    // Whether a group or a component is selected (what Ungroup takes apart). At once.
    bool HasGroupsOrComponents() const;
    static bool IsGroupOrComponent(const vcCadObject* object);

    geBox2 GetBounds();
    // Forgets the cached bounds (after the selected objects were edited in place).
    void InvalidateBounds() { m_bounds.Reset(); }
    bool HitTest(vCursorHitQuery& query);
    int CountUnsupported(uint32_t mask) const;
    // The first object's layer, and whether every selected object is on it.
    bool GetCommonLayerId(UUID& layerId) const;
    void TransformAll(const geMatrix3& m) override;
    void NotifyChanged();
    void NotifyEdited();
    int32_t GetChangeCounter() const { return m_changeCounter; }

    // Selecting by rule, on the layers' current sheet; the caller redraws and reports.
    // Open contours, and closed ones of two spans that enclose nothing (a line drawn there and
    // back), on every visible, unlocked, ordinary layer; the selection is cleared first.
    void SelectOpenVectors(const vcCadLayerManager& layers);
    // The layer's objects (not pictures, not toolpath outlines, none selected already) when it is
    // visible and unlocked; the monitors hear of them once, at the end.
    void SelectLayerObjects(const vcCadLayer* layer, int sheet);
    // The list again from the objects' selected bits, in layer order (after the bits were changed
    // directly).
    void GatherSelectedObjects(const vcCadLayerManager& layers);

    // Holding tabs: whether a selected contour or group has any, and evenly spaced ones put on each
    // selected contour, also inside groups (see vcCadContour::AddEvenlySpacedTabs). Answers how many
    // objects have tabs now; without counts the objects that take none.
    bool HasTabs() const;
    int AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart, int& without);

    // Gathering contours, for the machining forms and the shape commands; the caller reports.
    // The contours of the objects whose selected bit is set on every visible, unlocked layer, in
    // layer order, at the tolerance; allMarked (may be null) is cleared when an object lacks state
    // bit 0x20 or 0x40 (see vcCadObject::AppendContours). None for an empty selection or one that
    // gives no contours.
    std::unique_ptr<vdContourGroup> GatherContours(const vcCadLayerManager& layers, double tolerance,
                                                   bool* allMarked) const;
    // The contours of the vectors of an entity group (the selection's, veGroupFromSelection, or a
    // toolpath's), found on the layers; with dropOpen, open contours and closed ones that enclose
    // nothing leave, and with duplicateTolerance above 0 every duplicate within it but one. An empty
    // group gives nothing and counts nothing.
    static vcGatheredContours GatherGroupContours(const veEntityGroup& vectors, vcCadLayerManager& layers,
                                                  double tolerance, bool dropOpen, double duplicateTolerance);
    // Whether a selected object on a visible, unlocked layer gives more than one contour at the
    // tolerance with an open one among them (a group that mixes open and closed vectors).
    static bool HasSelectedMixedObject(const vcCadLayerManager& layers, double tolerance);

    bool AddMonitor(vcSelectionMonitor* monitor);
    bool RemoveMonitor(vcSelectionMonitor* monitor);

private:
    bool MonitorsAccept(vcCadObject* object);
    void SendChanged();
    template <typename Pred>
    int RemoveWhere(Pred pred);
    template <typename Fn>
    void ForEachMonitor(Fn fn);
    template <typename Fn>
    bool AllMonitors(Fn fn);
    void Empty(bool deselect);

    // The index: each object's first place and how often it is in the list (the list lets an
    // object in twice), kept in the object under this list's key, so that finding it reads only
    // the object, which adding or taking it out touches anyway. An object that another list
    // holds at the same time is indexed in a map here instead. Kept in step by every change made
    // here; the base list's own changes (RemoveAll, reading) are caught by the count and the index
    // is built again under a new key, which leaves the old places unread.
    using Place = vcCadObject::SelectionPlace;
    Place* PlaceOf(const vcCadObject* object) const;  // null when the object is not in the list
    Place& PlaceFor(vcCadObject* object);             // the place to count one more in
    void IndexAdded(Position position, bool atHead);
    void IndexRemoving(Position position);
    void SyncIndex() const;

    mutable uint32_t m_key;
    mutable std::unordered_map<const vcCadObject*, Place> m_shared;
    mutable std::size_t m_indexed = 0;  // places indexed
    mutable int m_groupPlaces = 0;      // places that hold a group or a component
    geBox2 m_bounds;
    std::list<vcSelectionMonitor*> m_monitors;
    int32_t m_changeCounter = 0;
};
