// A sink for the DXF benchmarks that keeps nothing of the primitives it is handed, so that the
// reading of a drawing is timed apart from the making of its objects. It counts the circles.
#pragma once

#include "import/reader/dxfGeometrySink.h"

#include <cstddef>

struct DxfNullSink : dxfGeometrySink {
    std::size_t circles = 0;
    void AddLayer(const std::wstring&, uint32_t) override {}
    void SetCurrentLayer(const std::wstring&) override {}
    void PlineProc(const std::vector<dxfVertex>&, bool, const gePoint3&, double) override {}
    void CircleProc(const gePoint3&, double, const gePoint3&) override { ++circles; }
    void ArcProc(const gePoint3&, double, const gePoint3&, const gePoint3&, double) override {}
    void ArcProc(const gePoint3&, const gePoint3&, const gePoint3&) override {}
    void ShellProc(const std::vector<gePoint3>&, const std::vector<int32_t>&) override {}
    void PolylineOut(const std::vector<gePoint3>&) override {}
};
