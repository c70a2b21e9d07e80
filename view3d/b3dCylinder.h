// A cylinder between two end points, drawn as a given list of facets: a wire frame of lines
// without lighting, or lit translucent triangles. Stored in archives (the facets are not: the
// owner builds them again).
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/b3dDrawable.h"

class b3dCylinder : public b3dDrawable {
    DECLARE_SERIAL(b3dCylinder)
public:
    b3dCylinder() = default;
    // Hollow when the second (inner) radius is above 0.
    b3dCylinder(int axisMode, const gePoint3& start, const gePoint3& end, double radius, double secondRadius);

    void Serialize(CArchive& ar) override;
    bool Draw(b3dGraphicsView* view) override;
    // Both end points moved by plus and minus the radius across the axis mode's direction.
    void ComputeBoundingBox() override;

    // The facets: index triples into the vertices, one normal per triple.
    void SetTriangles(std::vector<gePoint3> vertices, std::vector<int> indices, std::vector<gePoint3> normals);
    // Facets from the end points and radii, count segments round the axis (3 to 1000): the outer
    // wall with end caps, or for a hollow cylinder both walls with rings at the ends.
    void BuildTriangles();
    int GetTriangleCount() const { return static_cast<int>(m_indices.size() / 3); }
    const std::vector<gePoint3>& GetVertices() const { return m_vertices; }
    const std::vector<int>& GetIndices() const { return m_indices; }
    const std::vector<gePoint3>& GetNormals() const { return m_normals; }

    // The end points from the axis direction: start at the start offset along it, end the length
    // further on.
    void PlaceOnAxis(const gePoint3& axis, double startOffset, double length);

    int GetAxisMode() const { return m_axisMode; }
    const gePoint3& GetAxis() const { return m_axis; }
    const gePoint3& GetStart() const { return m_start; }
    const gePoint3& GetEnd() const { return m_end; }
    double GetRadius() const { return m_radius; }
    double GetSecondRadius() const { return m_secondRadius; }
    double GetStartOffset() const { return m_startOffset; }
    double GetLength() const { return m_length; }
    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    bool IsHollow() const { return m_hollow; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour & 0xFFFFFFu; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    bool IsWireFrame() const { return m_wireFrame; }
    void SetWireFrame(bool on) { m_wireFrame = on; }

private:
    int32_t m_axisMode = 0;
    gePoint3 m_axis{1, 0, 0};
    uint32_t m_colour = 0xC8C8C8;
    float m_opacity = 0.2f;
    bool m_wireFrame = true;
    gePoint3 m_start{0, 0, 0};
    gePoint3 m_end{100, 0, 0};
    double m_radius = 50.0;
    double m_secondRadius = 0.0;
    double m_startOffset = 0.0;
    double m_length = 100.0;
    int32_t m_count = 100;
    bool m_hollow = false;

    std::vector<gePoint3> m_vertices;
    std::vector<int> m_indices;
    std::vector<gePoint3> m_normals;
};
