/*
 * Keeps object pointers in order and leaves their lifetime to the owning flag, which the
 * destructor consults. Adding and removing only move pointers; DeleteAll is what destroys objects.
 * List nodes come from the arena held beside the list, so code that swaps node lists has to keep
 * to the same allocator. Reading from an archive appends to the list and turns it into an owner.
 */
#include "drawing/vcCadObjectList.h"

#include <algorithm>
#include <memory>

#include "platform/CArchive.h"
#include "util/utLongWork.h"

IMPLEMENT_SERIAL(vcCadObjectList, CObject, 1)

vcCadObjectList::vcCadObjectList(const vcCadObjectList* other) : m_owning(false)
{
    if (other)
        m_objects = other->m_objects;
}

vcCadObjectList::~vcCadObjectList()
{
    if (m_owning)
        DeleteAll();
}

vcCadObjectList::Position vcCadObjectList::Find(const vcCadObject* object)
{
    return std::find(m_objects.begin(), m_objects.end(), object);
}

bool vcCadObjectList::Contains(const vcCadObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

bool vcCadObjectList::AddHead(vcCadObject* object)
{
    m_objects.push_front(object);
    return true;
}

bool vcCadObjectList::AddTail(vcCadObject* object)
{
    m_objects.push_back(object);
    return true;
}

bool vcCadObjectList::InsertAfter(Position position, vcCadObject* object)
{
    // end() has no successor, so std::next on it would be undefined.
    if (position == m_objects.end())
        m_objects.push_back(object);
    else
        m_objects.insert(std::next(position), object);
    return true;
}

bool vcCadObjectList::InsertBefore(Position position, vcCadObject* object)
{
    // Inserting at end() would append in std::list; here end() means the front instead.
    if (position == m_objects.end())
        m_objects.push_front(object);
    else
        m_objects.insert(position, object);
    return true;
}

bool vcCadObjectList::AddList(vcCadObjectList* other, bool take)
{
    if (!other || other == this)
        return false;
    // Walks a copy, because taking objects out changes the other list during the loop. Each object
    // leaves the other list before it is added here. Without take, both lists refer to the same
    // objects.
    for (vcCadObject* object : other->ToVector()) {
        if (take)
            other->RemoveAt(other->Find(object));
        if (!AddTail(object))
            return false;
    }
    return true;
}

bool vcCadObjectList::SupportsOperation(uint32_t mask) const
{
    // An empty list answers true, unlike HasObjectsOfClass.
    return std::all_of(m_objects.begin(), m_objects.end(),
                       [mask](const vcCadObject* o) { return o->SupportsOperation(mask); });
}

void vcCadObjectList::TransformAll(const geMatrix3& m)
{
    for (vcCadObject* object : m_objects)
        object->Transform(m);
}

vcCadObject* vcCadObjectList::RemoveHead()
{
    if (m_objects.empty())
        return nullptr;
    vcCadObject* object = m_objects.front();
    m_objects.pop_front();
    return object;
}

vcCadObject* vcCadObjectList::RemoveTail()
{
    if (m_objects.empty())
        return nullptr;
    vcCadObject* object = m_objects.back();
    m_objects.pop_back();
    return object;
}

void vcCadObjectList::RemoveAt(Position position)
{
    // Erasing end() is undefined, so it is ignored; the result of Find can therefore be passed
    // straight in, even when the object is absent.
    if (position != m_objects.end())
        m_objects.erase(position);
}

void vcCadObjectList::DeleteAll()
{
    // The local list is built with the same allocator, since swapping lists whose allocators
    // differ is undefined unless the allocator allows for it. Swapping first means that a
    // destructor reaching back into this list finds it already empty.
    Objects objects(m_objects.get_allocator());
    objects.swap(m_objects);
    for (vcCadObject* object : objects)
        delete object;
}

void vcCadObjectList::RegenerateIds()
{
    for (vcCadObject* object : m_objects)
        object->NewGuid();
}

bool vcCadObjectList::HasObjectsOfClass(const CRuntimeClass* cls, bool all) const
{
    // Needed for the all case, where all_of would answer true for an empty list.
    if (m_objects.empty() || !cls)
        return false;
    auto isOf = [cls](const vcCadObject* o) { return o->IsKindOf(cls); };
    return all ? std::all_of(m_objects.begin(), m_objects.end(), isOf)
               : std::any_of(m_objects.begin(), m_objects.end(), isOf);
}

void vcCadObjectList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_owning << static_cast<int32_t>(m_objects.size());
        for (const vcCadObject* object : m_objects) {
            ar.WriteObject(object);
            utLongWorkTick();
        }
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vcCadObjectList::Serialize - wrong version");
    bool owning = true;
    // Read to move past the stored flag; the value itself is not used.
    ar >> owning;
    // Whatever the file says, what we read is ours: nothing else could free it.
    m_owning = true;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative object count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    // Ownership is set before the first object arrives, so if a read throws midway, the objects
    // already appended are deleted along with the list.
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* object = static_cast<vcCadObject*>(ar.ReadObject(RUNTIME_CLASS(vcCadObject), &created));
        if (!object)
            continue;
        // An object the archive had already produced would be deleted by two owners, so the load
        // stops before it is appended.
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "object already has an owner");
        m_objects.push_back(object);
        utLongWorkTick();
    }
}
