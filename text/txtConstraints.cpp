/*
 * Turns a margin type into four equal margins and archives them with the layout constraints. A
 * read takes the margins from the stream and does not derive them again from the margin type.
 */
#include "text/txtConstraints.h"

#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(txtConstraints, CObject, 1)

txtConstraints::txtConstraints() = default;

txtConstraints::txtConstraints(int32_t marginType, int32_t vertical, int32_t horizontal, int32_t justification)
    : m_vertical(vertical), m_horizontal(horizontal), m_justification(justification), m_marginType(marginType)
{
    txtConstraintValue margin(0.0, true);
    // Type 2 gives a relative 0.2, so an extent of 50 gets a margin of 10.
    if (marginType >= 0 && marginType <= 2)
        margin = txtConstraintValue(0.1 * marginType, false);
    m_left = m_right = m_top = m_bottom = margin;
}

void txtConstraints::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << m_vertical << m_horizontal << m_justification << m_marginType;
    } else {
        uint32_t version = 0;
        ar >> version;
        if (version != 1)
            throw PersistError(L"txtConstraints::Serialize - wrong version");
        ar >> m_vertical >> m_horizontal >> m_justification >> m_marginType;
    }
    // Each margin tests the archive's direction itself, so one loop serves both reading and
    // writing. Changing the order here would make existing archives unreadable.
    for (txtConstraintValue* v : {&m_left, &m_right, &m_top, &m_bottom})
        v->Serialize(ar);
}
