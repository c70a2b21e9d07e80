// A height field the 3D view shows: the composite relief of the component tree and the simulation
// block are both one. It is not drawn as a mesh: it casts one ray per pixel into the view's RGBA
// image, walking the grid cell by cell under the ray, and answers picks the same way. It carries a
// surface colour or a texture stretched over the grid, an optional material box (a top and a
// thickness) that the view cuts it at, and a tint for the base plane under the grid.
//
// Colours here are 0x00RRGGBB (red high); colours that come from the view (red low) are turned
// round on the way in. Rendering works from a plain rlfViewDescription, which the view hands over.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/cmMeshModel.h"
#include "geometry/b3dDrawable.h"
#include "geometry/b3dPositionReadout.h"
#include "geometry/rlfViewDescription.h"

class b3dLightingHelper;
class b3dTextureImage;

class rlfDrawableRelief : public cmMeshModel, public b3dDrawable, public b3dSurfaceReadout {
    DECLARE_SERIAL(rlfDrawableRelief)
public:
    static constexpr uint32_t DefaultColour = 0x7F7F7F;
    static constexpr uint32_t DefaultPlaneColour = 0xFFFFFF;
    static constexpr int32_t ArchiveVersion = 2;

    // Empty grid.
    rlfDrawableRelief() = default;
    // columns x rows cells, every one without a height.
    rlfDrawableRelief(int columns, int rows, float width, float height);
    ~rlfDrawableRelief() override;

    // Height-field operations (see cmMeshModel).
    std::unique_ptr<cmMeshModel> Clone(bool copyHeights) const override;
    std::unique_ptr<cmMeshModel> CreateNew(int columns, int rows, float width, float height) const override;
    void SetSize(float width, float height) override;
    // The base range widened by the material box: up to its top, down to its bottom (the bottom
    // is then kept as the cached minimum).
    bool GetHeightRange(float& minimum, float& maximum) override;
    bool GetHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect) override;
    void InvalidateHeightRange() override;
    double GetMaterialThickness() const override { return m_materialThickness; }
    double GetMaterialTop() const override { return m_materialTop; }
    void OnGridChanged(bool resized) override;

    // Redraws the pixels of a model box after a local change of the heights: its screen rectangle
    // grown by a pixel. The rectangle redrawn goes to drawn (when given). False when the box is
    // off screen or nothing could be drawn.
    virtual bool DrawBoxArea(const geBox3& box, b3dGraphicsView* view, rlfPixelRect* drawn);
    virtual bool DrawAll(b3dGraphicsView* view);
    // Columns left up to right (exclusive), rows top to bottom (inclusive), y from the top.
    virtual bool RenderRect(int left, int top, int right, int bottom, b3dGraphicsView* view);

    // The same three on a view description.
    bool DrawBoxArea(const geBox3& box, rlfViewDescription& view, rlfPixelRect* drawn);
    bool DrawAll(rlfViewDescription& view);
    bool RenderRect(int left, int top, int right, int bottom, rlfViewDescription& view);

    // Drawable operations.
    void Serialize(CArchive& ar) override;
    bool IsSurface() const override { return true; }
    // The point and cell under a pixel. With loose, a miss may fall back to the base plane inside
    // the grid, and then sets *loose.
    bool Pick(b3dGraphicsView* view, int x, int y, gePoint3& point, int& column, int& row, bool* loose) override;
    bool Pick(const rlfViewDescription& view, int x, int y, gePoint3& point, int& column, int& row, bool* loose);
    // Renders the whole view while it shows surfaces.
    bool Draw(b3dGraphicsView* view) override;
    void ComputeBoundingBox() override;

    // The hover read-out's extras.
    bool GetReadoutNormal(int column, int row, gePoint3& normal) const override
    {
        return GetNormalAt(column, row, normal, true);
    }
    double GetReadoutOriginZ() const override { return m_originZ; }

    // The grid walk from one cell and height to another (heights relative to the origin z), in
    // Bresenham order: the height of the first cell the ray is not above (the last cell also
    // when the ray is above it by less than 0.0001), with that cell and the ray's height there;
    // NoHeight when the ray passes over every cell.
    float TraceRay(int startColumn, int startRow, double startZ, int endColumn, int endRow, double endZ,
                   int& column, int& row, double& z) const;

    // The walk the renderer takes: the same answer, with runs of cells skipped where the ray stays
    // above the tallest cell of their block. The block maxima come from PrepareBlocks (every render
    // calls it); without current ones this is TraceRay.
    float TraceRayFast(int startColumn, int startRow, double startZ, int endColumn, int endRow, double endZ,
                       int& column, int& row, double& z) const;
    void PrepareBlocks();

    // The material box: top and thickness (0: none).
    void SetMaterialLimits(float top, float thickness);
    // Cells at or below this level count as cut through.
    double GetFloorLevel() const;
    double GetInlayLevel() const;

    // A texture of the caller's (not owned), stretched over the grid; none drops the texture.
    bool SetTextureImage(b3dTextureImage* texture);
    // A texture the relief loads and owns; none (or an empty path) drops it. False when the file
    // gives no picture (the colour is then used).
    bool SetTextureFile(const std::wstring* path);
    // The texture file the view's simulation settings choose, or the inlay colour without one.
    void UpdateAppearance(const rlfViewDescription& view);
    void UpdateAppearance(b3dGraphicsView* view);
    b3dTextureImage* GetTexture() const { return m_texture; }
    bool OwnsTexture() const { return m_ownsTexture; }
    const std::wstring& GetTextureFilePath() const { return m_texturePath; }
    // 0x00RRGGBB of a cell: the texture's pixel over it, else the colour.
    uint32_t GetCellColour(int column, int row) const;

    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour & 0xFFFFFFu; }
    bool IsShaded() const { return m_shaded; }
    void SetShaded(bool shaded) { m_shaded = shaded; }
    double GetPlaneWeight() const { return m_planeWeight; }
    void SetPlaneWeight(double weight) { m_planeWeight = weight; }
    uint32_t GetPlaneColour() const { return m_planeColour; }
    void SetPlaneColour(uint32_t colour) { m_planeColour = colour & 0xFFFFFFu; }

