/*
 * Stores an indexed mesh with its vertex array in an archive and works out the bounding box on
 * demand. Serialize reads and writes in one order: version, name, vertices, triangles. A loaded
 * mesh goes through SetGeometry, which empties the box so that it is computed from the new
 * vertices.
 */
#include "components/triIndexedTriMesh.h"

#include "components/triStoredArray.h"

IMPLEMENT_SERIAL(triIndexedTriMesh, CObject, 1)

static_assert(sizeof(triIndexedTriMesh::Triangle) == 24);

void triIndexedTriMesh::SetGeometry(std::unique_ptr<triVertexArray> vertices, std::vector<Triangle> triangles)
{
    m_vertices = std::move(vertices);
    m_triangles = std::move(triangles);
    m_box.Reset();
}

const geBox3& triIndexedTriMesh::GetBoundingBox()
{
    // The box covers the whole array, including vertices no triangle uses.
    if (m_box.IsEmpty() && !m_triangles.empty() && m_vertices)
        for (const triVertexArray::Vertex& v : m_vertices->GetVertices())
            m_box.AddXYZ(v.x, v.y, v.z);
    return m_box;
}

void triIndexedTriMesh::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{1} << m_name;
        ar << m_vertices.get();
        triWriteRecords(ar, m_triangles, L"triIndexedTriMesh::Serialize");
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"triIndexedTriMesh::Serialize - unsupported version");
    std::wstring name;
    ar >> name;
    std::unique_ptr<triVertexArray> vertices(triReadOwnedObject<triVertexArray>(ar, RUNTIME_CLASS(triVertexArray)));
    std::vector<Triangle> triangles;
    triReadRecords(ar, triangles, L"triIndexedTriMesh::Serialize");
    // When loading, the members change only from here on, after all reads, so an exception on the
    // way leaves the mesh as it was.
    m_name = std::move(name);
    SetGeometry(std::move(vertices), std::move(triangles));
}
