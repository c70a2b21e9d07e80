// Base of every object stored through an archive, with the run-time class records that
// let an archive create objects by the class name it reads.
#pragma once
#include <cstdint>
#include <string>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;       // ASCII; stored in archives, so part of the file formats
    uint16_t m_wSchema;                // schema stored with a new class record
    CObject* (*m_pfnCreateObject)();   // factory, or null for abstract classes
    const CRuntimeClass* m_pBaseClass; // null for CObject itself

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // Registry of serialisable classes by name (filled by IMPLEMENT_SERIAL during static
    // initialisation). Lookup is exact and case-sensitive, as stored names are.
    static const CRuntimeClass* FromName(const char* name);
    static void Register(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// In the class body: run-time class without dynamic creation.
#define DECLARE_DYNAMIC(cls)                                                              \
public:                                                                                   \
    static const CRuntimeClass class##cls;                                                \
    const CRuntimeClass* GetRuntimeClass() const override;

// In the class body: run-time class with dynamic creation and archive support.
#define DECLARE_SERIAL(cls)                                                               \
    DECLARE_DYNAMIC(cls)                                                                  \
    static CObject* CreateObject();                                                       \
    friend CArchive& operator>>(CArchive& ar, cls*& pOb);

#define IMPLEMENT_DYNAMIC(cls, base)                                                      \
    const CRuntimeClass cls::class##cls = {#cls, 0xFFFF, nullptr, RUNTIME_CLASS(base)};   \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }

// In one source file: defines the class record with its schema and registers it by name.
#define IMPLEMENT_SERIAL(cls, base, schema)                                               \
    CObject* cls::CreateObject() { return new cls; }                                      \
    const CRuntimeClass cls::class##cls = {#cls, static_cast<uint16_t>(schema),           \
                                           cls::CreateObject, RUNTIME_CLASS(base)};        \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }        \
    static const bool s_registered_##cls =                                                \
        (CRuntimeClass::Register(RUNTIME_CLASS(cls)), true);                              \
    CArchive& operator>>(CArchive& ar, cls*& pOb) {                                       \
        pOb = static_cast<cls*>(ar.ReadObject(RUNTIME_CLASS(cls)));                       \
        return ar;                                                                        \
    }
