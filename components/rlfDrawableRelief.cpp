// The drawable relief as a height field: construction, the material box, textures, the archive.
#include "components/rlfDrawableRelief.h"

#include <algorithm>
#include <utility>

#include "geometry/b3dTextureImage.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

// The 1 is the schema number of the class record; the layout of the data is versioned separately
// by the number Serialize writes first.
IMPLEMENT_SERIAL(rlfDrawableRelief, b3dDrawable, 1)

rlfDrawableRelief::rlfDrawableRelief(int columns, int rows, float width, float height)
{
    Initialise(columns, rows, width, height);
}

rlfDrawableRelief::~rlfDrawableRelief()
{
    DropTexture();
}

// Calls Initialise itself instead of using the sizing constructor, because its result tells
// whether the grid could be set up. Only the material box is carried over here, not the colour or
// texture.
std::unique_ptr<cmMeshModel> rlfDrawableRelief::CreateNew(int columns, int rows, float width, float height) const
{
    auto model = std::make_unique<rlfDrawableRelief>();
    if (!model->Initialise(columns, rows, width, height))
        return nullptr;
    model->m_materialThickness = m_materialThickness;
    model->m_materialTop = m_materialTop;
    return model;
}

std::unique_ptr<cmMeshModel> rlfDrawableRelief::Clone(bool copyHeights) const
{
    // The base copies grid, origin and (on request) heights into what CreateNew makes.
    auto copy = cmMeshModel::Clone(copyHeights);
    // The heights arrive after CreateNew has made the object, so a range worked out before that
    // must not survive.
    if (copy)
        copy->InvalidateHeightRange();
    return copy;
}

void rlfDrawableRelief::SetSize(float width, float height)
{
    cmMeshModel::SetSize(width, height);
    InvalidateBoundingBox();
}

// Stretches a height range to take in the material box. With top 2 and thickness 10 the bottom is
// -8, so a range of 0 to 1 becomes -8 to 2; with thickness 0 or less it stays as it is.
void rlfDrawableRelief::WidenByMaterial(float& minimum, float& maximum, bool storeMinimum)
{
    if (!(m_materialThickness > 0.0f))
        return;
    maximum = std::max(maximum, m_materialTop);
    const float bottom = m_materialTop - m_materialThickness;
    if (minimum > bottom) {
        minimum = bottom;
        // Only the widened minimum goes into the cached range; the maximum is widened anew on each
        // call.
        if (storeMinimum)
            m_minimum = bottom;
    }
}

bool rlfDrawableRelief::GetHeightRange(float& minimum, float& maximum)
{
    const bool found = cmMeshModel::GetHeightRange(minimum, maximum);
    WidenByMaterial(minimum, maximum, true);
    return found;
}

bool rlfDrawableRelief::GetHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect)
{
    const bool found = cmMeshModel::GetHeightRangeInRect(minimum, maximum, rect);
    WidenByMaterial(minimum, maximum, true);
    return found;
}

void rlfDrawableRelief::InvalidateHeightRange()
{
    cmMeshModel::InvalidateHeightRange();
    InvalidateBoundingBox();
    m_blocksValid = false;
}

void rlfDrawableRelief::OnGridChanged(bool resized)
{
    InvalidateBoundingBox();
    m_blocksValid = false;
    // A texture is fitted to the grid's columns and rows, so it must be told when they change.
    if (resized && m_texture)
        m_texture->SetTargetSize(m_columns, m_rows);
}

void rlfDrawableRelief::SetMaterialLimits(float top, float thickness)
{
    m_materialTop = top;
    m_materialThickness = thickness;
    // The cached minimum may hold the bottom of the old box, so dropping the bounding box alone
    // would not be enough.
    InvalidateHeightRange();
    OnGridChanged(false);
}

double rlfDrawableRelief::GetFloorLevel() const
{
    // The level lies a thousandth of the thickness above the bottom: top 0, thickness 10 and
    // origin 0 give -9.99. Without material a fixed level is returned and the origin is not added.
    if (m_materialThickness > 0.0f)
        return m_materialTop - 0.999 * m_materialThickness + m_originZ;
    return -999999.875;
}

double rlfDrawableRelief::GetInlayLevel() const
{
    return m_materialTop - 0.001 + m_originZ;
}

