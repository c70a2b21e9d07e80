/*
 * Keeps a list of text variables and stores it with a version and a count; the owning flag decides
 * whether the destructor deletes them.
 */
#include "text/txtVariableList.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtVariableList, CObject, 1)

txtVariableList::txtVariableList() = default;

txtVariableList::~txtVariableList()
{
    if (m_owning)
        for (txtVariable* v : m_variables)
            delete v;
}

void txtVariableList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << m_owning << static_cast<int32_t>(m_variables.size());
        for (const txtVariable* v : m_variables)
            ar.WriteObject(v);
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtVariableList::Serialize - wrong version");
    bool stored = false;
    ar >> stored;
    // What is read belongs to the list, whatever flag was stored; earlier variables are kept as
    // they were owned.
    if (!m_owning && !m_variables.empty())
        m_variables.clear();
    // Variables the list did not own were dropped just above, so the destructor cannot delete
    // them.
    m_owning = true;
    const int32_t count = txtReadCount(ar, 2);
    // Null references are skipped, so the list may gain fewer entries than the count.
    for (int32_t i = 0; i < count; ++i)
        if (txtVariable* v = txtReadOwned<txtVariable>(ar, RUNTIME_CLASS(txtVariable), "text variable"))
            m_variables.push_back(v);
}
