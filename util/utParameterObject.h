// Mix-in base that gives an object (the document, a toolpath, tool and machine data...) an open
// set of named parameters. The owner's own Serialize calls ParametersSerialize where its format
// keeps them.
#pragma once
#include "util/utParameterList.h"

class CArchive;

class utParameterObject {
public:
    virtual ~utParameterObject() = default;

    // Replaces our parameters by copies of other's.
    virtual void CopyParameters(const utParameterObject* other);
    void MergeParameters(const utParameterObject* other, bool replace, bool underscore);
    void MergeParameterList(const utParameterList* list, bool replace, bool underscore);

    void SetDouble(std::wstring_view name, double value) { m_parameters.SetDouble(name, value); }
    void SetInt(std::wstring_view name, int32_t value) { m_parameters.SetInt(name, value); }
    void SetBool(std::wstring_view name, bool value) { m_parameters.SetBool(name, value); }
    void SetString(std::wstring_view name, std::wstring_view text) { m_parameters.SetString(name, text); }
    void SetString(std::wstring_view name, const wchar_t* text) { m_parameters.SetString(name, text); }
    void SetGuid(std::wstring_view name, const UUID& value) { m_parameters.SetGuid(name, value); }
    bool HasParameter(std::wstring_view name, int type) const { return m_parameters.HasParameter(name, type); }
    double GetDouble(std::wstring_view name, double def, bool add = false) { return m_parameters.GetDouble(name, def, add); }
    int32_t GetInt(std::wstring_view name, int32_t def, bool add = false) { return m_parameters.GetInt(name, def, add); }
    bool GetBool(std::wstring_view name, bool def, bool add = false) { return m_parameters.GetBool(name, def, add); }
    std::wstring GetString(std::wstring_view name, std::wstring_view def, bool add = false)
    {
        return m_parameters.GetString(name, def, add);
    }
    UUID GetGuid(std::wstring_view name, const UUID& def, bool add = false) { return m_parameters.GetGuid(name, def, add); }

    utParameterList& GetParameterList() { return m_parameters; }
    const utParameterList& GetParameterList() const { return m_parameters; }

    // Writing version 1, then the list. Reading appends to the list.
    void ParametersSerialize(CArchive& ar);

protected:
    utParameterObject() = default;
    utParameterObject(const utParameterObject&) = default;
    utParameterObject& operator=(const utParameterObject&) = default;

    utParameterList m_parameters;
};
