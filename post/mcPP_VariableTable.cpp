/*
 * Holds the variables in registration order and searches them from the front, so the earliest
 * match wins; the comparison and number conversion beside it look at plain ASCII and ignore the
 * locale.
 */
#include "post/mcPP_VariableTable.h"

#include "post/mcPP_MasterVariable.h"

bool mcPP_EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

int mcPP_PlainInt(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        // Capping after each digit keeps value from overflowing however long the text is:
        // "99999999999" gives 2147483647, and with a minus sign -2147483647.
        if (value > 2147483647LL) value = 2147483647LL;
    }
    return static_cast<int>(negative ? -value : value);
}

void mcPP_VariableTable::Register(mcPP_MasterVariable* variable)
{
    // With "Feed" registered, a later "FEED" is dropped. Keys are not compared, so FindByKey can
    // meet two equal ones and returns the earlier.
    if (!variable || FindByName(variable->GetName())) return;
    m_variables.push_back(variable);
}

mcPP_MasterVariable* mcPP_VariableTable::FindByName(std::string_view name) const
{
    for (mcPP_MasterVariable* v : m_variables)
        if (mcPP_EqualNoCase(v->GetName(), name)) return v;
    return nullptr;
}

mcPP_MasterVariable* mcPP_VariableTable::FindByKey(std::string_view key) const
{
    for (mcPP_MasterVariable* v : m_variables)
        if (mcPP_EqualNoCase(v->GetKey(), key)) return v;
    return nullptr;
}
