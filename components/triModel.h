// An imported triangle model as the sibling products store it: a named, coloured, placed list of
// meshes, drawn in the 3D view filled and lit, or as the lines of its triangles in an outline
// colour, with optional X and Y arrows at its corner.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/triIndexedTriMesh.h"
#include "geometry/b3dDrawable.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint3.h"

class triModel : public b3dDrawable {
    DECLARE_SERIAL(triModel)
public:
    // Colours are 0x00BBGGRR (red in the low byte).
    static constexpr uint32_t DefaultColour = 0xC8A93C;  // red 60, green 169, blue 200
    static constexpr uint32_t AxisXColour = 0x0000C8;    // red 200
    static constexpr uint32_t AxisYColour = 0x009600;    // green 150
    static constexpr int32_t ArchiveVersion = 2;

    triModel();
    ~triModel() override = default;

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    const geMatrix4& GetTransform() const { return m_transform; }
    void SetTransform(const geMatrix4& transform) { m_transform = transform; }
    bool GetShowAxes() const { return m_showAxes; }
    void SetShowAxes(bool show) { m_showAxes = show; }
    bool GetOutlineMode() const { return m_outlineMode; }
    void SetOutlineMode(bool outline) { m_outlineMode = outline; }
    uint32_t GetOutlineColour() const { return m_outlineColour; }
    void SetOutlineColour(uint32_t colour) { m_outlineColour = colour; }

    // Appends a mesh that has triangles and empties the bounding box; a mesh without triangles
    // (or none) is dropped. True when the mesh was added.
    bool AddMesh(std::unique_ptr<triIndexedTriMesh> mesh);
    size_t GetMeshCount() const { return m_meshes.size(); }
    triIndexedTriMesh& GetMesh(size_t index) { return *m_meshes[index]; }

    // Drawable operations. Draw always answers true.
    bool Draw(b3dGraphicsView* view) override;
    // The union of the meshes' boxes, in model coordinates: the transform is not applied.
    void ComputeBoundingBox() override;

    // Writes version 2; reads versions 1 (no outline colour and mode) and 2.
    void Serialize(CArchive& ar) override;

private:
    void BuildBatch();

    std::wstring m_name;
    std::vector<std::unique_ptr<triIndexedTriMesh>> m_meshes;
    uint32_t m_colour = DefaultColour;
    geMatrix4 m_transform;
    bool m_showAxes = false;
    bool m_outlineMode = false;
    uint32_t m_outlineColour = 0;

    // The triangles of every mesh as one batch for the view, made on the first draw after a change.
    // A triangle whose indices fall outside its mesh's vertices is left out.
    bool m_batchValid = false;
    std::vector<gePoint3> m_batchVertices;
    std::vector<int> m_batchIndices;
    std::vector<gePoint3> m_batchNormals;
};
