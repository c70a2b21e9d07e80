/*
 * Turns a contour of lines into a plain array of points and copies, stores and reads that array.
 * The constructor puts the contour's own coordinates into u and v; whoever creates the object
 * scales them to the unit square and later fills x and y.
 */
#include "drawing/vcDistortedContour.h"

#include <new>
#include <utility>

#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcDistortedContour, CObject, 1)

vcDistortedContour::vcDistortedContour(const vdContour* contour)
{
    if (!contour || contour->IsEmpty())
        return;
    // One more point than spans: a closed triangle has three spans and gives four points.
    m_points.reserve(contour->GetSpans().size() + 1);
    auto add = [this](const gePoint2& p) {
        m_points.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f, 0.0f});
    };
    add(contour->GetStartPoint().XY());
    for (const vdSpan* span : contour->GetSpans())
        add(span->GetEndXY());
}

vcDistortedContour* vcDistortedContour::Clone() const
{
    // Copying is deleted for this class, so the points are copied into a default-made object,
    // which the caller owns.
    auto* copy = new vcDistortedContour;
    copy->m_points = m_points;
    return copy;
}

void vcDistortedContour::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << static_cast<int32_t>(m_points.size());
        for (const Point& p : m_points)
            ar << p.u << p.v << p.x << p.y;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 0 && version != 1)
        throw PersistError(L"vcDistortedContour::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative point count");
    // Sixteen bytes a point: a count the stream cannot hold is never allocated.
    ar.CheckCount(static_cast<uint64_t>(count), storedPointSize);
    // Reading goes into a local array, so a stream that fails midway leaves the present points
    // untouched.
    std::vector<Point> points;
    try {
        points.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        throw PersistError(L"vcDistortedContour::Serialize - insufficient memory");
    }
    for (Point& p : points)
        ar >> p.u >> p.v >> p.x >> p.y;
    m_points = std::move(points);
}
