/*
 * Archives the vertices as a version number and raw records, so the memory layout of Vertex is the
 * stored format.
 */
#include "components/triVertexArray.h"

#include "components/triStoredArray.h"

IMPLEMENT_SERIAL(triVertexArray, CObject, 1)

static_assert(sizeof(triVertexArray::Vertex) == 12);

void triVertexArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{1};
        triWriteRecords(ar, m_vertices, L"triVertexArray::Serialize");
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"triVertexArray::Serialize - unsupported version");
    // Replaces the vertices only after a complete read.
    triReadRecords(ar, m_vertices, L"triVertexArray::Serialize");
}
