#include "components/cmModelNode.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "components/cmMeshModel.h"
#include "platform/CArchive.h"
#include "geometry/b3dTextureImage.h"

IMPLEMENT_SERIAL(cmModelNode, cmObjectNode, 1)

namespace {

bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

}  // namespace

cmModelNode::cmModelNode() { m_placeholder = true; }

cmModelNode::cmModelNode(std::unique_ptr<cmMeshModel> mesh, int combineMode, const std::wstring& name)
    : cmObjectNode(combineMode, name), m_mesh(std::move(mesh))
{
    m_placeholder = !m_mesh;
}

cmModelNode::~cmModelNode() = default;

cmObjectNode* cmModelNode::Clone() const
{
    std::unique_ptr<cmMeshModel> mesh;
    if (m_mesh) {
        mesh = m_mesh->Clone(true);
        if (!mesh || !mesh->HasGrid())
            return nullptr;
    }
    return new cmModelNode(std::move(mesh), m_combineMode, m_name);
}

size_t cmModelNode::GetMemorySize() const
{
    size_t size = sizeof(*this);
    if (m_mesh)
        size += m_mesh->GetMemorySize();
    if (m_texture)
        size += 4 * static_cast<size_t>(m_texture->GetImageWidth()) * m_texture->GetImageHeight();
    return size;
}

bool cmModelNode::SetTexture(const std::wstring& path, const std::wstring& name)
{
    if (m_texture && SamePathIgnoringCase(m_texture->GetPath(), path))
        return true;
    ClearTexture();
    auto texture = std::make_unique<b3dTextureImage>(path, name);
    if (!texture->HasImage())
        return false;
    if (m_mesh)
        texture->SetTargetSize(m_mesh->m_columns, m_mesh->m_rows);
    m_texture = std::move(texture);
    m_textureOn = true;
    return true;
}

void cmModelNode::ClearTexture()
{
    m_texture.reset();
    if (m_colourMode == cmColourTexture)
        m_colourMode = cmColourIncoming;
}

void cmModelNode::GetTexturePath(std::wstring& path) const { path = m_texture ? m_texture->GetPath() : L""; }
void cmModelNode::GetTextureName(std::wstring& name) const { name = m_texture ? m_texture->GetName() : L""; }

void cmModelNode::ComputeBounds(geBox2& box)
{
    box.Reset();
    if (!m_mesh)
        return;
    m_mesh->GetBounds(m_localExtents);
    m_bounds = cmMapBox(m_transform, m_localExtents);
    box = m_bounds;
}

float cmModelNode::GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden, bool,
                               int, int)
{
    if (!m_visible && !includeHidden)
        return incoming;
    if (!m_localExtents.Contains(point, 0.0) || !m_mesh)
        return incoming;
    const float h = m_mesh->GetHeightAt(point.x, point.y);
    uint32_t own = m_colour;
    if (UsesTextureColour() && m_mesh->m_cellWidth > 0 && m_mesh->m_cellHeight > 0) {
        const double column = std::floor((point.x - m_mesh->m_originX) / m_mesh->m_cellWidth);
        const double row = std::floor((point.y - m_mesh->m_originY) / m_mesh->m_cellHeight);
        own = m_texture->GetColourAt(column, row);
    }
    return cmCombineHeights(incoming, h, m_combineMode, m_heightScale, m_baseHeight, own, colour);
}

void cmModelNode::Serialize(CArchive& ar)
{
    cmObjectNode::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << uint8_t(1) << int32_t(1);
        // A placeholder (its model not come yet) stores an empty height field and reads back as
        // a placeholder, so a job holding one still saves.
        if (m_mesh)
            m_mesh->SerializeGrid(ar);
        else
            cmMeshModel().SerializeGrid(ar);
        ar << static_cast<const CObject*>(m_texture.get()) << m_textureOn;
        return;
    }
    int32_t version = 0, type = 0;
    uint8_t flag = 0;
    ar >> version;
    if (version >= 3)
        throw PersistError(L"cmModelNode::Serialize - wrong version");
    ar >> flag >> type;
    if (type != 1)
        throw PersistError(L"cmModelNode::Serialize - wrong model type");
    auto mesh = std::make_unique<cmMeshModel>();
    mesh->ReadFromArchive(ar);
    if (mesh->HasGrid())
        m_mesh = std::move(mesh);
    else
        m_mesh.reset();
    m_placeholder = !m_mesh;
    if (version > 1) {
        bool created = false;
        auto* texture = static_cast<b3dTextureImage*>(ar.ReadObject(RUNTIME_CLASS(b3dTextureImage), &created));
        if (texture && !created)
            throw CArchiveException(CArchiveException::badIndex, "texture already owned");
        m_texture.reset(texture);
        ar >> m_textureOn;
    }
}
