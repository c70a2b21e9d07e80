// The vertices of an imported triangle model, as the sibling products store them: x, y and z as
// floats, twelve bytes each.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/CObject.h"

class triVertexArray : public CObject {
    DECLARE_SERIAL(triVertexArray)
public:
    struct Vertex {
        float x = 0, y = 0, z = 0;
    };

    triVertexArray() = default;
    explicit triVertexArray(std::vector<Vertex> vertices) : m_vertices(std::move(vertices)) {}
    ~triVertexArray() override = default;
    triVertexArray(const triVertexArray&) = delete;
    triVertexArray& operator=(const triVertexArray&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(m_vertices.size()); }
    const std::vector<Vertex>& GetVertices() const { return m_vertices; }
    void SetVertices(std::vector<Vertex> vertices) { m_vertices = std::move(vertices); }

    // Version 1 only. A count that the rest of the stream cannot hold is refused before anything
    // is allocated.
    void Serialize(CArchive& ar) override;

private:
    std::vector<Vertex> m_vertices;
};
