// One layer of the drawing: a named, coloured, ordered and owning list of drawing objects with its
// visibility, lock and snap switches. List order is drawing order; hit testing runs the other way.
// Bitmap layers receive pasted and imported bitmaps; the system layer holds what the program makes
// itself and is never active.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/vcCadObjectList.h"
#include "platform/CObject.h"
#include "util/utUuid.h"

class vcCadLayerManager;
class vcCadView;
class vCursorHitQuery;

class vcCadLayer : public CObject {
    DECLARE_SERIAL(vcCadLayer)
public:
    using Position = vcCadObjectList::Position;

    vcCadLayer();
    explicit vcCadLayer(const std::wstring& name);
    // The system layer: the given UUID and the system flag.
    vcCadLayer(const std::wstring& name, const UUID& guid);
    ~vcCadLayer() override = default;
    vcCadLayer(const vcCadLayer&) = delete;
    vcCadLayer& operator=(const vcCadLayer&) = delete;

    vcCadLayerManager* GetManager() const { return m_manager; }
    void SetManager(vcCadLayerManager* manager) { m_manager = manager; }
    const UUID& GetGuid() const { return m_guid; }
    const std::wstring& GetName() const { return m_name; }
    // An empty name is ignored; otherwise the monitors hear of the change.
    void SetName(const std::wstring& name);
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    int32_t GetReserved() const { return m_reserved; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool on) { m_locked = on; }
    bool IsSnappable() const { return m_snappable; }
    void SetSnappable(bool on) { m_snappable = on; }
    bool IsBitmapLayer() const { return m_bitmapLayer; }
    void SetBitmapLayer(bool on) { m_bitmapLayer = on; }
    bool IsSystemLayer() const { return m_systemLayer; }

    vcCadObjectList& GetObjects() { return m_objects; }
    const vcCadObjectList& GetObjects() const { return m_objects; }
    int GetObjectCount() const { return m_objects.GetCount(); }

    // Tells the manager's monitors that a property of this layer changed.
    void NotifyChanged();

    // Takes ownership. With onCurrentSheet the object moves to the manager's current sheet.
    bool AddObject(vcCadObject* object, bool onCurrentSheet);
    // Keeps component objects and the active component marker in one block at the head.
    bool InsertObjectOrdered(vcCadObject* object, bool atEnd);
    // Right after the object with the UUID (true), or at the tail when there is none (false).
    bool InsertObjectAfter(vcCadObject* object, const UUID& after, bool onCurrentSheet);
    Position FindObjectPosition(const UUID& guid);
    vcCadObject* FindObject(const UUID& guid);
    // Also searches the members of groups.
    vcCadObject* FindObjectDeep(const UUID& guid);
    vcCadObject* FindObjectByLegacyId(int32_t id);
    vcCadObject* RemoveObjectAt(Position position);
    vcCadObject* RemoveObject(vcCadObject* object);
    void DeleteAllObjects();
    bool MoveObjectsTo(vcCadLayer* other);
    bool MoveObjectTo(const UUID& guid, vcCadLayer* other);
    bool MoveObjectInOrder(vcCadObject* object, bool toFront);

    // What one sweep over the layers draws. Pictures lie under every vector: component previews
    // first (a component made from the material covers all of it), then the other pictures, then
    // the unselected vectors, then the selected ones.
    enum class DrawPass { ComponentPreviews, Pictures, Unselected, Selected };
    // On the manager's current sheet only.
    void Draw(vcCadView* view, DrawPass pass);
    // The same in steps: from the object at.object on (from its piece at.piece) until the deadline;
    // true once the pass is done on this layer, else at says where to go on.
    struct DrawCursor {
        size_t object = 0;
        size_t piece = 0;
        const vcCadObject* drawing = nullptr;  // the object drawn in pieces, only compared
    };
    bool DrawFrom(vcCadView* view, DrawPass pass, DrawCursor& at, vcDrawDeadline until);
    // The objects of one kind, the top one first: the pictures (component previews too), or the
    // others.
    bool HitTest(vCursorHitQuery& query, bool pictures);
    void AddExtents(geBox2& box, bool visibleOnly);

    // Version 4: id, name, colour, reserved, locked, snappable, the objects, visible, bitmap, system.
    void Serialize(CArchive& ar) override;

private:
    int32_t CurrentSheet() const;
    bool Draws(const vcCadObject* object, DrawPass pass, int32_t sheet) const;
    // Puts an object on this layer as AddObject does, without the sheet change.
    void Place(vcCadObject* object);

    vcCadLayerManager* m_manager = nullptr;
    UUID m_guid;
    std::wstring m_name;
    vcCadObjectList m_objects{true};
    uint32_t m_colour = 0;
    int32_t m_reserved = 0;
    bool m_visible = true;
    bool m_locked = false;
    bool m_snappable = true;
    bool m_bitmapLayer = false;
    bool m_systemLayer = false;
};
