#pragma once
// The convex parts a tolerance band is built from in band mode: discs and ring sectors at the
// vertices, trapezoids (or triangles, when they fold over) along the segments.

#include "externallibs/powerapx/src/apx_primitives.h"

namespace apx {

struct ApxVertex;

class TPart {
public:
    enum Type { kDisc = 1, kRing = 2, kTriangle = 3, kQuad = 4 };
    TPart(int type, ApxVertex* vertex) : type(type), vertex(vertex) {}
    virtual ~TPart() = default;
    TPart(const TPart&) = delete;
    TPart& operator=(const TPart&) = delete;

    // Shrinks the part by 0.8; false when it has become degenerate.
    virtual bool Shrink() = 0;
    // Pulls the part in so that it reaches no farther than x.
    virtual void ClipTo(Pt x, int side) = 0;
    // Squared measure used to pick which of two overlapping parts to shrink.
    virtual double Size(int which, int mode) const = 0;
    // Squared length of the side edge at one end.
    virtual double EndSize(int which) const = 0;

    int type;
    int reserved = 0;
    ApxVertex* vertex;  // not owned
};

class TDisc : public TPart {
public:
    TDisc(ApxVertex* v, Pt a, Pt b, double w);
    bool Shrink() override;
    void ClipTo(Pt x, int side) override;
    double Size(int which, int mode) const override;
    double EndSize(int which) const override;
    Pt Centre() const;
    double Radius() const { return Len(a - Centre()); }
    Arc AsArc() const { return {Centre(), a, b, ccw}; }

    Pt a, b;
    bool ccw = false;
};

class TRing : public TPart {
public:
    TRing(ApxVertex* v, Pt a, Pt b, double wl, double wr);
    bool Shrink() override;
    void ClipTo(Pt x, int side) override;
    double Size(int which, int mode) const override;
    double EndSize(int which) const override;
    Pt Centre() const;
    Arc InnerArc() const { return {Centre(), i1, i2, ccw}; }
    Arc OuterArc() const { return {Centre(), o1, o2, ccw}; }

    Pt i1, i2, o1, o2;
    bool ccw = false;
};

class TTrapez : public TPart {
public:
    // Part of a two-sided band of width w along v0 -> v1.
    TTrapez(ApxVertex* v0, ApxVertex* v1, double w);
    // Part of a one-sided band; ok is cleared when the part is degenerate.
    TTrapez(ApxVertex* v0, ApxVertex* v1, double wl, double wr, bool& ok);
    // Folds a crossed quadrilateral into a triangle. False when the part is degenerate, which
    // includes side edges that are parallel so that no apex exists (the part then stays as it is).
    bool Repair(double w);
    bool Shrink() override;
    void ClipTo(Pt x, int side) override;
    double Size(int which, int mode) const override;
    double EndSize(int which) const override;
    bool IsTriangle() const { return type == kTriangle; }
    Pt Apex() const { return f1; }

    Pt c1, c2, f1, f2;
    bool clipped = false;
    bool broken = false;  // side edges parallel on a folded part: no apex could be found
    ApxVertex* next;      // the vertex at the far end of the segment (not owned)

private:
    double Height(Pt f) const;
};

// The corner at distance w from the segment's line at vertex v, whose segment has the normal n.
Pt TrapezCorner(const ApxVertex* v, Pt n, double w);

}  // namespace apx
