/*
 * Both lookups scan the short kind table in order and return a pointer into it.
 */
#include "toolpath/mcOperationKinds.h"

const mcOperationKindEntry* mcFindOperationKind(const std::wstring& formName)
{
    for (const mcOperationKindEntry& entry : mcOperationKinds)
        if (formName == entry.formName)
            return &entry;
    return nullptr;
}

const mcOperationKindEntry* mcFindOperationKindBySection(std::string_view section)
{
    // Skips null sections, which cannot be compared as text.
    for (const mcOperationKindEntry& entry : mcOperationKinds)
        if (entry.section && section == entry.section)
            return &entry;
    return nullptr;
}
