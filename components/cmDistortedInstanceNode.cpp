/*
 * Bends a master's height field into an envelope and answers height queries from the result.
 * Master points pass through m_envelopeMatrix and then through the distorter; RebuildMesh lays an
 * empty grid over the envelope's extents, and RasteriseMaster draws the mapped triangles into it.
 * That mesh depends on the envelope, the cell size and the master, so a changed envelope needs a
 * rebuild before heights are asked for. A node without a distorter is invalid, and one without a
 * mesh passes incoming heights through.
 */
#include "components/cmDistortedInstanceNode.h"

#include <cmath>

#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(cmDistortedInstanceNode, cmInstanceNode, 1)

namespace {

constexpr int kEnvelopeResolution = 100;

bool IsUsable(const vdEnvelopeDistorter* d) { return d && d->GetEnvelope() && d->HasSides(); }

double TriangleArea(const gePoint3& a, const gePoint3& b, const gePoint3& c)
{
    // Area in plan only: z is left out, and the absolute value makes the winding irrelevant.
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

}  // namespace

cmDistortedInstanceNode::cmDistortedInstanceNode() = default;

cmDistortedInstanceNode::cmDistortedInstanceNode(const cmInstanceNode* source, double cellSize)
    : cmInstanceNode(source ? source->GetMasterId() : GUID{}, source ? source->GetMaster() : nullptr,
                     source ? source->GetTree() : nullptr)
{
    if (!source)
        return;
    if (cellSize > 0.0 && source->GetTree()) {
        // Copying all properties brings the source's GUID along, so this node's own is put back
        // afterwards.
        const GUID own = m_guid;
        cmObjectNodeProperties::CopyFrom(source, cmCopyAll);
        m_guid = own;
    }
    m_cellSize = cellSize;
    geBox2 box;
    const_cast<cmInstanceNode*>(source)->ComputeBounds(box);
    if (box.IsEmpty() || cellSize <= 0.0) {
        SetParent(nullptr);
        return;
    }
    // The size becomes a whole number of cells with a margin of about two on each side. With cells
    // of 0.1 and a box 1.0 wide, this gives 0.1 * (4 + 10) = 1.4, starting 0.2 left of the box.
    const double width = cellSize * (4 + std::lround(box.GetWidth() / cellSize));
    const double height = cellSize * (4 + std::lround(box.GetHeight() / cellSize));
    const gePoint2 minimum(box.minX - 2 * cellSize, box.minY - 2 * cellSize);
    const geBox2 snapped(minimum, minimum + gePoint2(width, height));
    auto distorter = std::make_unique<vdEnvelopeDistorter>(snapped, kEnvelopeResolution);
    if (IsUsable(distorter.get())) {
        m_distorter = std::move(distorter);
        // Read from right to left: the placement takes a master point into parent coordinates, the
        // translation moves the envelope's minimum corner to the origin, and the scaling brings
        // the rectangle to the unit square.
        m_envelopeMatrix = geMatrix3::Scaling({width > 0 ? 1.0 / width : 1.0, height > 0 ? 1.0 / height : 1.0}) *
                           geMatrix3::Translation(-minimum) * m_transform;
        RebuildMesh();
    }
    SetParent(nullptr);
}

cmDistortedInstanceNode::~cmDistortedInstanceNode() = default;

bool cmDistortedInstanceNode::InitFromRecord(const cmObjectNodeProperties& properties, const GUID& master,
                                             vdEnvelopeDistorter* distorter, double cellSize,
                                             const geMatrix3& envelopeMatrix)
{
    // Nothing is taken over on failure, so the distorter stays with the caller. A node that
    // already has one refuses another.
    if (!distorter || cellSize <= 0.0 || m_distorter)
        return false;
    m_masterGuid = master;
    m_cellSize = cellSize;
    m_distorter.reset(distorter);
    m_envelopeMatrix = envelopeMatrix;
    // No mesh is built here; RebuildMesh has to run once the master can be reached.
    cmObjectNodeProperties::CopyFrom(&properties, cmCopyAll);
    return true;
}

bool cmDistortedInstanceNode::SetEnvelope(const vdEnvelopeDistorter* distorter)
{
    if (!distorter || IsInvalid())
        return false;
    // An equal envelope counts as success and saves the rebuild.
    if (!m_distorter->HasChanged(distorter))
        return true;
    if (!m_distorter->CopyFrom(*distorter))
        return false;
    RebuildMesh();
    UpdateBounds();
    RefreshTreeBounds();
    return true;
}

bool cmDistortedInstanceNode::RebuildMesh()
{
    if (!IsUsable(m_distorter.get()))
        return false;
    const geBox2 box = m_distorter->GetEnvelopeExtents();
    if (box.IsEmpty())
        return false;
    return CreateMesh(box) && RasteriseMaster(*m_mesh);
}

bool cmDistortedInstanceNode::CreateMesh(const geBox2& box)
{
    // The old mesh goes first, so a failure below leaves the node without one rather than with
    // heights of an earlier envelope.
    m_mesh.reset();
    if (m_cellSize <= 0.0)
        return false;
    const long columns = std::lround(box.GetWidth() / m_cellSize), rows = std::lround(box.GetHeight() / m_cellSize);
    if (columns <= 0 || rows <= 0 || columns * rows > cmMeshModel::kMaxCells)
        return false;
    auto mesh = std::make_unique<cmMeshModel>(static_cast<int>(columns), static_cast<int>(rows),
                                              static_cast<float>(m_cellSize * columns),
                                              static_cast<float>(m_cellSize * rows));
    if (!mesh->HasGrid())
        return false;
    mesh->SetOrigin(static_cast<float>(box.minX), static_cast<float>(box.minY), 0.0f);
    // Cells that no triangle reaches keep this value and so count as having no height.
    mesh->Fill(cmNoHeight);
    m_mesh = std::move(mesh);
    return true;
}

bool cmDistortedInstanceNode::RasteriseMaster(cmMeshModel& mesh)
{
    auto* master = dynamic_cast<cmModelNode*>(GetMaster());
    const cmMeshModel* source = master ? master->GetMesh() : nullptr;
    if (!source || !source->HasGrid() || !m_distorter)
        return false;
    double sourceArea = 0.0, mappedArea = 0.0;
    auto corner = [&](int j, int i, gePoint3& plain, gePoint3& mapped) {
        const float z = source->Height(j, i);
        // A corner without a height has no surface to map, and both triangles using it are left
        // out below.
        if (z == cmNoHeight)
            return false;
        plain = gePoint3(source->m_originX + j * static_cast<double>(source->m_cellWidth),
                         source->m_originY + i * static_cast<double>(source->m_cellHeight), z);
        const gePoint2 uv = m_envelopeMatrix.TransformXY(plain.XY());
        mapped = m_distorter->MapPoint(gePoint3(uv.x, uv.y, z));
        // The distorter decides only x and y; the master's height is put back and scaled for the
        // whole mesh at the end.
        mapped.z = z;
        return true;
    };
    for (int i = 0; i + 1 < source->m_rows; ++i)
        for (int j = 0; j + 1 < source->m_columns; ++j) {
            gePoint3 s[4], m[4];
            const bool has[4] = {corner(j, i, s[0], m[0]), corner(j + 1, i, s[1], m[1]),
                                 corner(j + 1, i + 1, s[2], m[2]), corner(j, i + 1, s[3], m[3])};
            // Both triangles share the diagonal from corner 0 to corner 2. If only corner 1 lacks
            // a height, the second is still drawn; if corner 0 or 2 does, neither is.
            const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : triangles) {
                if (!has[t[0]] || !has[t[1]] || !has[t[2]])
                    continue;
                mesh.RasteriseTriangle(m[t[0]], m[t[1]], m[t[2]], true);
                // Only triangles that are drawn add to the two sums, so both cover the same part
                // of the master.
                sourceArea += TriangleArea(s[t[0]], s[t[1]], s[t[2]]);
                mappedArea += TriangleArea(m[t[0]], m[t[1]], m[t[2]]);
            }
        }
    // Heights follow the envelope's linear stretch.
    if (sourceArea > 0.0 && mappedArea > 0.0)
        mesh.ScaleHeights(static_cast<float>(std::sqrt(mappedArea) / std::sqrt(sourceArea)));
    return true;
}