private:
    struct Frame;
    // Red low to red high and back: the two byte orders differ only in where red and blue sit.
    static uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
    bool Describe(b3dGraphicsView* view, rlfViewDescription& description);
    void WidenByMaterial(float& minimum, float& maximum, bool storeMinimum);
    geBox3 GetRayBox();
    void PrepareFrame(Frame& frame, const rlfViewDescription& view);
    void DropTexture();
    bool CastRay(const Frame& frame, int x, int y, gePoint3& nearPoint, gePoint3& farPoint) const;
    // Where a pixel's ray goes: not into the box at all, in through the bottom face over a cell,
    // onto the surface, or through the box without a hit.
    struct RayHit {
        enum Kind { NotCast, Missed, BottomFace, Surface } kind = NotCast;
        gePoint3 nearPoint, farPoint;
        int column = -1, row = -1;
        float height = NoHeight;
    };
    // fast: the block-skipping walk of the renders.
    RayHit FollowRay(const Frame& frame, int x, int y, bool fast) const;
    uint32_t PixelColour(const Frame& frame, int x, int y, uint32_t background) const;
    void RenderRows(const Frame& frame, int left, int right, int firstRow, int lastRow, int rowStep) const;
    bool PickOnce(const Frame& frame, int x, int y, gePoint3& point, int& column, int& row, bool toPlane) const;
    // The ray's line through the base plane, over a cell of the grid.
    bool PlaneHit(const gePoint3& nearPoint, const gePoint3& farPoint, gePoint3& point, int& column, int& row) const;

    uint32_t m_colour = DefaultColour;
    std::wstring m_texturePath;
    b3dTextureImage* m_texture = nullptr;
    bool m_ownsTexture = true;
    float m_materialThickness = 0.0f;
    float m_materialTop = 0.0f;
    bool m_shaded = true;
    double m_planeWeight = 0.0;
    uint32_t m_planeColour = DefaultPlaneColour;

    // Block maxima: blocks of BlockSize x BlockSize cells; a block without heights holds -inf.
    static constexpr int BlockShift = 3;
    std::vector<float> m_blockMax;
    int m_blocksAcross = 0;
    const float* m_blocksFor = nullptr;
    bool m_blocksValid = false;
};
