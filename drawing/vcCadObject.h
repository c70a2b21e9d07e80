// Base of every drawing object: identity by UUID, the layer that holds it, its sheet, cached
// bounds, colour, flag and state words, an edit counter, the legacy numeric id of old files and an
// optional list of named values. Its virtual operations are the one interface through which layers,
// the selection, the view, the tools, the forms and the undo states treat drawing objects alike.
// An object has at most one owner: a layer, a group or an owning object list.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "geometry/vdSnapPoint.h"
#include "drawing/vcObjectListArena.h"
#include "drawing/vcObjectPool.h"
#include "platform/CObject.h"
#include "util/utParameterList.h"
#include "util/utUuid.h"

class vcCadLayer;
// When a step of a recording made in steps (vcCadViewRecording) is to end.
using vcDrawDeadline = std::chrono::steady_clock::time_point;
class vcCadObjectGroup;
class vcCadView;
class vcViewHost;
class vcHandleList;
class vCursorHitQuery;
class vdContour;
class vdContourGroup;
class vdSpan;

// State word bits.
enum : uint32_t {
    vcStateVisible = 0x02,
    vcStateNodesLocked = 0x04,
    vcStateSnappable = 0x08,
    vcStateSelected = 0x10,
    vcStateMark20 = 0x20,
    vcStateMark40 = 0x40,
};

// Flag word bits.
enum : uint32_t {
    vcFlagDrawAlways = 0x02,     // drawn and box-tested whatever the visible bit says
    vcFlagColourByLayer = 0x80,
};

// Operation codes of SupportsOperation (a mask).
enum : uint32_t {
    vcOpMove = 1,
    vcOpRotate = 2,
    vcOpOther = 4,
    vcOpScale = 8,
    vcOpStretch = 16,
};

class vcCadObject : public CObject {
    DECLARE_SERIAL(vcCadObject)
public:
    static constexpr uint32_t initialFlags = 0x82;
    static constexpr uint32_t initialState = 0x2A;

    vcCadObject();
    ~vcCadObject() override;
    vcCadObject(const vcCadObject&) = delete;
    vcCadObject& operator=(const vcCadObject&) = delete;

