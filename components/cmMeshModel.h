// The height field of the program: a grid of float heights over a rectangle of the job, with
// NoHeight marking a cell without a height. Component masters, the composite relief, the simulation
// block and the drawn relief are all height fields; the drawn relief derives from this class.
//
// The value of column j, row i is m_heights[i * m_columns + j]; row 0 is the lowest y. Cell (j, i)
// covers x from origin x + j * cell width to one cell further, likewise in y; the bilinear height
// treats each value as lying at its cell's lower corner.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class geBox2;
class gePoint3;
class cmMeshWriteData;

// An inclusive rectangle of cells; bottom <= top in rows.
struct cmCellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class utImage;
class cmMeshModel {
public:
    static constexpr float NoHeight = 9999999.0f;
    // The most cells a grid may hold: what 1 GiB of write data carries.
    static constexpr int64_t kMaxCells = int64_t{1} << 28;

    // Empty: no heights, zero sizes and origin, no cached range.
    cmMeshModel() = default;
    // columns x rows cells of NoHeight through Initialise (empty when that fails).
    cmMeshModel(int columns, int rows, float width, float height);
    // A grid over the box with cells of about cellSize: at least 10 cells each way (the extent on
    // a short axis becomes 10 cells), origin at the box's minimum corner. Stays empty for an empty
    // box or a cell size below 1e-10.
    cmMeshModel(const geBox2& box, double cellSize);
    cmMeshModel(const cmMeshModel&) = default;
    cmMeshModel& operator=(const cmMeshModel&) = default;

