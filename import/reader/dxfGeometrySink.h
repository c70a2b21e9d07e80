// The primitives a DXF drawing is broken into, in world coordinates of the drawing, handed to
// whoever builds the program's geometry from them. Nothing here knows how the file is read.
#pragma once

#include "geometry/gePoint3.h"

#include <cstdint>
#include <string>
#include <vector>

// One vertex of a light-weight polyline; the bulge belongs to the segment that starts here.
struct dxfVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

class dxfGeometrySink {
public:
    virtual ~dxfGeometrySink() = default;

    // A layer of the drawing's layer table, in table order; colour is red + 256 green + 65536 blue.
    virtual void AddLayer(const std::wstring& name, uint32_t colour) = 0;
    // The layer of the entities that follow.
    virtual void SetCurrentLayer(const std::wstring& name) = 0;

    // A light-weight polyline in its plane (normal), at its elevation.
    virtual void PlineProc(const std::vector<dxfVertex>& vertices, bool closed, const gePoint3& normal,
                           double elevation) = 0;
    virtual void CircleProc(const gePoint3& centre, double radius, const gePoint3& normal) = 0;
    // Centre form: the start direction and the signed sweep in radians, counter-clockwise about
    // the normal.
    virtual void ArcProc(const gePoint3& centre, double radius, const gePoint3& normal,
                         const gePoint3& startVector, double sweep) = 0;
    // Three-point form: the second point lies on the arc between start and end.
    virtual void ArcProc(const gePoint3& start, const gePoint3& middle, const gePoint3& end) = 0;
    // Faces: a count c (negative for a hole loop) followed by c indices into the vertices.
    virtual void ShellProc(const std::vector<gePoint3>& vertices, const std::vector<int32_t>& faces) = 0;
    // A polyline of straight pieces (lines, tessellated curves).
    virtual void PolylineOut(const std::vector<gePoint3>& points) = 0;
};
