// Splitting, joining and closing contour objects.
#include <memory>

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"

namespace {

// Length of a Bézier handle as a share of the gap.
constexpr double bridgeHandle = 0.3333;

// Bridges the gap from the end of c's last span to start (the first span of what follows, or of c
// itself when closing): 0 a line, 1 a Bézier leaving and arriving along the spans, 2 both ends moved
// to the middle. False for another mode.
bool BridgeGap(vdContour& c, vdSpan* next, int joinMode)
{
    vdSpan* last = c.GetLastSpan();
    const gePoint3 e = last->GetEnd();
    const gePoint3 s = next->GetStart();
    // Ends that already meet need no bridge, but the mode is still checked, so that mode 3 fails
    // here just as it does in the switch.
    if (gePoint2::IsNear(e.XY(), s.XY(), c.GetTolerance()))
        return joinMode >= 0 && joinMode <= 2;
    switch (joinMode) {
    case 0:
        return c.AddLine(e, s, vdKindLine);
    case 1: {
        // One control point lies ahead of the last span's end and the other behind the next span's
        // start, which makes both joins tangent. For a gap from (0, 0) to (30, 0) between spans
        // running along x, they fall at (9.999, 0) and (20.001, 0).
        const double length = (s.XY() - e.XY()).Length();
        const gePoint2 c1 = e.XY() + last->GetEndDirection(true) * (bridgeHandle * length);
        const gePoint2 c2 = s.XY() - next->GetStartDirection(true) * (bridgeHandle * length);
        return c.AddBezier(e, s, c1, c2);
    }
    case 2: {
        // No span is added: ends at (0, 0) and (4, 2) both move to (2, 1).
        const gePoint2 middle = gePoint2::Midpoint(e.XY(), s.XY());
        last->SetEndXY(middle);
        next->SetStartXY(middle);
        // The spans were changed directly, so what the contour had cached about them no longer
        // holds.
        c.ClearCache();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

vcCadContour* vcCadContour::SplitAtSpan(vdSpan* span, bool deleteSpan, vcCadLayerManager* layers)
{
    vdContour* contour = GetContour();
    if (IsEmpty() || !OwnsSpan(span))
        return nullptr;
    // Has to come before the first-span test below: it makes the span the first one, so a closed
    // contour skips the split.
    if (contour->IsClosed())
        contour->SetStartSpan(span);
    InvalidateBounds();
    if (contour->GetFirstSpan() != span) {
        if (!layers)
            return nullptr;
        // The layer is settled before SplitOff cuts the contour, so when none is found the contour
        // is still whole. The active layer serves when the object's own cannot be found.
        vcCadLayer* layer = layers->FindLayerByGuid(GetLayerId());
        if (!layer)
            layer = layers->PeekActiveLayer();
        if (!layer)
            return nullptr;
        vdContour* rest = contour->SplitOff(span, deleteSpan);
        if (!rest)
            return nullptr;
        auto object = std::make_unique<vcCadContour>(rest);
        object->CopyAttributes(this);
        if (!layer->AddObject(object.get(), true))
            return nullptr;
        // The layer holds the new object from here on, so the returned pointer does not pass
        // ownership to the caller.
        return object.release();
    }
    if (deleteSpan) {
        delete contour->RemoveFirstSpan();
        InvalidateBounds();
    }
    return nullptr;
}

vcCadContour* vcCadContour::JoinWith(const vcCadContour* other, bool reverseFirst, bool keepSecondDirection,
                                     int joinMode) const
{
    if (!other || IsEmpty() || other->IsEmpty() || IsClosed() || other->IsClosed())
        return nullptr;
    // Clones are joined, so both originals stay unchanged whichever step fails.
    std::unique_ptr<vdContour> c(m_contour->Clone());
    std::unique_ptr<vdContour> d(other->m_contour->Clone());
    if (!c || !d)
        return nullptr;
    // Directions are settled before bridging, because BridgeGap works from the end of c to the
    // start of d.
    if (reverseFirst)
        c->Reverse();
    if (!keepSecondDirection)
        d->Reverse();
    if (!BridgeGap(*c, d->GetFirstSpan(), joinMode))
        return nullptr;
    if (!c->Append(d.get()))
        return nullptr;
    d.release();  // Append took it over
    return new vcCadContour(c.release());
}

vcCadContour* vcCadContour::MakeClosedCopy(int joinMode) const
{
    if (IsEmpty() || IsClosed())
        return nullptr;
    const vdSpan* first = m_contour->GetFirstSpan();
    // A lone line cannot be closed, as the bridge would only run back over it, and a lone span
    // cannot have both its ends moved to the middle. A lone arc with mode 0 passes and is closed
    // by its chord.
    if (m_contour->GetSpanCount() <= 1 && (vdSpan::IsLineKind(first->GetKind()) || joinMode == 2))
        return nullptr;
    std::unique_ptr<vdContour> c(m_contour->Clone());
    if (!c || !BridgeGap(*c, c->GetFirstSpan(), joinMode))
        return nullptr;
    c->Close(c->GetTolerance());
    return new vcCadContour(c.release());
}
