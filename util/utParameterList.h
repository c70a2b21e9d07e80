// An ordered list of owned named parameters, looked up by name (without regard to case) and type.
// Setters change a matching parameter in place or append a new one; getters answer a caller's
// default when nothing matches, and can store it. Stored in archives as "utParameterList"
// (schema 1) and as a tagged record in component files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CObject.h"
#include "util/utParameter.h"

class tfStreamIO;

class utParameterList : public CObject {
    DECLARE_SERIAL(utParameterList)
public:
    utParameterList() = default;
    utParameterList(const utParameterList& other);
    utParameterList& operator=(const utParameterList& other);
    ~utParameterList() override = default;

    // The first parameter with that name and type; null for none or for an empty name.
    utParameter* FindParameter(std::wstring_view name, int type);
    const utParameter* FindParameter(std::wstring_view name, int type) const;
    bool HasParameter(std::wstring_view name, int type) const { return FindParameter(name, type) != nullptr; }
    bool HasParameterA(const char* name, int type) const;
    // Removes and deletes the first match; true when one was removed.
    bool RemoveParameter(std::wstring_view name, int type);
    void RemoveAll() { m_items.clear(); }

    // Removes all, then appends clones of other's parameters in order (unset ones are skipped).
    void CopyFrom(const utParameterList* other);
    // Appends clones of other's parameters. Names beginning with "_" are skipped unless underscore
    // is set; a parameter that matches one of ours by name and type is skipped, or with replace set
    // takes the place of ours at the end of the list.
    void Merge(const utParameterList* other, bool replace, bool underscore);

    void SetDouble(std::wstring_view name, double value);
    void SetInt(std::wstring_view name, int32_t value);
    void SetBool(std::wstring_view name, bool value);
    void SetString(std::wstring_view name, std::wstring_view text);
    void SetString(std::wstring_view name, const wchar_t* text);  // null empties the text
    void SetGuid(std::wstring_view name, const UUID& value);
    // Narrow (Windows-1252) names and texts.
    void SetDoubleA(const char* name, double value);
    void SetIntA(const char* name, int32_t value);
    void SetStringA(const char* name, const char* text);

    // The stored value, or the default (first stored when add is set).
    double GetDouble(std::wstring_view name, double def, bool add = false);
    int32_t GetInt(std::wstring_view name, int32_t def, bool add = false);
    bool GetBool(std::wstring_view name, bool def, bool add = false);
    // Copies, so the answer never outlives what it refers to.
    std::wstring GetString(std::wstring_view name, std::wstring_view def, bool add = false);
    UUID GetGuid(std::wstring_view name, const UUID& def, bool add = false);
    // The stored text or the default as narrow text in the calling thread's shared narrow buffer
    // (valid until its next conversion); nothing is added.
    const char* GetStringA(const char* name, const char* def) const;

    // Takes ownership; appends at the end.
    void Append(utParameter* parameter);
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    utParameter* GetAt(size_t index) { return m_items[index].get(); }
    const utParameter* GetAt(size_t index) const { return m_items[index].get(); }

    // Writing version 1: the count, then each parameter as an archive object. Reading appends
    // (the list is not cleared first).
    void Serialize(CArchive& ar) override;

    // Tagged record: 16-bit version 1, 32-bit count, the parameters. Results as utParameter's, and
    // 2 when a parameter cannot be made. Writing stops at the first failed parameter (9); reading
    // appends each parameter and stops at the first that fails (10), keeping the ones before it.
    uint32_t GetTaggedSize() const;
    int WriteTagged(tfStreamIO* stream) const;
    int ReadTagged(tfStreamIO* stream);

    // Reads a machine directive file ("D|Name=5.0" lines, ";" comments) and appends what it
    // finds. False for a missing file (silently) and for a bad line, which is reported with its
    // line number; the parameters before it stay.
    bool ReadDirectiveFile(const std::wstring& path);

private:
    size_t IndexOf(std::wstring_view name, int type) const;

    std::vector<std::unique_ptr<utParameter>> m_items;
};

// Names compare as the platform's case-insensitive comparison does.
bool utParameterNamesEqual(std::wstring_view a, std::wstring_view b);