void rlfDrawableRelief::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    if (!HasGrid())
        return;
    float minimum = NoHeight, maximum = NoHeight;
    GetHeightRange(minimum, maximum);
    if (minimum == NoHeight)
        minimum = 0.0f;
    if (maximum == NoHeight)
        maximum = 0.0f;
    // A maximum that was NoHeight has just become 0, which can lie below the material top; with a
    // top of 2 this second widening raises it to 2.
    WidenByMaterial(minimum, maximum, false);
    // The margin keeps the box from being flat: a level relief at 0 gets -0.00001 to 0.00001.
    const double low = minimum - 0.00001, high = maximum + 0.00001;
    m_boundingBox.AddXYZ(m_originX, m_originY, low + m_originZ);
    m_boundingBox.AddXYZ(m_originX + m_width, m_originY + m_height, high + m_originZ);
}

// ---- textures ----

void rlfDrawableRelief::DropTexture()
{
    if (m_ownsTexture)
        delete m_texture;
    m_texture = nullptr;
    // Owning is the resting state without a texture; only SetTextureImage, which borrows the
    // caller's image, turns it off.
    m_ownsTexture = true;
}

bool rlfDrawableRelief::SetTextureImage(b3dTextureImage* texture)
{
    DropTexture();
    m_texturePath.clear();
    if (texture) {
        // The image is only lent: it must stay alive until it is replaced or this relief is
        // destroyed. The path was cleared, so the archive will name no file for it.
        m_texture = texture;
        m_ownsTexture = false;
        m_texture->SetTargetSize(m_columns, m_rows);
    }
    return true;
}

bool rlfDrawableRelief::SetTextureFile(const std::wstring* path)
{
    // A lent image takes precedence over files and is left in place, even when the path is empty.
    if (m_texture && !m_ownsTexture)
        return true;
    if (!path || path->empty()) {
        DropTexture();
        m_texturePath.clear();
        return true;
    }
    if (!m_texture) {
        auto loaded = std::make_unique<b3dTextureImage>(*path, L"Default");
        // Until the image is known to have loaded, the relief's texture and path are untouched.
        if (!loaded->HasImage())
            return false;
        loaded->SetTargetSize(m_columns, m_rows);
        m_texture = loaded.release();
        m_ownsTexture = true;
        m_texturePath = *path;
        return true;
    }
    if (m_texture->SetImageFile(*path))
        m_texturePath = *path;
    return true;
}

void rlfDrawableRelief::UpdateAppearance(const rlfViewDescription& view)
{
    if (!view.textureFile.empty()) {
        SetTextureFile(&view.textureFile);
        return;
    }
    // This drops an owned texture but not a lent one, so the colour set next shows only where
    // GetCellColour finds no image.
    SetTextureFile(nullptr);
    m_colour = SwapRedBlue(view.inlayColour);
}

uint32_t rlfDrawableRelief::GetCellColour(int column, int row) const
{
    if (!m_texture || !m_texture->HasImage())
        return m_colour;
    // Cells map to pixels by the scale, cut to whole numbers: at 0.5, column 7 reads pixel column
    // 3.
    const float scale = m_texture->GetScale();
    // The image kit answers red low; the relief keeps red high.
    return SwapRedBlue(m_texture->GetImagePixel(static_cast<int>(column * scale), static_cast<int>(row * scale)));
}

// ---- archive ----

void rlfDrawableRelief::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << ArchiveVersion << m_colour << m_texturePath << m_materialThickness << m_materialTop;
        SerializeGrid(ar);
        ar << m_shaded << m_planeWeight << static_cast<int32_t>(m_planeColour);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Older versions are read, newer ones refused, since their layout is unknown here.
    if (version > ArchiveVersion)
        throw PersistError(L"mcToolpath::rlfDrawableRelief - wrong version");
    // The leading fields go into locals and are stored only after the grid has been read, so an
    // exception before that leaves colour, path and material box as they were.
    uint32_t colour = 0;
    std::wstring path;
    float thickness = 0.0f, top = 0.0f;
    ar >> colour >> path >> thickness >> top;
    ReadFromArchive(ar);
    m_colour = colour;
    // Only the path is restored; the image is not loaded here.
    m_texturePath = path;
    m_materialThickness = thickness;
    m_materialTop = top;
    if (version >= 2) {
        int32_t planeColour = 0;
        ar >> m_shaded >> m_planeWeight >> planeColour;
        m_planeColour = static_cast<uint32_t>(planeColour);
    } else {
        m_shaded = false;
        m_planeWeight = 0.2;
    }
    InvalidateHeightRange();
    // Passing true refits a texture the relief already holds to the grid just read.
    OnGridChanged(true);
}
