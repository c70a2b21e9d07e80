// Carving depths and surface portions: turning the distance contours of the offset code into paths
// whose z follows the cutting tool's profile, and keeping the carving paths off the material surface.
#include <cmath>
#include <iterator>
#include <memory>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdToolProfile.h"

namespace {
// Spans whose both ends lie closer to z 0 than this run along the material surface.
constexpr double kSurfaceLimit = 1e-13;
// A distance this small counts as on the vectors themselves.
constexpr double kOnVectors = 1e-6;
// The callers' limit of halvings: a line becomes at most 2^4 lines.
constexpr int kMaxHalvingDepth = 5;

gePoint3 AtZ(const gePoint3& p, double z) { return {p.x, p.y, z}; }
}  // namespace

double vdToolDepthAt(double distance, const vdToolProfile* tool, bool metric)
{
    // The profile is looked up by magnitude and the sign put back afterwards: distance -2 at a
    // profile height of 1.5 gives depth -1.5.
    const double h = tool->GetProfileHeight(static_cast<float>(std::fabs(distance)), metric);
    return distance < 0.0 ? -h : h;
}

bool vdContour::IsSpanAtSurface(const vdSpan* span, double limit)
{
    // Only the two ends are tested; a null span counts as not at the surface.
    return span && std::fabs(span->GetStart().z) < limit && std::fabs(span->GetEnd().z) < limit;
}

bool vdContour::AddToolDepthLine(const gePoint3& p1, const gePoint3& p2, double a, double b, int kind,
                                 const vdToolProfile* tool, bool metric, double tolSquared, int maxDepth, int& depth)
{
    ++depth;
    const double middle = (a + b) * 0.5;
    const gePoint3 m = AtZ((p1 + p2) * 0.5, vdToolDepthAt(middle, tool, metric));
    const gePoint3 o = gePoint3::ClosestPointOnSegment(p1, p2, m);
    bool ok;
    if (depth < maxDepth && (m - o).LengthSquared() > tolSquared) {
        // Both halves are attempted even if the first fails. The shared depth counter is back at
        // this level between them, because each call undoes its own increment.
        const bool first = AddToolDepthLine(p1, m, a, middle, kind, tool, metric, tolSquared, maxDepth, depth);
        const bool second = AddToolDepthLine(m, p2, middle, b, kind, tool, metric, tolSquared, maxDepth, depth);
        ok = first && second;
    } else {
        ok = AddLine(p1, p2, kind);
    }
    --depth;
    return ok;
}

vdContour* vdContour::CreateToolDepthContour(const vdToolProfile* tool, bool metric) const
{
    if (!tool || m_spans.empty())
        return nullptr;
    // Held by unique_ptr so that a span that fails discards everything built so far; release hands
    // the finished contour to the caller.
    auto result = std::make_unique<vdContour>(m_id, m_tolerance);
    const double tolSquared = m_tolerance * m_tolerance;
    const double flat = tool->GetFlatRadius(metric);
    auto depthOf = [&](double distance) { return vdToolDepthAt(distance, tool, metric); };

    for (const vdSpan* span : m_spans) {
        const gePoint3 s = span->GetStart();
        const gePoint3 e = span->GetEnd();
        const double u = s.z, w = e.z;
        int depth = 0;
        bool ok;
        if (const auto* arc = dynamic_cast<const vdArcSpan*>(span)) {
            // An offset arc keeps its distance all along: both ends take the start's depth.
            const double z = depthOf(u);
            ok = result->AddArc(AtZ(s, z), AtZ(e, z), arc->GetBulge(), vdKindArc);
        } else if (span->IsPoint()) {
            // MoveTo adds a point span only while the result is empty. Later on it merely checks
            // that the point is where the path ends, and a mismatch fails the whole conversion.
            ok = result->MoveTo(AtZ(s, depthOf(u)));
        } else if (flat > 0.0 && std::fabs(u) < kOnVectors) {
            // The line starts on the vectors. If its far end is still within the flat radius, all
            // of it stays at z 0.
            if (flat >= std::fabs(w)) {
                ok = result->AddLine(AtZ(s, 0.0), AtZ(e, 0.0), vdKindLine);
            } else {
                // The tool's flat bottom reaches |w| - flat no deeper than the surface.
                const gePoint3 g = AtZ(s + (e - s) * (flat / std::fabs(w)), 0.0);
                // With flat 1 and w -4, g lies a quarter of the way along. The rest runs from
                // distance -1, negative like the stored distances, to -4.
                ok = result->AddLine(AtZ(s, 0.0), g, vdKindLine)
                     && result->AddToolDepthLine(g, AtZ(e, depthOf(w)), -flat, w, vdKindLine, tool, metric, tolSquared,
                                                 kMaxHalvingDepth, depth);
            }
        } else if (flat > 0.0 && std::fabs(w) < kOnVectors) {
            if (flat >= std::fabs(u)) {
                ok = result->AddLine(AtZ(s, 0.0), AtZ(e, 0.0), vdKindLine);
            } else {
                // Mirror of the case above, measured from the deep end: with flat 1 and u -4, f
                // lies at 1 - 1/4 = 0.75 of the line.
                const gePoint3 f = AtZ(s + (e - s) * (1.0 - flat / std::fabs(u)), 0.0);
                ok = result->AddToolDepthLine(AtZ(s, depthOf(u)), f, u, -flat, vdKindLine, tool, metric, tolSquared,
                                              kMaxHalvingDepth, depth)
                     && result->AddLine(f, AtZ(e, 0.0), vdKindLine);
            }
        } else {
            // Only this branch carries the span's kind over; the flat-bottom cases above always
            // produce plain lines.
            ok = result->AddToolDepthLine(AtZ(s, depthOf(u)), AtZ(e, depthOf(w)), u, w, span->GetKind(), tool, metric,
                                          tolSquared, kMaxHalvingDepth, depth);
        }
        if (!ok)
            return nullptr;
    }
    // The copied ends may have drifted apart slightly, so they are brought together to let the
    // copy count as closed too.
    if (IsClosed())
        result->Close(m_tolerance);
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}

