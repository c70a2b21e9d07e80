// One named value of one of five types. Parameters live in a utParameterList, which owns them;
// they are stored in archives (class name "utParameter", schema 1) and as tagged records in
// component files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CObject.h"
#include "util/utUuid.h"

class tfStreamIO;

// Stored type codes; the numbers are part of the file formats.
enum utParameterType : int32_t {
    utParamUnset = -1,
    utParamDouble = 0,
    utParamInt = 1,
    utParamBool = 2,
    utParamString = 3,
    utParamGuid = 4,
};

class utParameter : public CObject {
    DECLARE_SERIAL(utParameter)
public:
    utParameter();
    utParameter(std::wstring_view name, double value);
    utParameter(std::wstring_view name, int32_t value);
    utParameter(std::wstring_view name, bool value);
    utParameter(std::wstring_view name, std::wstring_view text);
    utParameter(std::wstring_view name, const wchar_t* text);  // null gives an empty text
    utParameter(std::wstring_view name, const UUID& value);

    // A new parameter with the same name, type and value; null for one whose type is none of the
    // five (an unset one).
    utParameter* Clone() const;

    const std::wstring& GetName() const { return m_name; }
    int32_t GetType() const { return m_type; }
    bool HasKnownType() const { return m_type >= utParamDouble && m_type <= utParamGuid; }

    // The value; meaningful for the parameter's own type only.
    double GetDouble() const { return m_double; }
    int32_t GetInt() const { return m_int; }
    bool GetBool() const { return m_bool; }
    const std::wstring& GetString() const { return m_text; }
    const UUID& GetGuid() const { return m_guid; }
    // Replace the value, keeping name and type (the list's setters use these on a match).
    void SetDouble(double value) { m_double = value; }
    void SetInt(int32_t value) { m_int = value; }
    void SetBool(bool value) { m_bool = value; }
    void SetString(std::wstring_view text) { m_text.assign(text); }
    void SetGuid(const UUID& value) { m_guid = value; }

    void Serialize(CArchive& ar) override;

    // Tagged record: 16-bit version 1, name, type (sized 32-bit), value. Results: 0 success,
    // 3 no stream, 9 write failed or a type none of the five, 10 read failed or a stored type none
    // of the five, 4 a newer version. Never throw; a failed read leaves the parameter unchanged.
    uint32_t GetTaggedSize() const;
    int WriteTagged(tfStreamIO* stream) const;
    int ReadTagged(tfStreamIO* stream);

private:
    std::wstring m_name;
    int32_t m_type = utParamUnset;
    double m_double = 0.0;
    int32_t m_int = 0;
    bool m_bool = false;
    UUID m_guid{};
    std::wstring m_text;  // the value of a string parameter; empty for the other types
};
