/*
 * Template-line uses of a variable hand their questions on to the master variable they refer to,
 * and give fixed answers when there is none.
 */
#include "post/mcPP_Variable.h"

#include "post/mcPP_MasterVariable.h"

mcPP_InstanceVariable::mcPP_InstanceVariable(mcPP_MasterVariable* master) : m_master(master)
{
    m_error = master == nullptr;
}

std::string_view mcPP_InstanceVariable::GetText(bool& changed, int line)
{
    if (!m_master) {
        changed = false;
        return {};
    }
    return m_master->GetText(changed, line);
}

bool mcPP_InstanceVariable::IsFreeText() const
{
    // A null master gives false too, since dynamic_cast of a null pointer yields null.
    return dynamic_cast<const mcPP_MasterStringVariable*>(m_master) != nullptr;
}

bool mcPP_InstanceVariable::IsAlwaysOutput() const
{
    return m_master && m_master->IsAlwaysOutput();
}

int mcPP_InstanceVariable::GetLineCount() const
{
    return m_master ? m_master->GetLineCount() : 1;
}

bool mcPP_InstanceVariable::IsMultiLine() const
{
    return m_master && m_master->IsMultiLine();
}
