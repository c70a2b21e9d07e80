/*
 * Moves a settings record between its fields and a parameter object or a registry section, driven
 * by the layout's list of typed field pointers. Visiting the variant in a key lets the field's
 * type pick the matching setter or getter. Both readers take lengths as stored, remember the
 * fields' addresses and scale them once the millimetre flag is known. The pointers in a layout
 * must therefore stay valid for the whole call.
 */
#include "toolpath/mcParameterRecord.h"

#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace {
// Joins several lambdas into one visitor by inheriting their call operators. A field type added to
// the variant without a lambda for it in each visit stops compiling.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

void WriteKey(utParameterObject& object, const mcRecordKey& key)
{
    std::visit(Overloaded{
                   [&](std::wstring* f) { object.SetString(key.name, *f); },
                   [&](double* f) { object.SetDouble(key.name, *f); },
                   [&](int32_t* f) { object.SetInt(key.name, *f); },
                   [&](bool* f) { object.SetBool(key.name, *f); },
                   [&](mcIntAsBool f) { object.SetBool(key.name, *f.field != 0); },
               },
               key.field);
}

// Reads one key; lengths read are collected for the conversion at the end.
void ReadKey(utParameterObject& object, const mcRecordKey& key, std::vector<double*>& lengths)
{
    std::visit(Overloaded{
                   [&](std::wstring* f) {
                       // A name already in the field wins: the stored text is then not looked up
                       // at all.
                       if (!key.onlyWhenEmpty || f->empty())
                           *f = object.GetString(key.name, *f, true);
                   },
                   [&](double* f) {
                       *f = object.GetDouble(key.name, *f, true);
                       // The value is still in the units it was stored in, so only its address is
                       // noted here.
                       if (key.length)
                           lengths.push_back(f);
                   },
                   [&](int32_t* f) { *f = object.GetInt(key.name, key.defaultFrom ? *key.defaultFrom : *f, true); },
                   [&](bool* f) { *f = object.GetBool(key.name, *f, true); },
                   [&](mcIntAsBool f) { *f.field = object.GetBool(key.name, *f.field != 0, true) ? 1 : 0; },
               },
               key.field);
}

// With keyPrefix "_pkpd" and registryPrefix "Pocket", "_pkpdStartDepth" becomes
// "PocketStartDepth". A key that does not begin with keyPrefix keeps its whole name.
std::wstring RegistryName(const wchar_t* key, const std::wstring& keyPrefix, const std::wstring& registryPrefix)
{
    const std::wstring name = key;
    if (!keyPrefix.empty() && name.compare(0, keyPrefix.size(), keyPrefix) == 0)
        return registryPrefix + name.substr(keyPrefix.size());
    return name;
}
}  // namespace

void mcWriteRecordKeys(utParameterObject& object, const mcRecordLayout& layout)
{
    object.SetInt(layout.versionKey, layout.version);
    // Lengths go out unscaled, so this flag is what tells a later reader their units.
    object.SetBool(layout.inMMKey, mcJobIsMetric());
    for (const mcRecordKey& key : layout.keys)
        WriteKey(object, key);
}

void mcReadRecordKeys(utParameterObject& object, const mcRecordLayout& layout, int storedVersion)
{
    // The conditions are taken before anything is read: a key read must not switch off its partner.
    std::vector<bool> wanted;
    // A key newer than the stored record is skipped and its field keeps its value: at stored
    // version 7, a key with since 8 is not read. Two keys may both depend on one field being 0;
    // testing during the reads would let the first fill that field and so shut out the second.
    for (const mcRecordKey& key : layout.keys)
        wanted.push_back(key.since <= storedVersion && !(key.readOnlyWhileZero && *key.readOnlyWhileZero != 0));
    std::vector<double*> lengths;
    for (size_t i = 0; i < layout.keys.size(); ++i)
        if (wanted[i] && layout.keys[i].since <= 1)
            ReadKey(object, layout.keys[i], lengths);
    const double scale = mcStoredToJobScale(object.GetBool(layout.inMMKey, mcJobIsMetric(), true));
    for (size_t i = 0; i < layout.keys.size(); ++i)
        if (wanted[i] && layout.keys[i].since > 1)
            ReadKey(object, layout.keys[i], lengths);
    // Runs after both passes so that lengths of later versions are converted too. Fields of
    // skipped keys never entered the list and stay as they were.
    if (scale != 1.0)
        for (double* length : lengths)
            *length *= scale;
}

void mcSaveRecordToRegistry(const std::wstring& section, const mcRecordLayout& layout, const std::wstring& keyPrefix,
                            const std::wstring& registryPrefix)
{
    if (section.empty())
        return;
    utWriteProfileInt(section, registryPrefix + L"Version", layout.version);
    utWriteProfileBool(section, registryPrefix + L"InMM", mcJobIsMetric());
    // Every key is written, whatever its version or read conditions.
    for (const mcRecordKey& key : layout.keys) {
        const std::wstring name = RegistryName(key.name, keyPrefix, registryPrefix);
        std::visit(Overloaded{
                       [&](std::wstring* f) { utWriteProfileString(section, name, *f); },
                       [&](double* f) { utWriteProfileDouble(section, name, *f); },
                       [&](int32_t* f) { utWriteProfileInt(section, name, *f); },
                       [&](bool* f) { utWriteProfileBool(section, name, *f); },
                       [&](mcIntAsBool f) { utWriteProfileBool(section, name, *f.field != 0); },
                   },
                   key.field);
    }
}

void mcLoadRecordFromRegistry(const std::wstring& section, const mcRecordLayout& layout,
                              const std::wstring& keyPrefix, const std::wstring& registryPrefix)
{
    if (section.empty())
        return;
    std::vector<double*> lengths;
    // Unlike reading from an object, this takes every key: since, onlyWhenEmpty, readOnlyWhileZero
    // and defaultFrom play no part.
    for (const mcRecordKey& key : layout.keys) {
        const std::wstring name = RegistryName(key.name, keyPrefix, registryPrefix);
        std::visit(Overloaded{
                       [&](std::wstring* f) { *f = utGetProfileString(section, name, *f); },
                       [&](double* f) {
                           mcReadProfileDouble(section, name, *f);
                           if (key.length)
                               lengths.push_back(f);
                       },
                       [&](int32_t* f) { *f = utGetProfileInt(section, name, *f); },
                       [&](bool* f) { *f = utGetProfileBool(section, name, *f); },
                       [&](mcIntAsBool f) { *f.field = utGetProfileBool(section, name, *f.field != 0) ? 1 : 0; },
                   },
                   key.field);
    }
    // The name is built from registryPrefix directly, just as the save does, not through
    // RegistryName.
    const double scale = mcStoredToJobScale(utGetProfileBool(section, registryPrefix + L"InMM", mcJobIsMetric()));
    if (scale != 1.0)
        for (double* length : lengths)
            *length *= scale;
}