bool vdContour::RemoveSurfaceLoops()
{
    // Starting at the lowest point keeps a surface run from being split between the end and the
    // start of the list, so one forward pass sees each run whole.
    if (!SetStartAtLowestZ())
        return false;
    if (IsSpanAtSurface(m_spans.front(), kSurfaceLimit)) {
        // The lowest point is at the surface: the whole contour runs along it.
        RemoveAllSpans();
        return true;
    }
    const double gap = m_tolerance * 0.1;
    vdSpan* runFirst = nullptr;
    vdSpan* runLast = nullptr;
    for (auto pos = m_spans.begin(); pos != m_spans.end(); ++pos) {
        vdSpan* span = *pos;
        if (IsSpanAtSurface(span, kSurfaceLimit)) {
            if (!runFirst)
                runFirst = span;
            runLast = span;
            continue;
        }
        // A run is judged when the first span off the surface follows it. It is a loop only if it
        // returns to its own start within a tenth of the tolerance, so the spans on either side
        // still meet once it is gone; any other run is a needed link and stays.
        if (runFirst && runFirst->GetStart().IsNear(runLast->GetEnd(), gap)) {
            // pos stays valid: the range ends before it.
            RemoveSpanRange(runFirst, runLast);
        }
        runFirst = runLast = nullptr;
    }
    ClearCache();
    return true;
}

bool vdContour::LiftSurfacePortions(double height)
{
    if (m_spans.empty() || height <= 0.0)
        return false;
    // Only a closed contour can have a run across its list ends, so only that one is restarted; an
    // open path keeps its start.
    if (IsClosed()) {
        if (!SetStartAtLowestZ())
            return false;
        if (IsSpanAtSurface(m_spans.front(), kSurfaceLimit)) {
            RemoveAllSpans();
            return true;
        }
    }
    bool inRun = false;
    gePoint3 runEnd;
    for (auto pos = m_spans.begin(); pos != m_spans.end(); ++pos) {
        vdSpan* span = *pos;
        if (IsSpanAtSurface(span, kSurfaceLimit)) {
            const gePoint3 s = span->GetStart();
            const gePoint3 e = span->GetEnd();
            if (!inRun) {
                // Inserting into a std::list leaves pos valid, and the new line goes before the
                // current span. It must be built from the original start, before that span is
                // raised.
                m_spans.insert(pos, new vdLineSpan(s, AtZ(s, height), vdKindLine));
                inRun = true;
            }
            span->SetStart(AtZ(s, height));
            span->SetEnd(AtZ(e, height));
            runEnd = span->GetEnd();
            continue;
        }
        if (inRun) {
            // The path comes back down from the raised end of the run to the untouched start of
            // this span.
            m_spans.insert(pos, new vdLineSpan(runEnd, span->GetStart(), vdKindLine));
            inRun = false;
        }
    }
    // The spans were changed directly in the list, so cached measures no longer apply.
    ClearCache();
    return true;
}
