/*
 * Turns typed values, clicked points and the selected arc into one state, start, end and bulge,
 * from which the radius, height and third point are worked out again. The bulge is the tangent of
 * a quarter of the arc's angle, held here mostly within -1 to 1, so up to a semicircle. Typed
 * fields go through the Typed methods and clicks through the Set methods; both end by showing the
 * values and marking the preview stale, and DrawPreview rebuilds it on its next call. Apply either
 * rewrites the selected arc inside one undo batch or calls CreateArc, then saves the settings for
 * the next form's constructor.
 */
#include "forms/uiArcForm.h"

#include <algorithm>
#include <cwchar>
#include <cmath>
#include <memory>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcArcTool.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadView.h"
#include "drawing/vcFeedbackOverlay.h"
#include "document/uiFormShell.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace uiArcMath {

namespace {
// The signed radius of the bulge's arc over the chord, 0 for a straight chord.
double SignedRadius(double chord, double bulge)
{
    // Half the arc's angle is 2 * atan(bulge), and the chord is twice the radius times the sine of
    // that half. Chord 10 with bulge 1 gives 10 / (2 * sin 90°) = 5. Bulge 0 divides by zero,
    // which the finite test turns into 0.
    const double r = chord / (2 * std::sin(2 * std::atan(bulge)));
    return std::isfinite(r) ? r : 0.0;
}
}  // namespace

double RadiusOf(const gePoint2& start, const gePoint2& end, double bulge)
{
    return -SignedRadius((end - start).Length(), bulge);
}

double HeightOf(const gePoint2& start, const gePoint2& end, double bulge)
{
    const double c = (end - start).Length();
    const double r = SignedRadius(c, bulge);
    if (r == 0.0)
        return 0.0;
    // The height is the radius less the distance from centre to chord. At a semicircle the two
    // squares are equal and rounding can make their difference slightly negative, so it is held at
    // 0 before the root.
    const double h = (r > 0 ? 1.0 : -1.0) * (std::fabs(r) - std::sqrt(std::max(0.0, r * r - c * c / 4)));
    return -h;
}

double BulgeFromRadius(const gePoint2& start, const gePoint2& end, double radius)
{
    const double c = (end - start).Length();
    const double r = -radius;
    // A radius shorter than half the chord puts the asin argument outside -1 to 1 and yields
    // not-a-number. For chord 10, radius 5 gives asin(-1) and so bulge -1, while radius 4 gives
    // asin(-1.25), which has no value.
    return std::tan(std::asin(c / (2 * r)) / 2);
}

double BulgeFromHeight(const gePoint2& start, const gePoint2& end, double height)
{
    const double c = (end - start).Length();
    const double h = -height;
    // The radius from chord and height: chord 10 and height 2 give h = -2, r = -6.25 - 1 = -7.25
    // and a bulge of -0.4. Height 0 makes r infinite and the bulge 0, as long as the chord is not
    // empty.
    const double r = c * c / (8 * h) + h / 2;
    return std::tan(std::asin((c / 2) / r) / 2);
}

double BulgeThroughPoint(const gePoint3& start, const gePoint3& end, const gePoint2& point)
{
    const double b = vdArcSpan::BulgeThroughPoint(start, end, point);
    return std::isfinite(b) ? std::clamp(b, -1.0, 1.0) : 0.0;
}

gePoint2 ThirdPointOf(const gePoint2& start, const gePoint2& end, double bulge)
{
    const gePoint2 mid = (start + end) * 0.5;
    if ((end - start).Length() <= 1e-9)
        return mid;
    const gePoint2 v = mid - start;
    // Half the chord, turned a right angle and scaled by the bulge, reaches from the midpoint to
    // the arc. From (0,0) to (10,0) with bulge 1, v is (5,0) and the point is (5,-5), below the
    // chord because a counter-clockwise arc passes there.
    const gePoint2 p(mid.x + bulge * v.y, mid.y - bulge * v.x);
    return std::isfinite(p.x) && std::isfinite(p.y) ? p : mid;
}

}  // namespace uiArcMath

namespace {
// Message id with its two numbers; the bundle's text must take exactly two floating-point numbers.
void ShowTooSmallOrLarge(unsigned id, double value, double halfChord)
{
    std::wstring format;
    if (!utLoadFormatString(id, "%f%f", format))
        return;
    wchar_t text[512];
    if (std::swprintf(text, 512, format.c_str(), value, halfChord) > 0)
        utMessageBox(text, 128);
}

bool BulgeInRange(double bulge)
{
    return bulge >= -1.0 && bulge <= 1.0;  // false for not-a-number too
}
}  // namespace

