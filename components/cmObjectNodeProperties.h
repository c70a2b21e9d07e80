// What a component node is as data: identity, name, how its height combines with what lies below
// it, height scale and base, colour, visibility, the optional tilt and fade planes, its transform
// and bounds, its parent link and the GUID of its 2D preview object. The same fields travel as a
// block inside the tagged component records.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePlane.h"
#include "geometry/gePoint2.h"
#include "util/utUuid.h"

class cmObjectNode;
class tfStreamIO;
class utParameterList;

// No height, in every grid and lookup of the components.
inline constexpr float cmNoHeight = 9999999.0f;
// No colour.
inline constexpr uint32_t cmNoColour = 0xFEFFFFFF;

enum cmCombineMode { cmCombineAdd = 0, cmCombineSubtract = 1, cmCombineMergeHigh = 2, cmCombineMergeLow = 3,
                     cmCombineMultiply = 4 };
enum cmColourMode { cmColourIncoming = 0, cmColourOwn = 1, cmColourTexture = 2, cmColourChildren = 3 };

// Field groups of CopyFrom and CopyTo.
enum : unsigned {
    cmCopyGuid = 0x1, cmCopyName = 0x2, cmCopyCombineMode = 0x4, cmCopyColour = 0x8, cmCopyScales = 0x10,
    cmCopyTilt = 0x20, cmCopyFade = 0x40, cmCopyParameters = 0x80, cmCopyGeometry = 0x100,
    cmCopyParent = 0x200, cmCopyVisible = 0x400, cmCopyAll = 0x7FF
};

// A GUID (16 bytes, its stored byte order) and a 3 x 3 matrix (nine doubles row by row) in the
// tagged form of the component files.
bool cmWriteTaggedGuid(tfStreamIO* stream, const GUID& guid);
bool cmReadTaggedGuid(tfStreamIO* stream, GUID& guid);
bool cmWriteTaggedMatrix(tfStreamIO* stream, const geMatrix3& matrix);
bool cmReadTaggedMatrix(tfStreamIO* stream, geMatrix3& matrix);

class cmObjectNodeProperties {
public:
    cmObjectNodeProperties();
    virtual ~cmObjectNodeProperties();
    cmObjectNodeProperties(const cmObjectNodeProperties&) = delete;
    cmObjectNodeProperties& operator=(const cmObjectNodeProperties&) = delete;

    virtual void SetName(const std::wstring& name);
    virtual void SetGuid(const GUID& guid);
    virtual void SetCombineMode(int mode);
    // Kept divided by the XY scale, so that the base grows with the node's size.
    virtual void SetBaseHeight(float height);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const { return m_visible; }
    virtual bool IsTiltActive() const { return m_tiltOn && m_tiltPlane; }
    virtual void SetTiltOn(bool on);
    virtual bool GetTiltOn() const { return m_tiltOn; }
    // Points in parent coordinates; false for unset or coincident points.
    virtual bool SetTilt(const gePoint2& start, const gePoint2& end, double angle);
    virtual bool IsFadeActive() const { return m_fadeOn && m_fadePlane; }
    virtual void SetFadeOn(bool on);
    virtual bool GetFadeOn() const { return m_fadeOn; }
    virtual bool SetFade(const gePoint2& start, const gePoint2& end, double amount);
    virtual void SetWorkingRenderMark(bool mark) { m_workingRenderMark = mark; }

