// Small helpers every text record uses while reading: an owned child object must be new to the
// archive (never one that something else already holds), and every count must fit the bytes left.
#pragma once
#include <cstdint>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CObject.h"

// Reads an object reference that the reader will own; null stays null.
template <class T>
T* txtReadOwned(CArchive& ar, const CRuntimeClass* cls, const char* what)
{
    bool created = false;
    CObject* object = ar.ReadObject(cls, &created);
    if (object && !created)
        throw CArchiveException(CArchiveException::badIndex, std::string(what) + " already has an owner");
    return static_cast<T*>(object);
}

// A stored count: negative counts and counts that cannot fit in the stream are archive errors.
inline int32_t txtReadCount(CArchive& ar, size_t elementSize)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::endOfFile, "negative count");
    ar.CheckCount(static_cast<uint64_t>(count), elementSize);
    return count;
}
