// Round trips through the archive for the geometry tests.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"

// Writes obj through the object mechanism (class record, then its data).
inline std::vector<uint8_t> geStoreObject(const CObject* obj)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    ar.Close();
    return file.Data();
}

// Reads one object back as a T (null when it is of another class); throws what the reader throws.
template <typename T>
std::unique_ptr<T> geLoadObject(std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> obj(ar.ReadObject(nullptr));
    if (!dynamic_cast<T*>(obj.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(obj.release()));
}

// A class record for cls followed by whatever write adds: for hand-made stored forms.
template <typename Write>
std::vector<uint8_t> geStoreRecord(const CRuntimeClass* cls, Write write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteClass(cls);
    write(ar);
    ar.Close();
    return file.Data();
}

// The text a persistence error carries, or an empty text when none was thrown.
template <typename F>
std::wstring gePersistErrorText(F f)
{
    try {
        f();
    } catch (const PersistError& e) {
        return e.Text();
    }
    return {};
}