    // Virtual operations, in the order subclasses know them.
    virtual ~cmMeshModel() = default;
    // A model of the same kind over the same grid and origin; heights copied or all NoHeight.
    // None when the values cannot be allocated.
    virtual std::unique_ptr<cmMeshModel> Clone(bool copyHeights) const;
    // An empty model (all NoHeight) of the same kind; none when the values cannot be allocated.
    virtual std::unique_ptr<cmMeshModel> CreateNew(int columns, int rows, float width, float height) const;
    virtual void SetSize(float width, float height);
    // Uses and fills the cache; a lowest height above 0 reads as 0. False (both NoHeight) when no
    // cell has a height.
    virtual bool GetHeightRange(float& minimum, float& maximum);
    // Over an inclusive cell rectangle, without the cache; false for a rectangle off the grid.
    // (Not const: a subclass may widen the cached range as it answers.)
    virtual bool GetHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect);
    // Every cell, without the cache; a lowest height above 0 reads as 0.
    virtual bool ComputeHeightRange(float& minimum, float& maximum) const;
    // This class's own answer, whatever a subclass makes of GetHeightRangeInRect.
    virtual bool GetCellHeightRangeInRect(float& minimum, float& maximum, const cmCellRect& rect) const;
    virtual void InvalidateHeightRange();
    virtual double GetMaterialThickness() const { return 0.0; }
    virtual double GetMaterialTop() const { return 0.0; }
    // The grid moved, was scaled or (resized) got new counts; subclasses refresh what they derive.
    virtual void OnGridChanged(bool resized) { (void)resized; }
    // Exchanges grids, sizes, origins and cached ranges; false for none.
    virtual bool Swap(cmMeshModel* other);

    // Construction and size.
    // Counts, extent (0 or less: one unit per cell), origin x and y 0, every cell NoHeight.
    // False when the values cannot be allocated (counts of 0 or less, or beyond kMaxCells).
    bool Initialise(int columns, int rows, float width, float height);
    bool HasSameGrid(const cmMeshModel& other) const { return m_columns == other.m_columns && m_rows == other.m_rows; }
    void GetBounds(geBox2& box) const;
    float GetMeanCellSize() const { return (m_cellWidth + m_cellHeight) / 2; }
    size_t GetMemorySize() const { return 4 * m_heights.size() + sizeof(*this); }
    bool HasValues() const { return !m_heights.empty(); }
    // Values for every cell of columns x rows (the fields are public, so this is checked).
    bool HasGrid() const
    {
        return m_columns > 0 && m_rows > 0 && m_heights.size() == size_t(m_columns) * size_t(m_rows);
    }
    float* GetValues() { return m_heights.empty() ? nullptr : m_heights.data(); }
    const float* GetValues() const { return m_heights.empty() ? nullptr : m_heights.data(); }

    // Queries.
    static bool IsInvalidHeight(float h) { return h == NoHeight; }
    // Bilinear height; NoHeight off the grid, and near missing cells except in the last 5 % of a
    // cell next to a positive height.
    float GetHeightAt(double x, double y) const;
    static float InterpolateHeight(float a, float b, double t);
    bool GetNormalAt(int column, int row, gePoint3& normal, bool normalise) const;
    bool IsEmpty() const;
    double GetVolume() const;
    // The volume between the surface and the base (height 0): cells below the base add nothing,
    // so it is never negative.
    double GetVolumeAboveBase() const;
    // The cells that differ from background by more than 1e-6 (with NoHeight: every cell with a
    // height), widened by margin and clamped to the grid. False only when that is the whole grid.
    bool GetDataExtent(float background, int& firstColumn, int& firstRow, int& lastColumn, int& lastRow,
                       int& columnCount, int& rowCount, int margin) const;
    // NaN cells become NoHeight; the true range (lowest not raised to 0) is cached. False when a
    // NaN was found (the cache is then cleared).
    bool CheckValid();

    // Cell indices: the floor of the cell coordinate rounded to 1/65536, as a 16.16 fixed-point
    // value gives it. False, with both indices -1, when a coordinate lies beyond what 16 bits of
    // cell index hold (or is not a number); a point there is off the grid.
    bool WorldToCell(double x, double y, int& column, int& row) const;
    // The same rule for one coordinate measured in cells.
    static bool CellIndex(double cells, int& index);
    // Called after cells were lowered: the cached height range no longer holds.
    void OnHeightsChanged() { InvalidateHeightRange(); }
    // The height of a cell; NoHeight off the grid.
    float Height(int column, int row) const;

    // Edits; each invalidates the cached range.
    void Fill(float value);
    void OffsetHeights(float delta);
    void ScaleHeights(float factor);
    bool ReplaceHeightsBelow(float level, float value);
    void SetOrigin(float x, float y, float z);
    void ConvertUnits(bool toMillimetres);
    // Modes: 0 add, 1 subtract, 2 merge high, 3 merge low, 4 multiply, 5 replace. Heights are
    // compared with each model's origin z added. False for none or another grid size.
    bool Combine(const cmMeshModel* other, int mode);
    std::unique_ptr<cmMeshModel> CopyCells(int firstColumn, int firstRow, int lastColumn, int lastRow) const;
    bool Crop(int firstColumn, int firstRow, int lastColumn, int lastRow);
    // Cells without a height or within tolerance of background that reach the border become value.
    bool RemoveBackground(float background, float value, float tolerance);
    bool RasteriseTriangle(const gePoint3& p1, const gePoint3& p2, const gePoint3& p3, bool keepHigher);
    static bool IsPointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                                  double py, double tolerance);
    // Keeps only the pieces above level that are enclosed away from the border; every other cell
    // becomes value. False, nothing changed, when fewer than 10 cells would keep their heights.
    bool IsolateCutOutParts(float level, float value);

    // The palette picture of the heights (columns x rows, row 0 first): 0 where there is no height,
    // else firstIndex + the height's place in the range scaled to lastIndex - firstIndex, at most
    // 255. False without values.
    bool MakeHeightImageIndices(int firstIndex, int lastIndex, std::vector<uint8_t>& pixels);
    // Its palette, colours with red in the low byte: entry 0 the background colour, entries 1 to
    // 255 the colour scaled by index / 255 and kept to multiples of 16, alpha 255.
    static std::array<uint32_t, 256> MakeHeightImagePalette(uint32_t colour, uint32_t backgroundColour);
    // Both into an 8-bit picture of columns x rows, whose index 0 and background colour become the
    // transparent ones. False, the picture untouched, without values or for another picture.
    bool MakeHeightImage(utImage& image, int firstIndex, int lastIndex, uint32_t colour, uint32_t backgroundColour);

    // Storage formats.
    // The format-2 write data into buffer (when given); answers its size, 64 + 4 x columns x rows.
    size_t BuildWriteData(uint8_t* buffer) const;
    // Format 1 (tiled) or 2 into this model; an existing grid must have the stored counts.
    bool ParseWriteData(const uint8_t* bytes, size_t size);
    // Builds and LZMA-packs the write data; when packing fails it warns and keeps it unpacked.
    bool WriteToArchive(cmMeshWriteData& data) const;
    bool InitialiseFromWriteData(const cmMeshWriteData& data, std::wstring& error);
    // The height-field block of archives; both throw PersistError with the program's text.
    void SerializeGrid(CArchive& ar);
    void ReadFromArchive(CArchive& ar);
    // The 16-bit relief of the sibling products' single-model files: a zlib block of a float base,
    // a float span and one uint16 per cell of the model's existing grid.
    bool InitialiseFromPackedHeights(const uint8_t* bytes, size_t size);
    // One 16 x 16 tile of the tiled write data, clipped at the grid's last column and row.
    void SetTile(int tileIndex, int tilesAcross, const float* values);
    void FillTile(int tileIndex, int tilesAcross, float value);

    // The LZMA compressor WriteToArchive calls (tests put in one that fails); answers the previous.
    using Compressor = int (*)(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t& destSize,
                               uint8_t properties[5]);
    static Compressor SetCompressor(Compressor compressor);

    std::vector<float> m_heights;  // empty: no heights
    int m_columns = 0;
    int m_rows = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_cellWidth = 0.0f;
    float m_cellHeight = 0.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_originZ = 0.0f;
    // The cached range; both NoHeight while not computed.
    float m_minimum = NoHeight;
    float m_maximum = NoHeight;

private:
    // columns x rows cells of value; false (the cells as they were) when that many cannot be had.
    bool AllocateValues(int columns, int rows, float value = 0.0f);
    std::unique_ptr<cmMeshModel> CopyCellsInto(std::unique_ptr<cmMeshModel> copy, int firstColumn, int firstRow,
                                               int lastColumn, int lastRow) const;
    bool ScanRange(float& minimum, float& maximum, const cmCellRect& rect, bool skipNaN) const;
    bool RangeInRect(float& minimum, float& maximum, const cmCellRect& rect) const;
    void WriteTile(int tileIndex, int tilesAcross, const float* values, float fill);
};