    // Objects are made in a pool of their own (see vcObjectPool), their geometry in the heap.
    static void* operator new(std::size_t bytes) { return vcObjectPool::Objects().Take(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { vcObjectPool::Objects().Give(p, bytes); }

    void Serialize(CArchive& ar) override;

    // Identity and attributes.
    const UUID& GetGuid() const { return m_guid; }
    const UUID& GetLayerId() const { return m_layerId; }
    void SetLayerId(const UUID& id) { m_layerId = id; }
    void SetLayer(const vcCadLayer* layer);
    int32_t GetSheetIndex() const { return m_sheetIndex; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    int32_t GetReserved() const { return m_reserved; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlag(uint32_t bit, bool on);
    uint32_t GetState() const { return m_state; }
    bool TestState(uint32_t bit) const { return (m_state & bit) != 0; }
    void SetState(uint32_t bit, bool on);
    bool IsSelected() const { return TestState(vcStateSelected); }
    bool IsVisible() const { return TestState(vcStateVisible); }
    int32_t GetEditCount() const { return m_editCount; }
    void IncrementEditCount() { ++m_editCount; }
    int32_t GetLegacyId() const { return m_legacyId; }
    void SetLegacyId(int32_t id) { m_legacyId = id; }

    // Selects the pen for drawing the object with the layer's colours.
    void SelectPen(vcCadView* view, const vcCadLayer* layer) const;
    // The colour the object is drawn in: the layer's when it is coloured by layer.
    uint32_t GetEffectiveColour(const vcCadLayer* layer) const;

    // Named values; names compare without regard to case. Getters answer the default without a list.
    bool HasParameter(std::wstring_view name, int type) const;
    double GetParameterDouble(std::wstring_view name, double def, bool add = false);
    int32_t GetParameterInt(std::wstring_view name, int32_t def, bool add = false);
    bool GetParameterBool(std::wstring_view name, bool def, bool add = false);
    std::wstring GetParameterString(std::wstring_view name, std::wstring_view def, bool add = false);
    void SetParameterDouble(std::wstring_view name, double value);
    void SetParameterInt(std::wstring_view name, int32_t value);
    void SetParameterBool(std::wstring_view name, bool value);
    void SetParameterString(std::wstring_view name, std::wstring_view value);
    utParameterList* GetParameters() const { return m_parameters.get(); }

    // Virtual operations.
    virtual void SetGuid(const UUID& guid) { m_guid = guid; }
    virtual void NewGuid();
    virtual void InvalidateBounds() { m_bounds.Reset(); }
    // A deep copy with a new UUID, or null when the object cannot be copied. The caller owns it.
    virtual vcCadObject* Clone() const { return nullptr; }
    virtual geBox2 GetBounds();
    virtual bool SupportsOperation(uint32_t /*mask*/) const { return true; }
    virtual void Transform(const geMatrix3& /*m*/) {}
    virtual void DrawOutline(vcCadView* /*view*/, const geMatrix3& /*m*/, bool /*xorMode*/) {}
    virtual void DrawTransformed(vcCadView* /*view*/, const geMatrix3& /*m*/, uint32_t /*colour*/) {}
    virtual void Draw(vcCadView* /*view*/, const vcCadLayer* /*layer*/, vcCadObjectGroup* /*owner*/) {}
    // Draw in pieces, for a recording made in steps: draws from piece `from` on (0: the start) until
    // the deadline and returns the piece to go on from, 0 once the object is drawn whole. Between two
    // calls nothing but the recording draws into the view's canvas. Most objects draw whole at once.
    virtual size_t DrawFrom(vcCadView* view, const vcCadLayer* layer, size_t /*from*/, vcDrawDeadline /*until*/)
    {
        Draw(view, layer, nullptr);
        return 0;
    }
    // On a hit the object stores a new result in the query and answers true.
    virtual bool HitTest(vCursorHitQuery& /*query*/) { return false; }
    virtual bool IsInBox(const geBox2& box, bool crossing, vcCadView* view);
    // The object's own contour (not a copy), or null.
    virtual vdContour* GetContour() { return nullptr; }
    // Adds copies of the object's contours, each carrying the object's UUID. allMarked (when given)
    // is cleared when the object lacks state bit 0x20 or 0x40.
    virtual bool AppendContours(vdContourGroup& group, double tolerance, bool* allMarked);
    // What AppendContours does with a copy of the object's own contour made beforehand (null when
    // there is none, or it could not be made): the gathering of a big selection copies the
    // contours side by side.
    bool AppendContourCopy(vdContourGroup& group, vdContour* copy, bool* allMarked);
    virtual vcCadObject* FindMember(const UUID& /*guid*/) { return nullptr; }
    virtual bool HasProperties() const { return false; }
    // The object's properties dialog, over the job that holds it.
    virtual void ShowProperties(vcViewHost& /*drawing*/) {}
    virtual void BeginDrag(vcCadView* /*view*/) {}
    virtual void EndDrag(vcCadView* /*view*/) {}
    virtual bool CanEditNodes() const { return false; }
    virtual bool BeginNodeEdit() { return false; }
    virtual vcHandleList* CreateHandles() { return nullptr; }
    virtual void DrawNodeEditPreview(vcCadView* /*view*/, vcHandleList* /*handles*/, uint32_t /*colour*/) {}
    virtual bool ApplyNodeEdit(vcHandleList* /*handles*/) { return false; }
    virtual void EndNodeEdit() {}
    virtual bool CanInsertNode(vdSpan* /*span*/, double /*parameter*/) { return true; }
    virtual void NodesChanged() {}
    virtual bool CanDeleteNode(vdSpan* /*before*/, vdSpan* /*after*/) { return true; }
    virtual bool CanDeleteSelectedNodes() { return true; }
    virtual void ReservedOperation() {}
    virtual void OnRestored() {}
    // Copies layer id, colour, reserved word, flags, state and edit counter; the copy is never
    // selected.
    virtual void CopyAttributes(const vcCadObject* other);
    virtual bool IsBitmapObject() const { return false; }
    virtual void SetSheetIndex(int32_t index) { m_sheetIndex = index; }
    virtual void SetSelected(bool on) { SetState(vcStateSelected, on); }
    virtual bool TestState20() const { return TestState(vcStateMark20); }
    virtual void SetState20(bool on) { SetState(vcStateMark20, on); }
    virtual bool TestState40() const { return TestState(vcStateMark40); }
    virtual void SetState40(bool on) { SetState(vcStateMark40, on); }
    // True, with the point and its kind, when the object offers a snap point near point.
    virtual bool GetSnapPoint(const gePoint2& /*point*/, double /*tolerance*/, bool /*ends*/, bool /*mids*/,
                              bool /*arcCentres*/, bool /*objectCentres*/, vdSnapPoint& /*answer*/)
    {
        return false;
    }
    virtual void RecomputeBounds() {}

private:
    // Where a selection list holds the object, read only by the list whose key it is (see
    // vcSelectionList).
    struct SelectionPlace {
        uint32_t key = 0;  // 0: no list
        int32_t count = 0;
        std::list<vcCadObject*, vcObjectListAllocator<vcCadObject*>>::iterator first;  // vcCadObjectList::Position
    };
    friend class vcSelectionList;
    // What walks over many objects read of each (select all, the selection, the select tool's
    // box: the sheet, the selected bit, the place in the selection) comes first, beside the
    // pointer to the object's class, all in the object's first 32 bytes: with the objects side
    // by side in their pool that is one line of each.
    int32_t m_sheetIndex = 0;
    uint32_t m_state = initialState;
    SelectionPlace m_selectionPlace;

protected:
    // Reading an owned object reference: the archive must have made the object for us, never hand
    // us one that something else already owns (or that is being read around us).
    static void RefuseShared(bool created, const char* what);

    geBox2 m_bounds;

private:
    utParameterList* EnsureParameters();

    UUID m_guid;
    UUID m_layerId;
    uint32_t m_colour = 0;
    int32_t m_reserved = 0;
    uint32_t m_flags = initialFlags;
    int32_t m_editCount = 0;
    int32_t m_legacyId = -1;
    std::unique_ptr<utParameterList> m_parameters;
};
