// Which top-level component last changed each cell of the composite relief: per cell the position
// of the component among the root's children (low 14 bits, 0x3FFF for none) and the selection bit
// (bit 15), row-major like the height grid.
#pragma once
#include <cstdint>
#include <vector>

class b3dColourSetterMap {
public:
    static constexpr uint16_t None = 0x3FFF;
    static constexpr uint16_t SelectedBit = 0x8000;

    b3dColourSetterMap(int columns, int rows)
        : m_columns(columns > 0 ? columns : 0), m_rows(rows > 0 ? rows : 0),
          m_entries(static_cast<size_t>(m_columns) * m_rows, 0)
    {
    }
    virtual ~b3dColourSetterMap() = default;

    void Clear() { m_entries.assign(m_entries.size(), None); }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    // Outside the map: reads None, writes nothing.
    uint16_t Get(int column, int row) const
    {
        return Inside(column, row) ? m_entries[static_cast<size_t>(row) * m_columns + column] : None;
    }
    void Set(int column, int row, uint16_t value)
    {
        if (Inside(column, row))
            m_entries[static_cast<size_t>(row) * m_columns + column] = value;
    }

private:
    bool Inside(int column, int row) const { return column >= 0 && row >= 0 && column < m_columns && row < m_rows; }
    int m_columns;
    int m_rows;
    std::vector<uint16_t> m_entries;
};
