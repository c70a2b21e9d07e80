// Feeds a contour's flattened points to a curve approximation as the vertices of its current curve.
#pragma once
#include "geometry/vdSpan.h"

namespace apx {
class CurveApproximation;
}

// What the callback needs: the approximation, and whether the curve's first point went in yet.
struct vdApxVertexFeed {
    apx::CurveApproximation* approximation = nullptr;
    bool started = false;
};

// The flatten callback (userData: a vdApxVertexFeed). The first point of the first span goes in,
// then every point after a span's start, so the joints between spans are not repeated.
bool vdApxVertexCallback(const gePoint3& point, int code, const vdSpan* span, int kind, void* userData);
