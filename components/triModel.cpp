/*
 * Holds a model's meshes, draws them as one merged triangle batch and archives them. Adding a mesh
 * or loading marks both the bounding box and the batch stale; the next Draw with a view rebuilds
 * the batch, and ComputeBoundingBox refills the box. Loading passes its meshes through AddMesh, so
 * the rule that a held mesh has triangles covers files too.
 */
#include "components/triModel.h"

#include <algorithm>

#include "components/triStoredArray.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_SERIAL(triModel, b3dDrawable, 1)

triModel::triModel() : m_transform(geMatrix4::Identity()) {}

bool triModel::AddMesh(std::unique_ptr<triIndexedTriMesh> mesh)
{
    if (!mesh || mesh->GetTriangleCount() == 0)
        return false;
    m_meshes.push_back(std::move(mesh));
    InvalidateBoundingBox();
    // The batch still lacks the new mesh; clearing the flag makes the next Draw merge all meshes
    // again.
    m_batchValid = false;
    return true;
}

void triModel::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    for (const auto& mesh : m_meshes)
        m_boundingBox.AddBox(mesh->GetBoundingBox());
}

void triModel::BuildBatch()
{
    m_batchVertices.clear();
    m_batchIndices.clear();
    m_batchNormals.clear();
    for (const auto& mesh : m_meshes) {
        const triVertexArray* array = mesh->GetVertexArray();
        if (!array)
            continue;
        const auto& vertices = array->GetVertices();
        // Each mesh numbers its vertices from 0, so its indices move up by the vertices already
        // merged: after a first mesh of 4 vertices, triangle 0, 1, 2 of the second becomes 4, 5,
        // 6.
        const size_t base = m_batchVertices.size();
        for (const triVertexArray::Vertex& v : vertices)
            m_batchVertices.emplace_back(v.x, v.y, v.z);
        for (const triIndexedTriMesh::Triangle& t : mesh->GetTriangles()) {
            // All three indices are tested before one is stored, so a rejected triangle leaves no
            // partial entry and the batch keeps three indices to one normal.
            bool inside = true;
            for (int32_t i : t.v)
                inside = inside && i >= 0 && static_cast<size_t>(i) < vertices.size();
            if (!inside)
                continue;
            for (int32_t i : t.v)
                m_batchIndices.push_back(static_cast<int>(base + static_cast<size_t>(i)));
            m_batchNormals.emplace_back(t.normal[0], t.normal[1], t.normal[2]);
        }
    }
    // The batch holds no colour or transform. Draw hands those to the view each time, so their
    // setters need not clear this flag.
    m_batchValid = true;
}

bool triModel::Draw(b3dGraphicsView* view)
{
    // Without a view nothing is drawn, yet the answer is true: a false passed up by triModelTab
    // would end triModelTabList's loop.
    if (!view)
        return true;
    view->PushMatrix(m_transform);
    if (m_outlineMode) {
        view->SetDepthTest(false);
        view->SetPolygonMode(b3dGraphicsView::PolygonLines);
        view->SetColourMaterial(true);
        view->SetColour(m_outlineColour, 255);
    } else {
        view->SetLighting(true);
        view->SetDepthTest(true);
        view->SetPolygonMode(b3dGraphicsView::PolygonFill);
        view->SetTwoSidedLighting(true);
        view->SetColourMaterial(true);
        view->SetColour(m_colour, 255);
    }
    if (!m_batchValid)
        BuildBatch();
    view->DrawTriangles(m_batchVertices, m_batchIndices, m_batchNormals);
    view->PopMatrix();
    // Back to filled polygons as well, so that outline mode does not reach what is drawn next
    // (the arrows below are filled).
    view->ResetPrimitiveState();

    const geBox3& box = GetBoundingBox();
    if (m_showAxes && !box.IsEmpty()) {
        // Arrow length is half the shorter side of the box. A box 100 wide and 60 high gives
        // arrows 30 long, the X arrow starting 9 below the corner and the Y arrow 9 to its left.
        const double L = 0.5 * std::min(box.GetWidth(), box.GetHeight());
        b3dGraphicsView::ArrowShape shape;
        shape.length = L;
        shape.shaftWidth = 0.1;
        shape.headWidth = 0.2;
        shape.headLength = 0.1;
        shape.labelGap = shape.labelWidth = shape.labelHeight = 0.1;
        shape.labelStroke = 0.1;
        view->DrawArrowX(gePoint3(box.minX, box.minY - 0.3 * L, box.minZ), shape, AxisXColour, true);
        view->DrawArrowY(gePoint3(box.minX - 0.3 * L, box.minY, box.minZ), shape, AxisYColour, true);
    }
    return true;
}

void triModel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_meshes.size() > INT32_MAX)
            throw PersistError(L"triModel::Serialize - too many meshes");
        ar << ArchiveVersion << m_name << m_colour;
        m_transform.Serialize(ar);
        ar << m_showAxes << static_cast<int32_t>(m_meshes.size());
        for (const auto& mesh : m_meshes)
            ar << mesh.get();
        ar << m_outlineColour << m_outlineMode;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 1 || version > ArchiveVersion)
        throw PersistError(L"triModel::Serialize - wrong version");
    // Everything is read into locals first, so an exception part way through leaves the model as
    // it was.
    std::wstring name;
    uint32_t colour = 0;
    ar >> name >> colour;
    geMatrix4 transform;
    transform.Serialize(ar);
    bool showAxes = false;
    ar >> showAxes;
    const int32_t count = triReadObjectCount(ar);
    std::vector<std::unique_ptr<triIndexedTriMesh>> meshes;
    for (int32_t i = 0; i < count; ++i)
        meshes.emplace_back(triReadOwnedObject<triIndexedTriMesh>(ar, RUNTIME_CLASS(triIndexedTriMesh)));
    uint32_t outlineColour = 0;
    bool outlineMode = false;
    if (version >= 2)
        ar >> outlineColour >> outlineMode;

    m_name = std::move(name);
    m_colour = colour;
    m_transform = transform;
    m_showAxes = showAxes;
    m_outlineColour = outlineColour;
    m_outlineMode = outlineMode;
    m_meshes.clear();
    for (auto& mesh : meshes)
        AddMesh(std::move(mesh));
    // AddMesh does both for each mesh it keeps, but when the file has no usable mesh nothing else
    // would drop the old box and batch.
    InvalidateBoundingBox();
    m_batchValid = false;
}
