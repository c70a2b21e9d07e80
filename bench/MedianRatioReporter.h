// A console reporter for benchmarks measured against a reference in the same run: the usual table,
// then the median time of one benchmark as a ratio of the reference's median, with the machine's
// load beside it.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/MachineLoad.h"

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    MedianRatioReporter(std::string measured, std::string reference)
    {
        AddPair(std::move(measured), std::move(reference));
    }
    // One more ratio to print, after the others.
    void AddPair(std::string measured, std::string reference)
    {
        m_pairs.emplace_back(std::move(measured), std::move(reference));
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [measured, name] : m_pairs) {
            const double reference = m_times[name];
            if (reference > 0.0)
                std::printf("%s / %s: %.2f %s\n", measured.c_str(), name.c_str(), m_times[measured] / reference,
                            BenchMachineLoad().c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_times;
};
