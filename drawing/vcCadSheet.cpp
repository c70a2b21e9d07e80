/*
 * Works out where a sheet is drawn relative to the others from its index and the sheet count, and
 * saves the result with the sheet.
 */
#include "drawing/vcCadSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadSheet, CObject, 1)

vcCadSheet::vcCadSheet(int32_t index) : m_index(index) {}

void vcCadSheet::Place(const gePoint2& origin, double w, double h, double gapFraction, int n)
{
    if (w <= 0.0 || h <= 0.0) {
        w = 1.0;
        h = 1.0;
    }
    // An index outside the count falls back to a single column.
    if (n <= 0 || m_index >= n)
        n = 1;
    const double d = (gapFraction > 0.0 ? gapFraction : 0.05) * std::max(w, h);
    m_gap = d;

    gePoint2 offset(w + d, 0.0);
    if (m_index >= 1) {
        // Rounds the root, then raises it if the square is too small. For n = 6, five sheets give
        // 2, then 3 columns. With w = 100, h = 50 and d = 5, index 4 lands in row 1, column 0, at
        // offset (0,110), while index 0 stays at (105,0).
        int columns = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n - 1)) + 0.5));
        if (columns * columns < n - 1)
            ++columns;
        // A damaged file can hold a sheet whose index is not below the count: give it a column
        // rather than divide by zero.
        columns = std::max(columns, 1);
        const int row = (m_index - 1) / columns;
        const int column = (m_index - 1) % columns;
        offset = {column * (w + d), (row + 1) * (h + d)};
    }
    m_placement = geMatrix3::Translation(offset);
    // Half the width along and half a gap below the origin, moved with the sheet.
    m_labelPoint = origin.IsUnset() ? gePoint2() : m_placement.TransformXY(origin + gePoint2(w / 2, -d / 2));
}

void vcCadSheet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_index;
        m_placement.Serialize(ar);
        m_labelPoint.Serialize(ar);
        ar << m_gap;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 2)
        throw PersistError(L"vcCadSheet::Serialize - wrong version");
    ar >> m_index;
    m_placement.Serialize(ar);
    m_labelPoint.Serialize(ar);
    // Versions before 2 hold no gap, so it is zeroed rather than left at an old value.
    m_gap = 0.0;
    if (version >= 2)
        ar >> m_gap;
}
