// A console reporter for benchmarks measured against a reference in the same run: the usual table,
// then the median time of one benchmark as a ratio of the reference's median.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    MedianRatioReporter(std::string measured, std::string reference)
        : m_measured(std::move(measured)), m_reference(std::move(reference))
    {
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
        const double reference = m_times[m_reference];
        if (reference > 0.0)
            std::printf("%s / %s: %.2f\n", m_measured.c_str(), m_reference.c_str(), m_times[m_measured] / reference);
    }

private:
    std::string m_measured;
    std::string m_reference;
    std::map<std::string, double> m_times;
};
