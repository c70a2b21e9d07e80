// A 3D model as a height grid: rows x columns of heights (row-major, NoHeight where the model has
// none) sampled at the cell corners from the origin, with the model's Z origin. The simulation
// relief and imported models derive from it.
#pragma once
#include <vector>

class cmMeshModel {
public:
    static constexpr float NoHeight = 9999999.0f;

    cmMeshModel() = default;
    virtual ~cmMeshModel() = default;

    // Bilinear height at x, y; NoHeight off the grid or next to a cell without a height.
    double GetHeightAt(double x, double y) const;
    double GetMeanCellSize() const { return 0.5 * (m_cellWidth + m_cellHeight); }
    // From the cached range, computed again when it is unset; false when no cell has a height.
    bool GetHeightRange(float& lowest, float& highest);
    // Scans every cell; false when no cell has a height.
    bool ComputeHeightRange(float& lowest, float& highest) const;
    void InvalidateHeightRange() { m_rangeValid = false; }
    virtual double GetMaterialThickness() const { return 0.0; }
    virtual double GetMaterialTop() const { return 0.0; }
    // Cell indices: the floor of the cell coordinate rounded to 1/65536, as a 16.16 fixed-point
    // value gives it. False, with both indices -1, when a coordinate lies beyond what 16 bits of
    // cell index hold (or is not a number); a point there is off the grid.
    bool WorldToCell(double x, double y, int& column, int& row) const;
    // The same rule for one coordinate measured in cells.
    static bool CellIndex(double cells, int& index);
    // Called after cells were lowered: the cached height range no longer holds.
    virtual void OnHeightsChanged() { InvalidateHeightRange(); }

    float Height(int column, int row) const;

    std::vector<float> m_heights;  // empty: no heights
    int m_columns = 0;
    int m_rows = 0;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    float m_originZ = 0.0f;

private:
    bool m_rangeValid = false;
    float m_lowest = 0.0f;
    float m_highest = 0.0f;
};
