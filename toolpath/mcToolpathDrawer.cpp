/*
 * Turns a stream of moves into coloured two-point lines by carrying the end of one move in m_last
 * as the start of the next. Begin or SetStartPoint gives the first start; while it is unset, a
 * move records its end without drawing. After End has dropped the view, moves still update the
 * last point and kind.
 */
#include "toolpath/mcToolpathDrawer.h"

#include <cfloat>

#include "toolpath/mcToolpathInfo.h"
#include "geometry/mcToolpathShowOptions.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_DYNAMIC(mcToolpathDrawer, mcToolpathOutput)

mcToolpathDrawer::mcToolpathDrawer(b3dGraphicsView* view) : m_view(view), m_last(DBL_MAX, DBL_MAX, DBL_MAX) {}

bool mcToolpathDrawer::Begin(mcToolpathInfo* header, mcToolpath*)
{
    m_header = header;
    m_lastKind = 9;
    if (header)
        m_last = {header->position.homeX, header->position.homeY, header->position.homeZ};
    return true;
}

bool mcToolpathDrawer::BeginToolpath(mcToolpathInfo* header)
{
    m_header = header;
    return false;
}

void mcToolpathDrawer::SetStartPoint(const gePoint3& point)
{
    if (point.x == DBL_MAX || point.y == DBL_MAX || point.z == DBL_MAX)
        return;
    m_last = point;
}

bool mcToolpathDrawer::OutputMove(const mcOutputMove& move, bool)
{
    const gePoint3 end(move.x, move.y, move.z);
    uint32_t colour = 0;
    switch (move.kind) {
    case mcMoveRapid: colour = mcRapidColour; break;
    case mcMoveFeed: colour = mcFeedColour; break;
    case mcMovePlunge: colour = mcPlungeColour; break;
    case mcMoveRetract: colour = mcRetractColour; break;
    case 9:
        m_lastKind = 9;
        m_last = end;
        return true;
    default: return false;
    }
    // Testing x alone is enough for the starting state, because the constructor unsets all three
    // coordinates together and SetStartPoint refuses a partly unset point.
    if (m_view && m_last.x != DBL_MAX) {
        m_points[0] = m_last;
        m_points[1] = end;
        m_view->SetPenColour(colour);
        // A failed draw leaves m_last and the line count as they were.
        if (!m_view->DrawPolyline(m_points, 2))
            return false;
        ++m_lines;
    }
    m_lastKind = move.kind;
    m_last = end;
    return true;
}

bool mcToolpathDrawer::End()
{
    m_header = nullptr;
    m_view = nullptr;
    return true;
}
