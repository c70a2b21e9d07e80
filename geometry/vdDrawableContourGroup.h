// A contour group shown in the 3D view as flat polylines at one height in one colour. Objects of
// this class come from stored files (dynamic creation when one is read).
#pragma once
#include <cstdint>

#include "geometry/b3dDrawable.h"

class vdContourGroup;

class vdDrawableContourGroup : public b3dDrawable {
    DECLARE_SERIAL(vdDrawableContourGroup)
public:
    // No group, tolerance 0, height 0, colour 0.
    vdDrawableContourGroup() = default;
    ~vdDrawableContourGroup() override;

    // Version 1: the group as an archive object, chord tolerance, height, colour. The drawable's
    // own state (box, visibility, scene) is not stored.
    void Serialize(CArchive& ar) override;
    // Without a group: true, nothing drawn; without a view: false. Every contour is flattened at
    // the chord tolerance and drawn as one strip at the height in the colour.
    bool Draw(b3dGraphicsView* view) override;
    // The group's extents at height - 0.0001; left unset when the group has none.
    void ComputeBoundingBox() override;

    const vdContourGroup* GetGroup() const { return m_group; }
    // Takes the group over (deleting the one held) and empties the cached box.
    void SetGroup(vdContourGroup* group);
    // Millimetres; in an inch job the stored value is converted when drawing. At or below 0 the
    // contours' own tolerances are used.
    double GetChordTolerance() const { return m_chordTolerance; }
    void SetChordTolerance(double tol) { m_chordTolerance = tol; }
    double GetHeight() const { return m_height; }
    void SetHeight(double z);
    // 0x00BBGGRR.
    int32_t GetColour() const { return m_colour; }
    void SetColour(int32_t colour) { m_colour = colour; }

    // The tolerance the contours are flattened at in the current job's units.
    double GetJobChordTolerance() const;

private:
    vdContourGroup* m_group = nullptr;
    double m_chordTolerance = 0.0;
    double m_height = 0.0;
    int32_t m_colour = 0;
};
