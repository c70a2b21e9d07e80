// What the geometry benchmarks share: test shapes given as rings of points, turned into contour
// groups, and a console reporter that keeps each benchmark's time so that the ratios against a
// reference measured in the same run can be printed at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

using BenchRing = std::vector<std::pair<double, double>>;

// A wavy outline about the origin (radius 100, the waves' amplitude and count given) of that many
// segments, and round holes (clockwise) of that radius and segment count about the centres.
inline std::vector<BenchRing> BenchWavyShape(int segments, double amplitude, int waves,
                                             const std::vector<std::pair<double, double>>& holeCentres,
                                             int holeSegments, double holeRadius)
{
    constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
    std::vector<BenchRing> out;
    BenchRing outline;
    for (int i = 0; i < segments; ++i) {
        const double a = kTwoPi * i / segments, r = 100.0 + amplitude * std::sin(a * waves);
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    out.push_back(outline);
    for (const auto& [cx, cy] : holeCentres) {
        BenchRing hole;
        for (int i = 0; i < holeSegments; ++i) {
            const double a = -kTwoPi * i / holeSegments;
            hole.emplace_back(cx + holeRadius * std::cos(a), cy + holeRadius * std::sin(a));
        }
        out.push_back(hole);
    }
    return out;
}

// One closed line contour per ring.
inline std::unique_ptr<vdContourGroup> BenchContourGroup(const std::vector<BenchRing>& rings, double tolerance)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (const BenchRing& r : rings) {
        auto* c = new vdContour(0, tolerance);
        c->MoveTo(r[0].first, r[0].second);
        for (size_t i = 1; i <= r.size(); ++i)
            c->LineTo(r[i % r.size()].first, r[i % r.size()].second);
        group->AddContour(c);
    }
    return group;
}

// The usual table; Finalize of a subclass prints its ratios from Time().
class BenchTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

protected:
    double Time(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0.0 : found->second;
    }
    const std::map<std::string, double>& Times() const { return m_times; }

private:
    std::map<std::string, double> m_times;
};

// Runs the benchmarks the command line selects through the reporter.
inline int BenchMain(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