uiArcForm::uiArcForm(BramlexCadDoc& job) : uiDrawingPanelPresenter(L"uiArcForm", &job)
{
    start.x = ReadDouble(L"StartXPos", start.x);
    start.y = ReadDouble(L"StartYPos", start.y);
    end.x = ReadDouble(L"EndXPos", end.x);
    end.y = ReadDouble(L"EndYPos", end.y);
    bulge = std::clamp(ReadDouble(L"Bulge", bulge), -1.0, 1.0);
    mode = std::clamp(ReadInt(L"Mode", mode), 0, 2);
    // The typed values are derived from the restored bulge, so that whichever mode was restored
    // has a field value matching the arc when the first point is clicked.
    typedRadius = GetRadius();
    typedHeight = GetHeight();
    typedPoint = GetThirdPoint();
    SetFullHeight(true);
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(true, false);
        Attach(&doc->GetSelectionList());
    }
    vcSetDrawingForm(this);
}

uiArcForm::~uiArcForm()
{
    // Another form may have registered itself since, and its registration must stay.
    if (vcGetDrawingForm() == this)
        vcSetDrawingForm(nullptr);
    if (BramlexCadDoc* doc = GetDoc(); doc && doc->IsToolActive(L"vcArcTool"))
        doc->ActivateSelectTool(false, false);
    Detach();
}

void uiArcForm::Start()
{
    RefreshControls();
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    doc->ActivateTool(L"vcArcTool");
    if (GetSelectedArcSpan()) {
        SelectionChanged();
    } else if (doc->GetSelectionList().GetCount() > 0) {
        doc->DeselectAll();
        doc->RedrawView(true);
        uiGetFormShell().UpdateSelectionStatus();
    }
    uiGetFormShell().FocusView();
}

void uiArcForm::StartOrEndTyped()
{
    // The bulge is kept, so the arc keeps its angle and its size follows the chord: a semicircle
    // of radius 5 on chord 10 gets radius 10 when the chord becomes 20. Clicked points go through
    // RecomputeBulge instead, which keeps the mode's field.
    typedRadius = GetRadius();
    typedHeight = GetHeight();
    ShowValues();
    m_previewStale = true;
    RefreshControls();  // Create waits for two different points
}

void uiArcForm::RadiusTyped(double value)
{
    // Stored even when it fits no arc, since half-typed numbers pass through here: on chord 10,
    // typing 12 first delivers 1. The bulge then stays at the last one that fitted. On success
    // only the other two typed values are recalculated, so this one stays exactly as entered.
    typedRadius = value;
    const double b = uiArcMath::BulgeFromRadius(start.XY(), end.XY(), value);
    if (!BulgeInRange(b))
        return;
    bulge = b;
    typedHeight = GetHeight();
    typedPoint = GetThirdPoint();
    ShowValues();
    m_previewStale = true;
}

void uiArcForm::HeightTyped(double value)
{
    typedHeight = value;
    const double b = uiArcMath::BulgeFromHeight(start.XY(), end.XY(), value);
    if (!BulgeInRange(b))
        return;
    bulge = b;
    typedRadius = GetRadius();
    typedPoint = GetThirdPoint();
    ShowValues();
    m_previewStale = true;
}

void uiArcForm::ThirdPointTyped(const gePoint2& point)
{
    typedPoint = point;
    const double b = vdArcSpan::BulgeThroughPoint(start, end, point);
    // Unlike SetBulgeFromPoint, which clamps, a typed point needing more than a semicircle leaves
    // the arc as it was.
    if (!BulgeInRange(b))
        return;
    bulge = b;
    typedRadius = GetRadius();
    typedHeight = GetHeight();
    ShowValues();
    m_previewStale = true;
}

void uiArcForm::SetMode(int newMode)
{
    mode = std::clamp(newMode, 0, 2);
    RefreshControls();
}

void uiArcForm::RecomputeBulge()
{
    // The typed field stays fixed while the chord changes: height 5 gives bulge -1 on chord 10 but
    // -0.5 on chord 20. Here the bulge is replaced whatever the result, so a radius too short for
    // the new chord leaves a straight line.
    double b = 0.0;
    switch (mode) {
    case ByRadius: b = uiArcMath::BulgeFromRadius(start.XY(), end.XY(), typedRadius); break;
    case ByHeight: b = uiArcMath::BulgeFromHeight(start.XY(), end.XY(), typedHeight); break;
    default: b = vdArcSpan::BulgeThroughPoint(start, end, typedPoint); break;
    }
    bulge = std::isfinite(b) ? std::clamp(b, -1.0, 1.0) : 0.0;
}

