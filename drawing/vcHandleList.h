// The node-editing handles of one drawing object, in the object's order, with what the node-editing
// tool asks of them as a set: picking the nearest, box selection, moving and aligning the selected
// ones, drawing, and the drag's start positions. The list owns its handles, not the object.
#pragma once
#include <vector>

#include "drawing/vcCanvas.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadObject;
class vcCadView;
class vcHandle;
class vcSelectTool;
class vCursorHitQuery;

class vcHandleList : public CObject {
    DECLARE_DYNAMIC(vcHandleList)
public:
    explicit vcHandleList(vcCadObject* owner);
    ~vcHandleList() override;
    vcHandleList(const vcHandleList&) = delete;
    vcHandleList& operator=(const vcHandleList&) = delete;
    void Serialize(CArchive&) override {}

    // True when the list no longer matches its object and must be made again.
    virtual bool IsStale() const { return false; }
    virtual void MoveSelected(double dx, double dy);
    // Only with more than one handle selected: each gets x (alongX) or y equal to value.
    virtual void AlignSelected(bool alongX, double value);
    virtual void Draw(vcCadView* view, bool xorMode);
    virtual void SaveStartPositions();
    virtual void RestoreStartPositions();
    // Forgets the owner and deletes the handles.
    virtual void Detach();
    // The commands on the span under the cursor (hit by the query); true when the owner's geometry
    // changed so that the handles must be made again.
    virtual bool OnSpanContextMenu(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, unsigned flags,
                                   vcPixel pixel, gePoint2 point);
    virtual bool OnSpanKey(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, int key, int repeat,
                           unsigned flags, vcPixel pixel, gePoint2 point);
    virtual bool DeleteSelectedNodes() = 0;
    virtual bool SmoothSelectedNodes() = 0;

    vcCadObject* GetOwner() const { return m_owner; }
    int GetCount() const { return static_cast<int>(m_handles.size()); }
    bool IsEmpty() const { return m_handles.empty(); }
    const std::vector<vcHandle*>& GetHandles() const { return m_handles; }
    // The nearest handle within the tolerance; the earlier of two equally near ones.
    vcHandle* FindNearest(const gePoint2& point, double tolerance) const;
    vcHandle* GetFirstSelected() const;
    bool HasMultipleSelected() const;
    int GetSelectedCount() const;
    // -1 when absent.
    int IndexOf(const vcHandle* handle) const;
    // Null outside 0 to count - 1.
    vcHandle* HandleAt(int index) const;
    geBox2 GetBounds(bool selectedOnly) const;
    void DeselectAll();
    // Selects the handles strictly inside the box (first deselecting all, unless toggling; with
    // toggle a selected handle inside is deselected). True when any handle changed.
    bool SelectInBox(const geBox2& box, bool toggle);

protected:
    // Takes the handle, unless the list keeps its handles in storage of its own.
    void AddHandle(vcHandle* handle);
    void ReserveHandles(size_t count) { m_handles.reserve(count); }
    // The handles are deleted; with keepAlive they are kept until the list goes, because a command
    // of one of them may still be running.
    void DeleteHandles(bool keepAlive = false);

    vcCadObject* m_owner;
    // False for a list whose handles live in its own storage: it frees them itself.
    bool m_ownsHandles = true;

private:
    std::vector<vcHandle*> m_handles;
    std::vector<vcHandle*> m_retired;
};