float cmDistortedInstanceNode::GetCombinedHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool,
                                                   bool workingRender, int, int)
{
    if (!m_visible)
        return incoming;
    // In a working render, a node that has a parent but no working mark adds nothing.
    if ((workingRender && !m_workingRenderMark && m_parent) || !m_mesh)
        return incoming;
    // The mesh lies in parent coordinates, so the point is looked up as it comes. Fade and tilt
    // work in the component's own coordinates and need the inverse placement.
    float h = m_mesh->GetHeightAt(point.x, point.y);
    float offset = m_xyScale * m_baseHeight;
    if (h != cmNoHeight && (m_tiltOn || m_fadeOn))
        ApplyFadeAndTilt(h, offset, m_inverse.TransformXY(point));
    uint32_t chosen = cmNoColour;
    if (m_colourMode == cmColourIncoming && colour)
        chosen = *colour;
    else if (m_colourMode == cmColourOwn)
        chosen = m_colour;
    return cmCombineHeights(incoming, h, m_combineMode, m_heightScale, offset, chosen, colour);
}

void cmDistortedInstanceNode::Transform(const geMatrix3& matrix, bool refreshTree)
{
    // The envelope moves first, so bounds computed from here on read its new extents.
    // m_envelopeMatrix stays as it is, because it leads from the master to the distorter's input,
    // which a move does not alter.
    if (m_distorter)
        m_distorter->TransformEnvelope(matrix);
    cmObjectNode::Transform(matrix, refreshTree);
    RebuildMesh();
}