void uiArcForm::ShowArc()
{
    // This overwrites the typed values with those of the actual arc, so the next RecomputeBulge
    // starts from the arc as shown and not from an entry that was clamped.
    typedRadius = GetRadius();
    typedHeight = GetHeight();
    typedPoint = GetThirdPoint();
    ShowValues();
    m_previewStale = true;
}

void uiArcForm::SetStartPoint(const gePoint2& point)
{
    if (point.IsUnset())
        return;
    // Only x and y are taken from the click; z keeps its value.
    start.x = point.x;
    start.y = point.y;
    RecomputeBulge();
    ShowArc();
}

void uiArcForm::SetEndPoint(const gePoint2& point)
{
    if (point.IsUnset())
        return;
    end.x = point.x;
    end.y = point.y;
    RecomputeBulge();
    ShowArc();
}

void uiArcForm::SetBulgeFromPoint(const gePoint2& point)
{
    if (point.IsUnset())
        return;
    bulge = uiArcMath::BulgeThroughPoint(start, end, point);
    ShowArc();
}

vcCadObject* uiArcForm::GetSelectedArcObject()
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().GetCount() != 1)
        return nullptr;
    vcCadObject* object = doc->GetSelectionList().GetHead();
    const vdContour* contour = object ? object->GetContour() : nullptr;
    // Only a vector of one arc: changing the first arc of a longer one would open it at its joints.
    if (!contour || contour->GetSpanCount() != 1 || !contour->GetSpans().front()->IsArc())
        return nullptr;
    return object;
}

const vdSpan* uiArcForm::GetSelectedArcSpan()
{
    vcCadObject* object = GetSelectedArcObject();
    return object ? object->GetContour()->GetSpans().front() : nullptr;
}

const std::vector<gePoint2>& uiArcForm::BuildPreview(double pickDistance, double scale)
{
    m_preview.clear();
    // The scale test is written as a negation so that not-a-number is refused as well as zero and
    // negative values, before the division below.
    if (GetSelectedArcSpan() || start.IsUnset() || end.IsUnset() || (end.XY() - start.XY()).Length() <= 1e-21 ||
        !(scale > 0.0))
        return m_preview;
    const vdArcSpan arc(start, end, bulge);
    // The tolerance shrinks as the scale grows, so a magnified arc gets finer steps: pick distance
    // 5 at scale 2 gives 0.25.
    arc.FlattenToPoints(m_preview, pickDistance / scale / 10.0, true);
    return m_preview;
}

// To move a drawn preview, call this with erase true and then with erase false; a call with erase
// false while the lines are on screen does not draw them again.
void uiArcForm::DrawPreview(vcCadView* view, bool erase)
{
    if (!view)
        return;
    vcOverlayItem item;
    item.kind = vcOverlayItem::lines;
    item.colour = PreviewColour;
    // The pixels kept from the last drawing are used, not newly converted ones: after a scroll or
    // zoom the new ones would differ and the old lines would stay on screen.
    if (m_previewDrawn && erase) {
        // Showing the same lines again takes them away.
        item.points = m_previewPixels;
        view->GetOverlay().Toggle(item);
        m_previewDrawn = false;
    }
    if (m_previewStale) {
        BuildPreview(view->pickTolerance, view->GetScale());
        m_previewStale = false;
    }
    if (erase || m_previewDrawn || m_preview.empty())
        return;
    m_previewPixels.clear();
    m_previewPixels.reserve(m_preview.size());
    for (const gePoint2& p : m_preview)
        m_previewPixels.push_back(view->WorldToClient(p));
    item.points = m_previewPixels;
    view->GetOverlay().Toggle(item);
    m_previewDrawn = true;
}

void uiArcForm::CreateArc(bool select)
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    // The unique_ptr frees the contour if AddArc refuses the values; release() below hands it to
    // the new object.
    auto contour = std::make_unique<vdContour>(-1, 0.0);
    if (!contour->AddArc(start, end, bulge, vdKindArc))
        return;
    vcCadContour* arc = new vcCadContour(contour.release());
    if (!AddNewObject(*doc, arc, IdsNewArc))
        return;
    // With the new arc as the only selected object, the next Apply changes it instead of creating
    // another.
    if (select) {
        doc->DeselectAll();
        doc->GetSelectionList().Add(arc, true, false);
    }
    uiGetFormShell().UpdateSelectionStatus();
    doc->RedrawView(true);
}

std::wstring uiArcForm::GetProblem() const
{
    return (end.XY() - start.XY()).Length() < MinimumChord ? utGetString(IdsSamePoints) : std::wstring();
}

