// The archive forms of the geometry value types.
#include "geometry/geBox2.h"
#include "geometry/geDoubleBlock.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "platform/CArchive.h"

// One function serves both directions. A read fills the local array first and assigns x and y once
// the whole block has arrived, so a failed read leaves the point unchanged.
void gePoint2::Serialize(CArchive& ar)
{
    double v[2] = {x, y};
    if (ar.IsStoring()) {
        geWriteDoubles(ar, v, 2);
        return;
    }
    geReadDoubles(ar, v, 2);
    x = v[0];
    y = v[1];
}

void gePoint3::Serialize(CArchive& ar)
{
    double v[3] = {x, y, z};
    if (ar.IsStoring()) {
        geWriteDoubles(ar, v, 3);
        return;
    }
    geReadDoubles(ar, v, 3);
    x = v[0];
    y = v[1];
    z = v[2];
}

// The corners travel as two separate point blocks, minimum first, 32 bytes in all.
void geBox2::Serialize(CArchive& ar)
{
    gePoint2 lo(minX, minY), hi(maxX, maxY);
    if (ar.IsStoring()) {
        lo.Serialize(ar);
        hi.Serialize(ar);
        return;
    }
    lo.Serialize(ar);
    hi.Serialize(ar);
    // Both corners are already in locals here. Without the reset they would be merged into the
    // box's previous extents.
    Reset();
    // AddPoint sorts the coordinates: corners read as (5, 1) and (2, 4) give the box (2, 1) to (5,
    // 4).
    if (lo.x != geUnset && lo.y != geUnset)
        AddPoint(lo);
    if (hi.x != geUnset && hi.y != geUnset)
        AddPoint(hi);
}

void geMatrix3::Serialize(CArchive& ar)
{
    double v[9];
    if (ar.IsStoring()) {
        // Row-major order: i = 5 is row 1, column 2.
        for (int i = 0; i < 9; ++i)
            v[i] = m_rows[i / 3][i % 3];
        geWriteDoubles(ar, v, 9);
        return;
    }
    geReadDoubles(ar, v, 9);
    for (int i = 0; i < 9; ++i)
        m_rows[i / 3][i % 3] = v[i];
}

void geMatrix4::Serialize(CArchive& ar)
{
    double v[16];
    if (ar.IsStoring()) {
        // Four entries to a row here, so i = 6 is row 1, column 2.
        for (int i = 0; i < 16; ++i)
            v[i] = m_rows[i / 4][i % 4];
        geWriteDoubles(ar, v, 16);
        return;
    }
    geReadDoubles(ar, v, 16);
    for (int i = 0; i < 16; ++i)
        m_rows[i / 4][i % 4] = v[i];
}
