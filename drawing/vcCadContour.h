// The drawing object for vector geometry: one owned contour of line, arc and Bézier spans and the
// holding tabs placed on it. Rectangles, circles, imported vectors and the results of joins are
// contour objects; polylines and envelope distortions derive from it.
#pragma once
#include <list>
#include <vector>

#include "drawing/vcCadObject.h"

class vcCadLayerManager;
class vcToolpathTab;

class vcCadContour : public vcCadObject {
    DECLARE_SERIAL(vcCadContour)
public:
    vcCadContour() = default;
    // Takes ownership of the contour.
    explicit vcCadContour(vdContour* contour);
    ~vcCadContour() override;

    // Plain queries.
    bool IsEmpty() const;
    // False only for an open contour; an object without a contour counts as closed.
    bool IsClosed() const;
    bool IsSinglePoint() const;
    int GetSpanCount() const;
    // Unset without a contour or for an empty one.
    gePoint2 GetStartPoint() const;
    gePoint2 GetEndPoint() const;
    // Takes off and deletes the last span (the polyline tool's step back).
    void RemoveLastSpan();
    // Replaces the contour (deleting the old one) and takes ownership of the new one.
    void SetContour(vdContour* contour);
    // The target gets this object's attributes, a copy of the contour and copies of the tabs;
    // false without a contour.
    bool CopyInto(vcCadContour* target) const;

    // Operations of the drawing object.
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawOutline(vcCadView* view, const geMatrix3& m, bool xorMode) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    bool IsInBox(const geBox2& box, bool crossing, vcCadView* view) override;
    vdContour* GetContour() override { return m_contour; }
    const vdContour* GetConstContour() const { return m_contour; }
    bool CanEditNodes() const override { return !TestState(vcStateNodesLocked); }
    bool BeginNodeEdit() override { return true; }
    // Node editing: the handles of the contour, the preview of a drag (the working copy reshaped)
    // and the applied edit.
    vcHandleList* CreateHandles() override;
    void DrawNodeEditPreview(vcCadView* view, vcHandleList* handles, uint32_t colour) override;
    bool ApplyNodeEdit(vcHandleList* handles) override;
    bool GetSnapPoint(const gePoint2& point, double tolerance, bool ends, bool mids, bool arcCentres,
                      bool objectCentres, vdSnapPoint& answer) override;
    void RecomputeBounds() override;

    // Operations contour objects add. The span must be one of this contour's.
    virtual vdSpan* ConvertSpanToBezier(vdSpan* span);
    virtual bool ConvertSpanToLine(vdSpan* span);
    virtual bool ConvertSpanToArc(vdSpan* span);
    // The contour flattened at the tolerance into points; 0 without a contour or for a single point.
    virtual int GetPoints(std::vector<gePoint2>& points, double tolerance) const;
    // Whether node editing may offer the span commands; envelopes answer false.
    virtual bool AllowsSpanEditing() const { return true; }
    virtual bool AllowsSpanEditing2() const { return true; }
    virtual bool AllowsSpanEditing3() const { return true; }

    // Editing (vcCadContourEdit.cpp).
    // Splits before the span: the spans from it on (without it when deleteSpan) go into a new object
    // on this object's layer, which is returned. At the first span (always so for a closed contour,
    // which is first turned to start there) nothing is split off and deleteSpan only removes it.
    vcCadContour* SplitAtSpan(vdSpan* span, bool deleteSpan, vcCadLayerManager* layers);
    // Joins two open contours into a new object; join mode 0 bridges a gap with a line, 1 with a
    // Bézier, 2 meets in the middle. The caller owns the result.
    vcCadContour* JoinWith(const vcCadContour* other, bool reverseFirst, bool keepSecondDirection,
                           int joinMode) const;
    // A closed copy of an open contour, its gap bridged as JoinWith does. The caller owns it.
    vcCadContour* MakeClosedCopy(int joinMode) const;

    // Tabs (vcCadContourTabs.cpp).
    const std::list<vcToolpathTab*>& GetTabs() const { return m_tabs; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    vcToolpathTab* AddTab(const gePoint2& point);
    bool RemoveTab(vcToolpathTab* tab);
    void RemoveAllTabs();
    // The tab nearest the point within the tolerance; the earlier one on a tie.
    vcToolpathTab* FindTab(const gePoint2& point, double tolerance) const;
    // Replaces the tabs by evenly spaced ones: centred in equal stretches on an open contour, from
    // the start on a closed one with firstAtStart.
    bool AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool firstAtStart);
    // Puts this object's tabs into the target (normally its offset path) as tab spans.
    bool RepositionTabs(vdContour* target, double offset, double width, double height, bool flag) const;

    // Version 2: the object part, the contour, the tab count and the tabs.
    void Serialize(CArchive& ar) override;

    // The program-wide start-point display switch: selected contours mark their start point.
    static bool IsStartPointDisplayOn() { return s_startPointDisplay; }
    static void SetStartPointDisplay(bool on) { s_startPointDisplay = on; }

protected:
    bool OwnsSpan(const vdSpan* span) const;

private:
    void DeleteTabs();

    vdContour* m_contour = nullptr;
    std::list<vcToolpathTab*> m_tabs;
    static bool s_startPointDisplay;
};