bool uiArcForm::Apply()
{
    ReadControls();
    if (RefusesTypedNumber() || !GetProblem().empty())
        return false;
    const double c = (end.XY() - start.XY()).Length();
    if (mode == ByRadius) {
        const double v = typedRadius;
        // The message does not stop Apply: the nearest arc, a semicircle, is made instead. Chord
        // 10 with radius 4 reports 4 against 5 and uses bulge -1. A shortfall within 0.001, as
        // from rounding, is corrected silently.
        if (c - 2 * std::fabs(v) > 0.001) {
            ShowTooSmallOrLarge(IdsRadiusTooSmall, std::fabs(v), c / 2);
        }
        if (c > 2 * std::fabs(v))
            bulge = v < 0 ? 1.0 : -1.0;
    } else if (mode == ByHeight) {
        const double v = typedHeight;
        if (2 * std::fabs(v) - c > 0.001) {
            ShowTooSmallOrLarge(IdsHeightTooLarge, std::fabs(v), c / 2);
        }
        // Needed because BulgeFromHeight still returns a number here: height 10 on chord 10 gives
        // -0.5, a flatter arc than the semicircle used instead.
        if (2 * std::fabs(v) > c)
            bulge = v < 0 ? 1.0 : -1.0;
    }
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    if (auto* tool = dynamic_cast<vcArcTool*>(doc->GetCurrentTool()))
        tool->ResetStep();

    bool changed = false;
    if (vcCadObject* object = GetSelectedArcObject()) {
        vcCadLayerManager& layers = doc->GetLayers();
        // The layer is settled before any undo state is added, so returning without one leaves no
        // batch open.
        vcCadLayer* layer = layers.FindLayerByGuid(object->GetLayerId());
        if (!layer)
            layer = layers.GetActiveLayer();
        if (!layer)
            return false;
        if (!layer->IsVisible()) {
            layer->SetVisible(true);
            layer->NotifyChanged();
        }
        // The two batch states enclose the delete and create states, so the change is undone as
        // one step. The delete state is built while the object still has its old span, the create
        // state once it has the new one.
        doc->AddUndoState(new umBatchUndoRedoState(IdsReplaceShape, true));
        doc->AddUndoState(new umVectorDeleteState(IdsReplaceShape, object));
        // With no arc selected SelectionChanged leaves start, end and bulge alone, so the values
        // about to be written survive this removal.
        const bool selected = doc->GetSelectionList().Remove(object, true);
        layer->RemoveObject(object);
        vdContour* contour = object->GetContour();
        vdSpan* span = contour->GetSpans().front();
        span->SetStart(start);
        span->SetEnd(end);
        if (auto* arc = dynamic_cast<vdArcSpan*>(span))
            arc->SetBulge(bulge);
        // Both calls must follow the last change to the span and precede AddObject, or the layer
        // would receive the object with data cached from the old shape.
        contour->ClearCache();
        object->InvalidateBounds();
        layer->AddObject(object, false);
        doc->AddUndoState(new umVectorCreateState(IdsReplaceShape, object));
        doc->AddUndoState(new umBatchUndoRedoState(IdsReplaceShape, false));
        if (selected)
            doc->GetSelectionList().Add(object, true, false);
        uiGetFormShell().UpdateSelectionStatus();
        doc->RedrawView(true);
        changed = true;
    } else {
        // CreateArc returns nothing, so a changed undo count shows whether an arc was added.
        const int before = doc->GetUndoManager().GetUndoCount();
        CreateArc(true);
        changed = doc->GetUndoManager().GetUndoCount() != before;
    }
    ShowArc();
    SaveSettings();
    return changed;
}

void uiArcForm::OnClose()
{
    if (BramlexCadDoc* doc = GetDoc())
        if (auto* tool = dynamic_cast<vcArcTool*>(doc->GetCurrentTool()))
            tool->ResetStep();
    uiDrawingPanelPresenter::OnClose();
}

void uiArcForm::SaveSettings() const
{
    // The keys must match those read in the constructor. The z values are not stored.
    WriteDouble(L"StartXPos", start.x);
    WriteDouble(L"StartYPos", start.y);
    WriteDouble(L"EndXPos", end.x);
    WriteDouble(L"EndYPos", end.y);
    WriteDouble(L"Bulge", bulge);
    WriteInt(L"Mode", mode);
}

unsigned uiArcForm::GetApplyCaptionId()
{
    return GetSelectedArcSpan() ? IdsApplyChange : IdsApplyCreate;
}

void uiArcForm::SelectionChanged()
{
    if (const vdSpan* span = GetSelectedArcSpan()) {
        start = span->GetStart();
        end = span->GetEnd();
        if (auto* arc = dynamic_cast<const vdArcSpan*>(span))
            bulge = arc->GetBulge();
        ShowArc();
    }
    // Needed even when no arc is selected: the caption of the apply button depends on the
    // selection, while the last values stay for the next arc.
    RefreshControls();
}
