// Cut ordering of 10,000 point segments scattered in random order: the tour option (8), the grid
// options tried together (the empty option list), and a reference measured in the same run, 2-opt
// and Or-opt improvement of a nearest-neighbour path (only the improvement is timed). Each reports
// its closed travel; at the end the travel and the time of each are printed as ratios of the
// reference's.
#include <benchmark/benchmark.h>

#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Optimiser.h"
#include "geometry/tests/mcTourReference.h"

#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 10000;
const mcTPO_Point kStart{0, 0, 0, 0};

struct Job {
    std::deque<mcTPO_Segment> items;
    std::vector<mcTPO_Segment*> segments;
    Job()
    {
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> coord(0, 1000);
        for (int i = 0; i < kCount; ++i) {
            mcTPO_Segment& s = items.emplace_back();
            const float x = coord(random), y = coord(random);
            s.m_start = s.m_end = {x, y, 0, 0};
            s.m_extents = geBox2({x, y}, {x, y});
            segments.push_back(&s);
        }
    }
};

const Job& TheJob()
{
    static const Job job;
    return job;
}

void Order(benchmark::State& state, std::initializer_list<int> options)
{
    mcSequencingData data;
    for (int o : options)
        data.SetOption(o, true);
    double travel = 0;
    for (auto _ : state) {
        mcTPO_Optimiser opt;
        if (!opt.Optimise(TheJob().segments, data, kStart))
            state.SkipWithError("ordering failed");
        travel = opt.GetTourLength(kStart);
    }
    state.counters["travel"] = travel;
}

void BM_TourOption(benchmark::State& state)
{
    Order(state, {mcSeqTour});
}

void BM_GridOptions(benchmark::State& state)
{
    Order(state, {});
}

// The same open path as the tour orderer's: from the start through every segment to the one that
// leaves off farthest away.
void BM_Reference(benchmark::State& state)
{
    const auto& segs = TheJob().segments;
    std::vector<mcTPO_Segment*> list = segs;
    size_t far = 0;
    for (size_t i = 1; i < list.size(); ++i)
        if (mcTPO_DistanceSquaredXY(kStart, list[i]->m_end) > mcTPO_DistanceSquaredXY(kStart, list[far]->m_end))
            far = i;
    std::rotate(list.begin() + far, list.begin() + far + 1, list.end());
    std::vector<mcTourKitPoint> points{{kStart.x, kStart.y}};
    for (const mcTPO_Segment* s : list)
        points.push_back({(double(s->m_start.x) + s->m_end.x) / 2, (double(s->m_start.y) + s->m_end.y) / 2});
    double travel = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> path = tour_reference::NearestNeighbourPath(points);
        state.ResumeTiming();
        tour_reference::Improve(points, tour_reference::Neighbours(points, 10), path);
        std::vector<mcTPO_Segment*> order;
        for (size_t i = 1; i < path.size(); ++i)
            order.push_back(list[path[i] - 1]);
        travel = mcTPO_Base::TravelLength(order, kStart);
    }
    state.counters["travel"] = travel;
}

BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TourOption)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridOptions)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table, then each ordering's travel and time as ratios of the reference's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto travel = run.counters.find("travel");
            m_results[run.benchmark_name()] = {run.GetAdjustedRealTime(),
                                               travel == run.counters.end() ? 0.0 : double(travel->second)};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ref = m_results.find("BM_Reference/iterations:3");
        if (ref == m_results.end() || ref->second.first <= 0.0 || ref->second.second <= 0.0)
            return;
        for (const auto& [name, result] : m_results)
            if (name != ref->first)
                std::printf("%s / reference: travel %.3f, time %.2f\n", name.c_str(),
                            result.second / ref->second.second, result.first / ref->second.first);
    }

private:
    std::map<std::string, std::pair<double, double>> m_results; // time, travel
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
