// Arrays of fixed-size records stored as a count followed by the raw little-endian records, as
// the triangle models keep their vertices and triangles.
#pragma once
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CException.h"

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian");

// Reads a count and that many records into items. A negative count, or one whose bytes exceed
// what is left of the stream, is refused (CArchiveException) before anything is allocated; an
// allocation that fails throws "<owner> - out of memory".
template <typename Record>
void triReadRecords(CArchive& ar, std::vector<Record>& items, const wchar_t* owner)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative record count");
    ar.CheckCount(static_cast<uint64_t>(count), sizeof(Record));
    std::vector<Record> read;
    try {
        read.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        throw PersistError(std::wstring(owner) + L" - out of memory");
    }
    ar.ReadExact(read.data(), read.size() * sizeof(Record));
    items = std::move(read);
}

template <typename Record>
void triWriteRecords(CArchive& ar, const std::vector<Record>& items, const wchar_t* owner)
{
    if (items.size() > INT32_MAX)
        throw PersistError(std::wstring(owner) + L" - too many items");
    ar << static_cast<int32_t>(items.size());
    ar.Write(items.data(), items.size() * sizeof(Record));
}

// A count of objects that follow, each at least an object tag: refused when negative or when the
// rest of the stream cannot hold that many tags.
inline int32_t triReadObjectCount(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative object count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    return count;
}

// Reads one object of the expected class (cls, the class record of T) that the reader will own: a reference back to an object
// read earlier (owned elsewhere) is refused. Null stays null.
template <typename T>
T* triReadOwnedObject(CArchive& ar, const CRuntimeClass* cls)
{
    bool created = false;
    CObject* obj = ar.ReadObject(cls, &created);
    if (obj && !created)
        throw CArchiveException(CArchiveException::badIndex, "object already owned");
    return static_cast<T*>(obj);
}
