// The key protocol that the settings records of toolpaths share: a record lists its keys as typed
// bindings to its fields, in the order they are written, and these functions write them into a
// parameter object or read them back. Reading is not read-only: a key missing from the object is
// added to it with the record's current value. Lengths are written in the job's units next to a
// millimetre flag and converted to the job's units when read.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class utParameterObject;

// An int field stored under a bool key.
struct mcIntAsBool {
    int32_t* field;
};

struct mcRecordKey {
    const wchar_t* name;
    std::variant<std::wstring*, double*, int32_t*, bool*, mcIntAsBool> field;
    bool length = false;
    int since = 1;                              // the first record version that has the key
    bool onlyWhenEmpty = false;                 // text read only while the field is empty
    const int32_t* readOnlyWhileZero = nullptr; // read only while that field is 0
    const int32_t* defaultFrom = nullptr;       // default taken from that field, not the own one
};

struct mcRecordLayout {
    const wchar_t* versionKey;
    int32_t version;
    const wchar_t* inMMKey;
    std::vector<mcRecordKey> keys;  // in writing order
};

// Sets the version, the millimetre flag (the job's units) and every key in order.
void mcWriteRecordKeys(utParameterObject& object, const mcRecordLayout& layout);
// Reads the keys of versions up to storedVersion in order: the version-1 keys, then the millimetre
// flag (the job's units as default), then the later keys; every length read is then converted
// with the factor that flag gives.
void mcReadRecordKeys(utParameterObject& object, const mcRecordLayout& layout, int storedVersion);

// The same record in a registry section: each key's value is stored under the key's name, with
// keyPrefix replaced by registryPrefix unless keyPrefix is empty; the version under registryPrefix +
// "Version" and the millimetre flag under registryPrefix + "InMM". Nothing happens for an empty
// section name.
void mcSaveRecordToRegistry(const std::wstring& section, const mcRecordLayout& layout, const std::wstring& keyPrefix,
                            const std::wstring& registryPrefix);
// Every value with the current one as default (a missing value changes nothing), the version
// ignored, the millimetre flag read last and the lengths converted by it.
void mcLoadRecordFromRegistry(const std::wstring& section, const mcRecordLayout& layout,
                              const std::wstring& keyPrefix, const std::wstring& registryPrefix);
