// Vector artwork inside an envelope: the contours of the objects it was made from, flattened once
// into lines no longer than a hundred tolerances and kept as points of the unit square of their
// box. A new mapping moves every point; drawing, hits, exports and clones use the mapped points.
#pragma once
#include <memory>
#include <vector>

#include "drawing/vcDistortableObject.h"
#include "drawing/vcDistortedContour.h"

class vdContourGroup;

class vcDistortableContours : public vcDistortableObject {
    DECLARE_SERIAL(vcDistortableContours)
public:
    vcDistortableContours() = default;
    // The contours of the objects at the tolerance; allMarked (the caller's) may be cleared by the
    // objects' contour export, box (when given) gets the contours' extents. Empty when there is
    // nothing to sample.
    vcDistortableContours(const std::vector<vcCadObject*>& objects, double tolerance, bool* allMarked, geBox2* box);
    ~vcDistortableContours() override = default;

    // Samples every contour of the group into the box's unit square; false (and nothing kept) for
    // an empty group or box, a box without width and height, a tolerance not above 0 or a contour
    // of fewer than two points.
    virtual bool Initialise(const vdContourGroup& group, const geBox2& box, double tolerance);

    int GetContourCount() const { return static_cast<int>(m_contours.size()); }
    const vcDistortedContour* GetContour(int index) const { return m_contours[index].get(); }

    bool IsEmpty() const override { return m_contours.empty(); }
    vcDistortableObject* Clone() const override;
    bool GetBounds(geBox2& box) override;
    void TransformXY(const geMatrix3& m) override;
    bool ApplyMapping(vdMapper* mapper) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObject* owner, bool keepPen) override;
    bool AppendContours(vdContourGroup& group, double tolerance) override;
    bool HitTest(vCursorHitQuery& query, vcCadObject* owner) override;
    bool IsInBox(const geBox2& box, bool any, vcCadView* view) override;

    // The base's part, version 1, the contour count and each sampled contour as an object.
    void Serialize(CArchive& ar) override;

private:
    // The mapped points of one contour, in the view's scratch array; answers their number.
    static int MappedPoints(const vcDistortedContour& contour, vcCadView* view, const geMatrix3* m);

    std::vector<std::unique_ptr<vcDistortedContour>> m_contours;
};