cmObjectNode* cmDistortedInstanceNode::Clone() const
{
    if (IsInvalid())
        return nullptr;
    auto copy = std::make_unique<cmDistortedInstanceNode>();
    copy->m_distorter.reset(m_distorter->Clone());
    // True when the distorter could not be cloned; checked before the tree counts another use of
    // the master.
    if (copy->IsInvalid())
        return nullptr;
    copy->m_masterGuid = m_masterGuid;
    if (cmModelTree* tree = GetTree()) {
        tree->AddMasterUse(m_masterGuid);
        copy->CopyFrom(GetMaster());
    }
    copy->m_cellSize = m_cellSize;
    copy->m_envelopeMatrix = m_envelopeMatrix;
    // The finished heights are copied, which spares mapping the master again.
    if (m_mesh)
        copy->m_mesh = m_mesh->Clone(true);
    return copy.release();
}

void cmDistortedInstanceNode::ComputeBounds(geBox2& box)
{
    box.Reset();
    if (m_distorter)
        box = m_distorter->GetEnvelopeExtents();
    // Both boxes are the same, since the envelope already lies in parent coordinates.
    m_bounds = box;
    m_localExtents = box;
}

bool cmDistortedInstanceNode::GetRealWorldBounds(geBox2& box, geMatrix3& matrix) const
{
    if (m_localExtents.IsEmpty() || m_bounds.IsEmpty() || !m_distorter)
        return false;
    box = m_distorter->GetEnvelopeExtents();
    // Identity, because the envelope's extents have the placement in them already.
    matrix = geMatrix3::Identity();
    return true;
}

void cmDistortedInstanceNode::Serialize(CArchive& ar)
{
    cmInstanceNode::Serialize(ar);
    if (ar.IsStoring()) {
        geMatrix3 matrix = m_envelopeMatrix;
        // Reading below must follow this order exactly: version, distorter, cell size, matrix,
        // mesh flag, then the grid if the flag is 1.
        ar << int32_t(1) << static_cast<const CObject*>(m_distorter.get()) << m_cellSize;
        matrix.Serialize(ar);
        ar << uint8_t(m_mesh ? 1 : 0);
        if (m_mesh)
            m_mesh->SerializeGrid(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"cmDistortedInstanceNode::Serialize - wrong version");
    bool created = false;
    auto* distorter = static_cast<vdEnvelopeDistorter*>(ar.ReadObject(RUNTIME_CLASS(vdEnvelopeDistorter), &created));
    // An object the archive has handed out before belongs to another holder; keeping it here too
    // would delete it twice. A null distorter is accepted and leaves the node invalid.
    if (distorter && !created)
        throw CArchiveException(CArchiveException::badIndex, "envelope already owned");
    m_distorter.reset(distorter);
    ar >> m_cellSize;
    m_envelopeMatrix.Serialize(ar);
    uint8_t hasMesh = 0;
    ar >> hasMesh;
    m_mesh.reset();
    if (hasMesh) {
        auto mesh = std::make_unique<cmMeshModel>();
        mesh->ReadFromArchive(ar);
        m_mesh = std::move(mesh);
    }
}
