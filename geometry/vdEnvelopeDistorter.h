// Bends artwork into a four-sided envelope: a closed contour starting at corner 0 whose four sides,
// between the spans that start at the four corners, may be curved. A point at (u, v) of the unit
// square maps onto a bilinearly blended Coons patch over the sides, each resampled once at equal
// arc-length steps. The distorter is stored with envelope drawing objects and distorted components.
#pragma once
#include <memory>

#include "geometry/geBox2.h"
#include "geometry/vdContourSlice.h"
#include "geometry/vdMapper.h"
#include "platform/CObject.h"

class geMatrix3;
class vdContour;

class vdEnvelopeDistorter : public CObject, public vdMapper {
    DECLARE_SERIAL(vdEnvelopeDistorter)
public:
    static constexpr int kDefaultResolution = 100;

    vdEnvelopeDistorter();
    // A resolution at or below 0 or above 100 becomes 100. The envelope is copied.
    vdEnvelopeDistorter(const vdContour* envelope, const int corners[4], int resolution);
    // The box as an envelope of four lines; none for an empty box or one with neither width nor height.
    vdEnvelopeDistorter(const geBox2& box, int resolution);
    ~vdEnvelopeDistorter() override;
    vdEnvelopeDistorter(const vdEnvelopeDistorter&) = delete;
    vdEnvelopeDistorter& operator=(const vdEnvelopeDistorter&) = delete;

    void Serialize(CArchive& ar) override;
    // Moves the envelope; when its sides can no longer be built it is dropped.
    virtual void TransformEnvelope(const geMatrix3& m);

    // The envelope becomes a copy of the contour with the given corners; false (and no envelope) for
    // none or when its sides cannot be built.
    bool SetEnvelope(const vdContour* envelope, const int corners[4]);
    // Another distorter's envelope and corners; this one's resolution stays.
    bool CopyFrom(const vdEnvelopeDistorter& other);
    // A new distorter owned by the caller; null when it has no envelope.
    vdEnvelopeDistorter* Clone() const;
    // The envelope itself (not a copy), or null; the corners are written when asked.
    vdContour* GetEnvelope(int* corners = nullptr) const;
    geBox2 GetEnvelopeExtents() const;
    int GetResolution() const { return m_resolution; }
    gePoint2 GetCornerPoint(int i) const { return m_cornerPoints[i]; }
    const vdContourSlice* GetSide(int i) const { return m_sides[i].get(); }
    bool HasSides() const;
    // Whether a distorted object made with previous must be made again.
    bool HasChanged(const vdEnvelopeDistorter* previous) const;

    gePoint3 MapPoint(const gePoint3& p) const override;
    gePoint2 MapXY(double u, double v) const override;
    bool IsNonLinear() const override { return true; }
    CObject* GetOwnerObject() override { return this; }

private:
    void ComputeCornerPoints();
    bool BuildSides();
    void DropEnvelope();

    std::unique_ptr<vdContour> m_envelope;
    int m_corners[4] = {0, 1, 2, 3};
    int m_resolution = kDefaultResolution;
    gePoint2 m_cornerPoints[4];
    // Bottom P0->P1, right P1->P2, top P3->P2, left P0->P3.
    std::unique_ptr<vdContourSlice> m_sides[4];
};
