// One toolpath shown on the drawing: the tool centre's paths with direction arrows, start markers
// and the ends of holding tabs. It keeps only the toolpath's UUID and asks the toolpath engine at
// every drawing and hit test whether that toolpath exists and is shown.
#pragma once
#include <functional>
#include <memory>

#include "drawing/vcCadObject.h"
#include "geometry/gePoint2.h"

class vcKeptPicture;
class vdContour;
class vdContourGroup;

class vcCadToolpathPreview : public vcCadObject {
    DECLARE_SERIAL(vcCadToolpathPreview)
public:
    static constexpr int32_t version = 4;
    enum Kind { constantWidth = 0, variableWidth = 1, drillMarks = 2, outlineOnly = 3 };
    static constexpr double arrowSpacingPixels = 60.0;
    static constexpr double arrowSizePixels = 6.0;
    // From this many spans a preview is drawn through a picture kept at the view's mapping.
    static constexpr size_t keptPictureSpans = 2000;

    // The archive's form: a new random toolpath id, no paths.
    vcCadToolpathPreview();
    // Takes the paths.
    vcCadToolpathPreview(vdContourGroup* paths, const UUID& toolpathId, int kind, double toolDiameter,
                         bool millimetres, bool startMarkers);
    ~vcCadToolpathPreview() override;

    const UUID& GetToolpathId() const { return m_toolpathId; }
    void SetToolpathId(const UUID& id) { m_toolpathId = id; }
    vdContourGroup* GetPaths() const { return m_paths.get(); }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    double GetToolDiameter() const { return m_toolDiameter; }
    bool IsMillimetres() const { return m_millimetres; }
    bool ShowsStartMarkers() const { return m_startMarkers; }
    void SetStartMarkers(bool on) { m_startMarkers = on; }
    bool HasTabs() const { return m_hasTabs; }
    // Half the tool diameter in the job's units.
    double GetToolRadiusInJobUnits() const;

    // Whether the toolpath of an id exists and is shown: the toolpath manager's answer unless a
    // query is installed in its place (tests).
    using ToolpathShownQuery = std::function<bool(const UUID&)>;
    static void SetToolpathShownQuery(ToolpathShownQuery query);
    bool IsToolpathShown() const;

    // The solid preview: the area the tool sweeps, in the solid colour, instead of the path lines.
    static void SetSolidPreview(bool on);
    static bool IsSolidPreview();
    // The shell sets it from the program option "2dToolpathPreviewSolidColour".
    static void SetSolidColour(uint32_t colour);
    static uint32_t GetSolidColour();
    static constexpr uint32_t defaultSolidColour = 0xFFC8C8;  // RGB(200, 200, 255)

    void Serialize(CArchive& ar) override;
    bool SupportsOperation(uint32_t) const override { return false; }
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    // A large toolpath's picture is made a few hundred paths at a time.
    size_t DrawFrom(vcCadView* view, const vcCadLayer* layer, size_t from, vcDrawDeadline until) override;
    bool HitTest(vCursorHitQuery& query) override;
    void RecomputeBounds() override;

    // The pictures kept of the preview (none before it was drawn through one).
    const vcKeptPicture* GetKeptPicture() const { return m_kept.get(); }

private:
    void ComputeHasTabs();
    void DrawPaths(vcCadView* view);
    // The paths from the one at from on until the deadline; the one to go on from, 0 once all are drawn.
    size_t DrawPathsFrom(vcCadView* view, size_t from, vcDrawDeadline until);
    size_t GetSpanCount();
    // What the picture hangs on besides the mapping.
    uint64_t GetPictureContent(const vcCadView* view) const;
    bool DrawSolid(vcCadView* view);
    void SweepVariable(vcCadView* view, const gePoint2& p0, const gePoint2& p1, double r0, double r1);
    void DrawArrows(vcCadView* view, const std::vector<gePoint2>& points, int count);
    void DrawTabEnds(vcCadView* view, const vdContour& contour);
    void DrawTabEnd(vcCadView* view, const gePoint2& q, gePoint2 d, bool start);

    UUID m_toolpathId;
    std::unique_ptr<vdContourGroup> m_paths;
    int32_t m_kind = constantWidth;
    double m_toolDiameter = 0.0;
    bool m_millimetres = true;
    bool m_startMarkers = true;
    bool m_hasTabs = false;
    std::unique_ptr<vcKeptPicture> m_kept;
    const vdContourGroup* m_countedPaths = nullptr;
    size_t m_spanCount = 0;
};

// The drill mark of a hole: a circle with its vertical and horizontal diameters, every span end at
// z = diameter. None for an unset centre or a diameter of 0 or less.
vdContour* MakeDrillMarkContour(const gePoint2& centre, double diameter);
