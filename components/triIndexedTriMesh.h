// One mesh of an imported triangle model: a name, the triangles as three vertex indices and a
// normal each, and the vertex array they index.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/triVertexArray.h"
#include "geometry/geBox3.h"
#include "platform/CObject.h"

class triIndexedTriMesh : public CObject {
    DECLARE_SERIAL(triIndexedTriMesh)
public:
    // 24 bytes as stored.
    struct Triangle {
        int32_t v[3] = {0, 0, 0};
        float normal[3] = {0, 0, 0};
    };

    triIndexedTriMesh() = default;
    ~triIndexedTriMesh() override = default;
    triIndexedTriMesh(const triIndexedTriMesh&) = delete;
    triIndexedTriMesh& operator=(const triIndexedTriMesh&) = delete;

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    int32_t GetTriangleCount() const { return static_cast<int32_t>(m_triangles.size()); }
    const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
    // The vertex array (none until set or read).
    const triVertexArray* GetVertexArray() const { return m_vertices.get(); }
    // Takes both; the cached box is emptied.
    void SetGeometry(std::unique_ptr<triVertexArray> vertices, std::vector<Triangle> triangles);

    // The cached box; when it is empty and the mesh has triangles, every vertex of the array is
    // added first.
    const geBox3& GetBoundingBox();

    // Version 1 only.
    void Serialize(CArchive& ar) override;

private:
    std::wstring m_name;
    std::vector<Triangle> m_triangles;
    std::unique_ptr<triVertexArray> m_vertices;
    geBox3 m_box;
};