    const GUID& GetGuid() const { return m_guid; }
    const std::wstring& GetName() const { return m_name; }
    int GetCombineMode() const { return m_combineMode; }
    bool IsPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(bool placeholder) { m_placeholder = placeholder; }
    bool GetWorkingRenderMark() const { return m_workingRenderMark; }
    float GetHeightScale() const { return m_heightScale; }
    void SetHeightScale(float scale) { m_heightScale = scale; }
    float GetBaseHeight() const { return m_baseHeight; }
    float GetXYScale() const { return m_xyScale; }
    float GetScaledBaseHeight() const { return m_xyScale * m_baseHeight; }
    int GetColourMode() const { return m_colourMode; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    double GetTiltAngle() const { return m_tiltAngle; }
    const gePoint2& GetTiltStart() const { return m_tiltStart; }
    const gePoint2& GetTiltEnd() const { return m_tiltEnd; }
    const gePlane* GetTiltPlane() const { return m_tiltPlane.get(); }
    double GetFadeAmount() const { return m_fadeAmount; }
    const gePoint2& GetFadeStart() const { return m_fadeStart; }
    const gePoint2& GetFadeEnd() const { return m_fadeEnd; }
    const gePlane* GetFadePlane() const { return m_fadePlane.get(); }
    const geMatrix3& GetTransform() const { return m_transform; }
    const geMatrix3& GetInverseTransform() const { return m_inverse; }
    const geBox2& GetLocalExtents() const { return m_localExtents; }
    const geBox2& GetBounds() const { return m_bounds; }
    cmObjectNode* GetParent() const { return m_parent; }
    const GUID& GetParentGuid() const { return m_parentGuid; }
    void SetPreviewObjectId(const GUID& guid) { m_previewGuid = guid; }
    const GUID& GetPreviewObjectId() const { return m_previewGuid; }
    bool HasPreviewObject() const { return !utIsNilUuid(m_previewGuid); }
    float GetMinimumHeight() const { return m_minHeight; }
    float GetMaximumHeight() const { return m_maxHeight; }
    utParameterList* GetParameters() const { return m_parameters.get(); }
    // Creates the list when asked and there is none.
    utParameterList* GetParameters(bool create);

    bool HasActiveTilt() const;
    bool HasActiveFade() const;
    // 1 / the node-coordinate length of a world unit vector along start -> end (1 when undefined).
    double GetTiltScaleFactor(const gePoint2& start, const gePoint2& end) const;
    // Identity transform and inverse, empty extents and bounds.
    void ResetGeometry();

    void CopyFrom(const cmObjectNodeProperties* other, unsigned flags);
    void CopyTo(cmObjectNodeProperties* other, unsigned flags) const;

    // The tagged block, version 1; results are the tagged-record codes.
    uint32_t GetTaggedSize() const;
    int WriteTagged(tfStreamIO* stream) const;
    int ReadTagged(tfStreamIO* stream);

protected:
    // The planes from the stored node-coordinate points and values.
    void RebuildTiltPlane();
    void RebuildFadePlane();
    // A transform and inverse just read from a file: false when the transform holds a non-finite
    // value or cannot be inverted. A stored inverse that does not undo the transform is replaced
    // by the transform's own; one that does is kept as stored.
    bool TakeStoredTransform();
    // The tilt and fade of points read in node coordinates, kept as read: the angle (clamped to
    // +-80 degrees) or amount (clamped to [0, 1]) is set and the plane built. False, with nothing
    // changed, when the points are unset or coincide in parent coordinates.
    bool TakeStoredTilt(double angle);
    bool TakeStoredFade(double amount);

    GUID m_guid;
    std::wstring m_name;
    int32_t m_combineMode = cmCombineMergeHigh;
    bool m_placeholder = false;
    bool m_visible = true;
    bool m_workingRenderMark = false;
    float m_heightScale = 1.0f;
    float m_baseHeight = 0.0f;
    float m_xyScale = 1.0f;
    int32_t m_colourMode = cmColourIncoming;
    uint32_t m_colour = 0x7F7F7F;
    bool m_tiltOn = false;
    double m_tiltAngle = 0.0;
    gePoint2 m_tiltStart, m_tiltEnd;
    std::unique_ptr<gePlane> m_tiltPlane;
    bool m_fadeOn = false;
    double m_fadeAmount = 0.5;
    gePoint2 m_fadeStart, m_fadeEnd;
    std::unique_ptr<gePlane> m_fadePlane;
    geMatrix3 m_transform = geMatrix3::Identity();
    geMatrix3 m_inverse = geMatrix3::Identity();
    geBox2 m_localExtents;
    geBox2 m_bounds;
    cmObjectNode* m_parent = nullptr;
    GUID m_parentGuid;
    GUID m_previewGuid;
    float m_minHeight = cmNoHeight;
    float m_maxHeight = cmNoHeight;
    std::unique_ptr<utParameterList> m_parameters;
};
