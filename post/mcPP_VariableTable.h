// The named variables of one post-processor, for its "VAR" statements (by name) and its templates
// (by key). Each post-processor owns its own table, so the scanner thread's post-processors and the
// one writing output never share one. The table does not own the variables.
#pragma once
#include <string_view>
#include <vector>

class mcPP_MasterVariable;

class mcPP_VariableTable {
public:
    // Adds the variable unless one of the same name is already in the table.
    void Register(mcPP_MasterVariable* variable);
    // The first variable whose name (or key) matches without regard to case; null for none.
    mcPP_MasterVariable* FindByName(std::string_view name) const;
    mcPP_MasterVariable* FindByKey(std::string_view key) const;
    void Clear() { m_variables.clear(); }
    size_t GetCount() const { return m_variables.size(); }

private:
    std::vector<mcPP_MasterVariable*> m_variables;
};

// ASCII comparison without regard to case; bytes above 127 compare as they are.
bool mcPP_EqualNoCase(std::string_view a, std::string_view b);
// A plain decimal conversion: optional sign and digits; text without digits reads 0.
int mcPP_PlainInt(std::string_view text);
