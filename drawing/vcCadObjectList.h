// An ordered list of drawing objects that either owns them (deletes them when it is destroyed) or
// only refers to them: a layer's objects, the selection, the objects an undo state keeps, the
// clipboard's objects. No removal deletes an object.
#pragma once
#include <list>
#include <vector>

#include "drawing/vcCadObject.h"
#include "drawing/vcObjectListArena.h"
#include "platform/CObject.h"

class vcCadObjectList : public CObject {
    DECLARE_SERIAL(vcCadObjectList)
public:
    using Objects = std::list<vcCadObject*, vcObjectListAllocator<vcCadObject*>>;
    using Position = Objects::iterator;
    using ConstPosition = Objects::const_iterator;

    explicit vcCadObjectList(bool owning = false) : m_owning(owning) {}
    // A list that refers to the other list's objects in the same order (empty for none).
    explicit vcCadObjectList(const vcCadObjectList* other);
    ~vcCadObjectList() override;
    vcCadObjectList(const vcCadObjectList&) = delete;
    vcCadObjectList& operator=(const vcCadObjectList&) = delete;

    bool IsOwning() const { return m_owning; }
    void SetOwning(bool owning) { m_owning = owning; }
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    bool IsEmpty() const { return m_objects.empty(); }
    vcCadObject* GetHead() const { return m_objects.empty() ? nullptr : m_objects.front(); }
    vcCadObject* GetTail() const { return m_objects.empty() ? nullptr : m_objects.back(); }
    Position begin() { return m_objects.begin(); }
    Position end() { return m_objects.end(); }
    ConstPosition begin() const { return m_objects.begin(); }
    ConstPosition end() const { return m_objects.end(); }
    // The object's position, or end().
    Position Find(const vcCadObject* object);
    bool Contains(const vcCadObject* object) const;
    // The objects in order (a copy, for walking while the list changes).
    std::vector<vcCadObject*> ToVector() const { return {m_objects.begin(), m_objects.end()}; }

    virtual bool AddHead(vcCadObject* object);
    virtual bool AddTail(vcCadObject* object);
    // Right after the position; last for end().
    virtual bool InsertAfter(Position position, vcCadObject* object);
    // Right before the position; first for end().
    virtual bool InsertBefore(Position position, vcCadObject* object);
    // Appends the other list's objects in order, with take taking each out of the other list first.
    virtual bool AddList(vcCadObjectList* other, bool take);
    virtual bool SupportsOperation(uint32_t mask) const;
    virtual void TransformAll(const geMatrix3& m);
    // The list must not be empty.
    virtual vcCadObject* RemoveHead();
    virtual vcCadObject* RemoveTail();
    virtual void RemoveAt(Position position);

    // Takes every object out without deleting any.
    void RemoveAll() { m_objects.clear(); }
    // Deletes every object and empties the list, whether it owns them or not.
    void DeleteAll();
    // A new UUID for every object (pasted objects get new identities).
    void RegenerateIds();
    // With all: every object is of the class (or a subclass); without: at least one is. False when empty.
    bool HasObjectsOfClass(const CRuntimeClass* cls, bool all) const;

    // Version 1: owning byte, count, the objects. A list read back always owns its objects.
    void Serialize(CArchive& ar) override;

protected:
    vcObjectListArena m_arena;  // before the list: its nodes go back to it
    Objects m_objects{Objects::allocator_type(&m_arena)};
    bool m_owning;
};
