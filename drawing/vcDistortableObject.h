// What an envelope distortion holds: artwork kept in the envelope's unit square that lays itself out
// again whenever the envelope hands it a new point mapping, and that draws, hit-tests, exports and
// stores itself on behalf of the envelope. The base does nothing; sampled contours and a
// component's preview are the two kinds.
#pragma once
#include <cstdint>

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "platform/CObject.h"

class vCursorHitQuery;
class vcCadLayer;
class vcCadObject;
class vcCadView;
class vdContourGroup;
class vdMapper;

class vcDistortableObject : public CObject {
    DECLARE_SERIAL(vcDistortableObject)
public:
    vcDistortableObject() = default;
    ~vcDistortableObject() override = default;
    vcDistortableObject(const vcDistortableObject&) = delete;
    vcDistortableObject& operator=(const vcDistortableObject&) = delete;

    // Version 1.
    void Serialize(CArchive& ar) override;

    virtual bool IsEmpty() const { return false; }
    // A deep copy owned by the caller, or null.
    virtual vcDistortableObject* Clone() const { return nullptr; }
    // The box of the distorted artwork; false when there is none.
    virtual bool GetBounds(geBox2& /*box*/) { return false; }
    // Moves the distorted artwork; the unit-square shape stays.
    virtual void TransformXY(const geMatrix3& /*m*/) {}
    // Lays the artwork out again through the mapping.
    virtual bool ApplyMapping(vdMapper* /*mapper*/) { return false; }
    // The drag preview of the movement tools, in XOR.
    virtual void DrawTransformed(vcCadView* /*view*/, const geMatrix3& /*m*/, uint32_t /*colour*/) {}
    // Unless keepPen, the owner selects its pen first.
    virtual void Draw(vcCadView* /*view*/, const vcCadLayer* /*layer*/, vcCadObject* /*owner*/, bool /*keepPen*/) {}
    // Adds the distorted artwork's contours; false when it has none to give.
    virtual bool AppendContours(vdContourGroup& /*group*/, double /*tolerance*/) { return false; }
    // A hit names the owner (the envelope) in the query's result.
    virtual bool HitTest(vCursorHitQuery& /*query*/, vcCadObject* /*owner*/) { return false; }
    // With any, one point inside is enough; without it every point must be.
    virtual bool IsInBox(const geBox2& /*box*/, bool /*any*/, vcCadView* /*view*/) { return false; }
    // The box the envelope is first laid on.
    virtual bool GetSourceBounds(geBox2& box) { return GetBounds(box); }
};

// The document's default tolerance for new contours: a thousandth of a millimetre.
double vcDefaultContourTolerance();
