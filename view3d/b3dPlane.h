// A rectangle in space (an origin and two edges), drawn as a translucent lit quad or as its
// outline only, with an optional grid of lines over it. Stored in archives.
#pragma once
#include <cstdint>

#include "geometry/b3dDrawable.h"

class b3dPlane : public b3dDrawable {
    DECLARE_SERIAL(b3dPlane)
public:
    b3dPlane() = default;

    void Serialize(CArchive& ar) override;
    // Modes 0 and 2 walk the outline along U first when facing (V first otherwise), mode 1 the
    // other way round; any other mode draws nothing.
    bool Draw(b3dGraphicsView* view) override;
    // The corners at the origin and at the ends of both edges, lifted a little along the normal.
    void ComputeBoundingBox() override;
    // The grid at the given spacing: lines across U at every spacing step, and across V; unless
    // exact, a remainder above 5 % of the spacing adds one line beyond the edge. Nothing for a
    // spacing that is not above 0 or would give more than 100,000 lines.
    bool DrawGrid(b3dGraphicsView* view, double spacing) const;

    // The closed outline: five points from the origin back to it.
    bool GetOutline(gePoint3 walk[5]) const;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const gePoint3& GetNormal() const { return m_normal; }
    void SetNormal(const gePoint3& normal) { m_normal = normal; InvalidateBoundingBox(); }
    bool IsFacing() const { return m_facing; }
    void SetFacing(bool on) { m_facing = on; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour & 0xFFFFFFu; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    bool IsGridShown() const { return m_gridShown; }
    double GetGridSpacing() const { return m_gridSpacing; }
    bool IsGridExact() const { return m_gridExact; }
    uint32_t GetGridColour() const { return m_gridColour; }
    void SetGrid(bool shown, double spacing, bool exact, uint32_t colour);
    const gePoint3& GetOrigin() const { return m_origin; }
    const gePoint3& GetUAxis() const { return m_uAxis; }
    double GetULength() const { return m_uLength; }
    const gePoint3& GetVAxis() const { return m_vAxis; }
    double GetVLength() const { return m_vLength; }
    void SetFrame(const gePoint3& origin, const gePoint3& uAxis, double uLength, const gePoint3& vAxis, double vLength);
    bool IsOutlineOnly() const { return m_outlineOnly; }
    void SetOutlineOnly(bool on) { m_outlineOnly = on; }
    bool IsOutlineToo() const { return m_outlineToo; }
    void SetOutlineToo(bool on) { m_outlineToo = on; }

private:
    int32_t m_mode = 2;
    gePoint3 m_normal{0, 0, 1};
    bool m_facing = true;
    uint32_t m_colour = 0xC8C8C8;
    float m_opacity = 0.5f;
    bool m_gridShown = false;
    double m_gridSpacing = 1.0;
    bool m_gridExact = false;
    uint32_t m_gridColour = 0x646464;
    gePoint3 m_origin{0, 0, 0};
    gePoint3 m_uAxis{1, 0, 0};
    double m_uLength = 100.0;
    gePoint3 m_vAxis{0, 1, 0};
    double m_vLength = 100.0;
    bool m_outlineOnly = false;
    bool m_outlineToo = false;
};
