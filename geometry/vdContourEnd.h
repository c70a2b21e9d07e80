// One end of an open contour while open contours are joined end to end. The two records of a contour
// are partners and share its pointer until the contour is joined into another or handed out.
#pragma once
#include "geometry/gePoint3.h"
#include "util/utUuid.h"

class vdContour;
class veEntityGroup;

enum vdContourEndState {
    vdEndStart = 0,   // the contour's start
    vdEndEnd = 1,     // the contour's end
    vdEndUsed = 2,    // joined to another end, or the end of a contour that closed
    vdEndClosed = 3,  // the start of a contour that closed
};

class vdContourEnd {
public:
    // Without a partner the record stands for the contour's start; with one, for its end, and the two
    // become partners. The distance is measured from ref to this end.
    void Init(vdContour* contour, const gePoint3& ref, vdContourEnd* partner);

    gePoint3 GetPoint() const;
    // Whether this end may be joined to other within tol; the squared distance is written when asked.
    bool CanJoin(const vdContourEnd& other, double tol, bool allowSameEnd, double* distance2, bool skipDirectionTest) const;
    // Appends the start-side contour to the end-side one (reversing one when both are starts or both
    // ends); the UUIDs of appended contours go into group when given.
    bool JoinWith(vdContourEnd& other, veEntityGroup* group);
    // The contour, cleared from this record and its partner; owned by the caller.
    vdContour* TakeContour();
    void DeleteContour();

    vdContour* GetContour() const { return m_contour; }
    int GetEnd() const { return m_end; }
    double GetDistance() const { return m_distance; }
    vdContourEnd* GetPartner() const { return m_partner; }
    const UUID& GetUuid() const { return m_uuid; }

private:
    vdContour* m_contour = nullptr;
    int m_end = vdEndStart;
    double m_distance = 0.0;
    vdContourEnd* m_partner = nullptr;
    UUID m_uuid{};
};
