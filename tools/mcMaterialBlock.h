// The job's block of material: its units (the job's units), its box in job coordinates, where the
// XY datum lies on the block and where Z = 0 lies. The application holds the one block of the job;
// the project file stores it ("MaterialSize") and the new-job settings keep the last one defined.
#pragma once
#include <string>

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class mcMaterialBlock : public CObject {
    DECLARE_SERIAL(mcMaterialBlock)

public:
    // Where the XY datum lies on the block.
    enum XYOrigin { XYBottomLeft = 0, XYBottomRight = 1, XYTopRight = 2, XYTopLeft = 3, XYCentre = 4 };
    // Where Z = 0 lies: the top surface (box Z -T..0), the middle (-T/2..T/2) or the table (0..T).
    // Any other mode gives the range 0..0 where a range is made from a thickness.
    enum ZOrigin { ZSurface = 0, ZMiddle = 1, ZTable = 2 };

    // An empty box in inches, datum bottom left, Z = 0 on the surface.
    mcMaterialBlock();
    mcMaterialBlock(const mcMaterialBlock& other);
    // Copies the units, both modes and the box.
    mcMaterialBlock& operator=(const mcMaterialBlock& other);
    ~mcMaterialBlock() override;

    // The box spans the two corners in whatever order they are given.
    void SetBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
    void ClearBox();
    bool IsEmpty() const { return m_box.IsEmpty(); }
    const geBox3& GetBox() const { return m_box; }

    bool IsMetric() const { return m_metric; }
    void SetMetric(bool metric) { m_metric = metric; }
    int GetXYOriginMode() const { return m_xyOrigin; }
    int GetZOriginMode() const { return m_zOrigin; }

    // Size along X, Y and Z (maximum minus minimum); 0 while the box is empty.
    double GetWidth() const { return m_box.GetWidth(); }
    double GetHeight() const { return m_box.GetHeight(); }
    double GetThickness() const { return m_box.GetDepth(); }

    // Z of the top surface in the origin's frame (0 while empty or for an unknown Z mode).
    double GetSurfaceZ() const;
    // z measured from the top surface (negative below it) in the origin's frame; 0 for an unknown
    // Z mode.
    double MaterialZToOriginZ(double z) const;
    // A depth below the top surface as a Z in the origin's frame, and back.
    double DepthToOriginZ(double depth) const { return MaterialZToOriginZ(-depth); }
    double OriginZToDepth(double z) const;

    // The datum point on the box; both coordinates geUnset while the box is empty.
    gePoint2 GetXYOrigin() const;
    // The bottom-left corner of a block of that size whose datum (by this block's XY mode) is at
    // datum, and the inverse.
    gePoint2 OriginToCorner(double width, double height, const gePoint2& datum) const;
    gePoint2 CornerToOrigin(double width, double height, const gePoint2& corner) const;

    // Sets units, modes and box; false, changing nothing, unless width, height and thickness are
    // all above 0.
    bool Define(bool metric, double width, double height, double thickness, int xyOrigin,
                const gePoint2& datum, int zOrigin);
    // Keeps X and Y and makes the Z range of the current Z mode; false for a thickness of 0 or
    // less or an empty box.
    bool SetThickness(double thickness);
    void SetZOrigin(int zOrigin);
    // Changes the units; with scale every coordinate of a set-up block is converted as well.
    void SetUnits(bool metric, bool scale);

    // Writes nothing while the box is empty.
    void SaveToRegistry(const std::wstring& section) const;
    // Missing values keep the units and modes and give a 250 x 250 x 10 mm (10 x 10 x 0.5 in)
    // block from Z 0 up; older settings' "ZOriginOnSurface" and "XYOriginInBlc" are understood.
    void LoadFromRegistry(const std::wstring& section);

    // Version 5. Reads every version up to 5; a later one throws and leaves the block unchanged.
    void Serialize(CArchive& ar) override;

private:
    bool m_metric = false;
    geBox3 m_box;
    int m_xyOrigin = XYBottomLeft;
    int m_zOrigin = ZSurface;
};

// The job's one material block, held by the application (mcJobServices). Stops the program with a
// message naming what is missing when the installed services hold none.
mcMaterialBlock& GetJobMaterialBlock();
