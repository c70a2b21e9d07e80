// Text on an arc: bends a one-line text block over the top of a circle or into its inside. It keeps
// the circle (radius 0 for straight text) and the middle of the text's baseline, rebuilds the
// block's baseline from them, and offers seven drag handles: 1 bends over the top, 2 bends into
// the inside, 3 and 4 turn about the centre, 5 and 6 change the radius, 7 moves the text.
#pragma once
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class txtBlock;
class txtLine;

class txtArcText : public CObject {
    DECLARE_SERIAL(txtArcText)
public:
    enum HandleKind { top = 1, bottom = 2, outerStart = 3, outerEnd = 4, innerStart = 5, innerEnd = 6, middle = 7 };

    txtArcText();
    // Straight, centred on the middle of the block's baseline; invalid for a block without lines.
    explicit txtArcText(txtBlock* block);
    // A copy for another block (a line exploded into its own block).
    txtArcText(const txtArcText& source, txtBlock* block);

    // Version 1: radius, stored number, inside flag, centre, arc point.
    void Serialize(CArchive& ar) override;

    bool IsInvalid() const { return m_invalid; }
    void SetOwner(txtBlock* block) { m_owner = block; }
    double GetRadius() const { return m_radius; }
    const gePoint2& GetCentre() const { return m_centre; }
    const gePoint2& GetArcPoint() const { return m_arcPoint; }
    bool IsInside() const { return m_inside; }
    // The first line's distance from the baseline the layout asks for.
    double GetInnerOffset();

    // In drawing coordinates; unset when the handle does not exist in the current state.
    gePoint2 GetHandlePoint(int kind);
    // Handles 1 to 6 only on a one-line block, then 7 on any block; strictly within tolerance.
    bool HitTestHandles(const gePoint2& point, double tolerance, int& kind, gePoint2& handlePoint);
    // Moves a handle to the point (drawing coordinates; unset straightens for handles 1 and 2);
    // the handle's new point, or unset when nothing moved.
    gePoint2 MoveHandle(int kind, const gePoint2& point, bool constrain, const gePoint2& dragStart);
    // The box of handles 1 to 6 that exist, in drawing coordinates.
    geBox2 GetHandleBounds();

    // Lays the block's baseline along the arc (or straight) again.
    void Rebuild();

private:
    txtLine* FirstLine() const;
    double Height();
    double Width();
    gePoint2 Up();
    gePoint2 ChordMidpoint() const;
    double MinimumRadius() { return Width() * 1.001 / (2.0 * 3.14159265358979323846); }
    gePoint2 LocalHandle(int kind);
    void Straighten();
    // Moves centre, arc point and baseline.
    void Shift(const gePoint2& d);
    // Puts the line's start back on the chord line through a and b.
    void KeepStartOn(const gePoint2& a, const gePoint2& b, bool baselineStart);
    gePoint2 Candidate(const gePoint2& p);
    gePoint2 WithinBulge(const gePoint2& candidate);
    gePoint2 MoveTop(const gePoint2& p);
    gePoint2 MoveBottom(const gePoint2& p);
    gePoint2 Rotate(int kind, const gePoint2& p, bool constrain);
    gePoint2 Resize(int kind, const gePoint2& p);
    gePoint2 Move(const gePoint2& p, bool constrain, const gePoint2& dragStart);
    gePoint2 ToDrawing(const gePoint2& p) const;
    gePoint2 ToBlock(const gePoint2& p) const;

    bool m_invalid = false;
    txtBlock* m_owner = nullptr;
    double m_radius = 0.0;
    gePoint2 m_centre;
    gePoint2 m_arcPoint;
    double m_stored = 0.0;
    bool m_inside = false;
    double m_height = -1.0;
};
