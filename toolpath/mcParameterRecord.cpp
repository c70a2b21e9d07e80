#include "toolpath/mcParameterRecord.h"

#include "toolpath/mcParameterUnits.h"
#include "util/utParameterObject.h"

namespace {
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
                       if (!key.onlyWhenEmpty || f->empty())
                           *f = object.GetString(key.name, *f, true);
                   },
                   [&](double* f) {
                       *f = object.GetDouble(key.name, *f, true);
                       if (key.length)
                           lengths.push_back(f);
                   },
                   [&](int32_t* f) { *f = object.GetInt(key.name, key.defaultFrom ? *key.defaultFrom : *f, true); },
                   [&](bool* f) { *f = object.GetBool(key.name, *f, true); },
                   [&](mcIntAsBool f) { *f.field = object.GetBool(key.name, *f.field != 0, true) ? 1 : 0; },
               },
               key.field);
}
}  // namespace

void mcWriteRecordKeys(utParameterObject& object, const mcRecordLayout& layout)
{
    object.SetInt(layout.versionKey, layout.version);
    object.SetBool(layout.inMMKey, mcJobIsMetric());
    for (const mcRecordKey& key : layout.keys)
        WriteKey(object, key);
}

void mcReadRecordKeys(utParameterObject& object, const mcRecordLayout& layout, int storedVersion)
{
    // The conditions are taken before anything is read: a key read must not switch off its partner.
    std::vector<bool> wanted;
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
    if (scale != 1.0)
        for (double* length : lengths)
            *length *= scale;
}
