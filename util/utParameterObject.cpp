/*
 * Forwards copying, merging and archiving to the owned parameter list, and puts a version number
 * of its own ahead of the list's archive form.
 */
#include "util/utParameterObject.h"

#include "platform/CArchive.h"

namespace {
constexpr int32_t kVersion = 1;
}

void utParameterObject::CopyParameters(const utParameterObject* other)
{
    // A null source goes on as a null list, leaving the outcome to CopyFrom; MergeParameters
    // instead returns with nothing changed.
    m_parameters.CopyFrom(other ? &other->m_parameters : nullptr);
}

void utParameterObject::MergeParameters(const utParameterObject* other, bool replace, bool underscore)
{
    if (other)
        m_parameters.Merge(&other->m_parameters, replace, underscore);
}

void utParameterObject::MergeParameterList(const utParameterList* list, bool replace, bool underscore)
{
    m_parameters.Merge(list, replace, underscore);
}

void utParameterObject::ParametersSerialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        m_parameters.Serialize(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Checked before the list is read, so a newer version leaves the parameters as they were.
    if (version > kVersion)
        throw PersistError(L"utParameterObject::ParametersSerialize - wrong version");
    m_parameters.Serialize(ar);
}
