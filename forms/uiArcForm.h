// The values and the behaviour of the arc form: a circular arc from a start point, an end point
// and its curvature typed as a radius, as the arc's height over its chord or as a third point on
// it; or the arc of the single selected one-arc vector changed in place. The arc tool works
// through the form shown: it passes the clicked points, asks for the live preview and lets the
// form create the arc. The arc is held as start, end and bulge (positive counter-clockwise); the
// radius and height are shown with the bulge's opposite sign, so a positive one turns clockwise.
#pragma once
#include <vector>

#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "drawing/vcCanvas.h"
#include "geometry/gePoint3.h"
#include "util/controls/utCommandIds.h"

class vcCadObject;

// The arithmetic of the form, on a chord from start to end.
namespace uiArcMath {
// The radius shown for the bulge (0 for a straight chord).
double RadiusOf(const gePoint2& start, const gePoint2& end, double bulge);
// The height over the chord shown for the bulge.
double HeightOf(const gePoint2& start, const gePoint2& end, double bulge);
// The bulge of a typed radius or height: not a number when none fits the chord.
double BulgeFromRadius(const gePoint2& start, const gePoint2& end, double radius);
double BulgeFromHeight(const gePoint2& start, const gePoint2& end, double height);
// The bulge of the arc through the point, clamped to [-1, 1].
double BulgeThroughPoint(const gePoint3& start, const gePoint3& end, const gePoint2& point);
// The arc's middle point: the chord's midpoint when start and end coincide.
gePoint2 ThirdPointOf(const gePoint2& start, const gePoint2& end, double bulge);
}  // namespace uiArcMath

class uiArcForm : public uiDrawingPanelPresenter, public vcSelectionMonitor, public vcArcFormOps {
public:
    static constexpr int CmdArc = cmd::Arc;
    static constexpr int TemplateId = 894;
    static constexpr unsigned IdsCaption = 903;
    static constexpr int Icon = 894;
    static constexpr int IdsNewArc = 904;
    static constexpr int IdsReplaceShape = 342;
    static constexpr unsigned IdsRadiusTooSmall = 2076;
    static constexpr unsigned IdsHeightTooLarge = 2077;
    static constexpr unsigned IdsSamePoints = 2078;
    // End points closer than this make no arc.
    static constexpr double MinimumChord = 0.0001;
    static constexpr uint32_t PreviewColour = 0x808080;

    enum Mode { ByRadius = 0, ByHeight = 1, ByPoint = 2 };

    explicit uiArcForm(BramlexCadDoc& job);
    ~uiArcForm() override;

    // Once the window's controls exist: the arc tool becomes active and a selected arc is loaded
    // (any other selection is cleared).
    void Start();

    // Values. The mode's field is what the window reads the bulge from after a new point.
    gePoint3 start{0.0, 0.0, 0.0};
    gePoint3 end{0.0, 0.0, 0.0};
    double bulge = 0.0;
    int mode = ByHeight;
    double typedRadius = 0.0;
    double typedHeight = 0.0;
    gePoint2 typedPoint{0.0, 0.0};

    // What the read-outs show for the current start, end and bulge.
    double GetRadius() const { return uiArcMath::RadiusOf(start.XY(), end.XY(), bulge); }
    double GetHeight() const { return uiArcMath::HeightOf(start.XY(), end.XY(), bulge); }
    gePoint2 GetThirdPoint() const { return uiArcMath::ThirdPointOf(start.XY(), end.XY(), bulge); }

    // A field was typed into (the window calls these only while that field has the focus).
    void StartOrEndTyped();
    void RadiusTyped(double value);
    void HeightTyped(double value);
    void ThirdPointTyped(const gePoint2& point);
    void SetMode(int newMode);

    // vcArcFormOps
    const vdSpan* GetSelectedArcSpan() override;
    void DrawPreview(vcCadView* view, bool erase) override;
    void SetStartPoint(const gePoint2& point) override;
    void SetEndPoint(const gePoint2& point) override;
    void SetBulgeFromPoint(const gePoint2& point) override;
    void CreateArc(bool select) override;

    // Why Apply cannot make the arc (its start and end points coincide); empty when it can.
    std::wstring GetProblem() const;
    // Apply (control 1): changes the selected arc or creates a new one. True when the drawing
    // changed.
    bool Apply();
    void OnClose() override;
    void SaveSettings() const;
    // The preview points for the view's scale; empty while an arc is selected or the chord is
    // empty.
    const std::vector<gePoint2>& BuildPreview(double pickDistance, double scale);
    bool IsPreviewDrawn() const { return m_previewDrawn; }
    unsigned GetApplyCaptionId();

    // vcSelectionMonitor
    void SelectionChanged() override;

private:
    // The bulge from the current mode's field after a new start or end point.
    void RecomputeBulge();
    // All three read-outs from start, end and bulge, shown; the preview is built again.
    void ShowArc();
    vcCadObject* GetSelectedArcObject();

    std::vector<gePoint2> m_preview;
    std::vector<vcPixel> m_previewPixels;
    bool m_previewDrawn = false;
    bool m_previewStale = false;
};
