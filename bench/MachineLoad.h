// The machine's load when a figure is taken: the one-minute load average and the number of CPUs,
// printed beside each ratio so that a figure from a busy machine reads as one.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

inline std::string BenchMachineLoad()
{
    double load[1] = {-1.0};
    char text[64];
    if (::getloadavg(load, 1) == 1)
        std::snprintf(text, sizeof text, "(load %.1f, %u CPUs)", load[0], std::thread::hardware_concurrency());
    else
        std::snprintf(text, sizeof text, "(load unknown, %u CPUs)", std::thread::hardware_concurrency());
    return text;
}
