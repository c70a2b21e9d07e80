// An envelope distortion: a contour object whose closed contour is a four-sided envelope (its
// corners named by the spans that start at them: bottom-left, bottom-right, top-right, top-left)
// holding artwork kept in the unit square and a mapping that sends the square onto the envelope.
// The node-editing tool reshapes the envelope; every edit rebuilds the mapping and lays the
// artwork out again, while the corner bookkeeping keeps the four sides through inserted and
// deleted nodes. Toolpaths and exports see only the distorted artwork, never the envelope.
#pragma once
#include <memory>

#include "drawing/vcCadContour.h"
#include "drawing/vcDistortableObject.h"

class vdEnvelopeDistorter;

class vcEnvelopeDistorter : public vcCadContour {
    DECLARE_SERIAL(vcEnvelopeDistorter)
public:
    static constexpr int mappingResolution = 100;
    static constexpr uint32_t envelopeColour = 0x00C8C8C8;  // RGB(200, 200, 200), dotted

    vcEnvelopeDistorter();
    // Takes the contents and lays the envelope on their box.
    explicit vcEnvelopeDistorter(vcDistortableObject* contents);
    ~vcEnvelopeDistorter() override;

    // Takes the contents (deleted on failure). The box is the given one, or the contents' source
    // box when none or an empty one is given; with a source mapping the envelope and corners are
    // that mapping's, otherwise a new envelope is the box (unless there already is one).
    bool InitialiseFromBox(vcDistortableObject* contents, const geBox2* box, const vdEnvelopeDistorter* source);
    // A copy of the contour (of more than three spans) becomes the envelope with the corners; false,
    // with everything as it was, when the mapping cannot be built on it.
    virtual bool InitialiseEnvelope(const vdContour* envelope, const int corners[4]);
    // The mapping's envelope (not a copy) and the corners; null when empty.
    vdContour* GetEnvelope(int corners[4]) const;
    // The mapping takes the current envelope and corners and the contents are laid out again;
    // false, with the previous mapping and contents kept, when the envelope gives no mapping.
    bool UpdateDistortion();
    void ApplyCurrentMapping();
    // Deletes mapping and contents.
    void Clear();

    vcDistortableObject* GetContents() const { return m_contents.get(); }
    const vdEnvelopeDistorter* GetMapping() const { return m_mapping.get(); }
    const int* GetCorners() const { return m_corners; }
    bool IsNodeEditing() const { return m_nodeEditing; }
    bool ShowsGrid() const { return m_showGrid; }
    // The grid of the mapping while nodes are dragged: the component envelope's, or on request.
    void SetShowGrid(bool on) { m_showGrid = on; }

    // Operations of the drawing object.
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    bool IsInBox(const geBox2& box, bool crossing, vcCadView* view) override;
    bool AppendContours(vdContourGroup& group, double tolerance, bool* allMarked) override;
    void RecomputeBounds() override;

    // Node editing of the envelope.
    bool BeginNodeEdit() override;
    void EndNodeEdit() override;
    void DrawNodeEditPreview(vcCadView* view, vcHandleList* handles, uint32_t colour) override;
    bool ApplyNodeEdit(vcHandleList* handles) override;
    bool CanInsertNode(vdSpan* span, double parameter) override;
    void NodesChanged() override;
    bool CanDeleteNode(vdSpan* before, vdSpan* after) override;
    bool CanDeleteSelectedNodes() override { return false; }
    vdSpan* ConvertSpanToBezier(vdSpan* span) override;
    bool ConvertSpanToLine(vdSpan* span) override;
    bool ConvertSpanToArc(vdSpan* span) override;
    bool AllowsSpanEditing() const override { return false; }
    bool AllowsSpanEditing2() const override { return false; }
    bool AllowsSpanEditing3() const override { return false; }

    // After the contour part: version 1, show grid, the contents, the corners, the mapping.
    void Serialize(CArchive& ar) override;

    // The mapping grid of the envelope and corners: nine lines of constant u, nine of constant v,
    // eleven points each, in XOR.
    static void DrawMappingGrid(vcCadView* view, const vdContour* envelope, const int corners[4], uint32_t colour);

protected:
    // A failed read deletes what it read: a component's picture among it must not take the
    // component with it.
    void ReleaseContentsComponent();

    // The all-marked flag the contents' sources reported, passed on by the contour export.
    bool m_allMarked = true;
    bool m_showGrid = false;

private:
    // Reads the fields after the contour part; checks the corners against the envelope.
    void ReadEnvelopePart(CArchive& ar);

    std::unique_ptr<vcDistortableObject> m_contents;
    std::unique_ptr<vdEnvelopeDistorter> m_mapping;
    int m_corners[4] = {0, 1, 2, 3};
    bool m_nodeEditing = false;
};

// The envelope of guide curves: the first curve, a straight right side, the second curve (the
// first offset by minus the height when there is none), a straight left side; the corners are 0,
// n, n + 1 and n + 1 + m for curves of n and m spans. Null without a first curve, with a height
// not above 0 or when the offset fails. The caller owns the contour.
vdContour* BuildEnvelopeContour(const vdContour* first, const vdContour* second, double height, int corners[4]);
// A contour object, not an envelope, with an open contour that is not a single point: a guide curve.
bool IsDistortableOpenContour(const vcCadObject* object);
