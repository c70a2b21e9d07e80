// The offsetting tests draw in millimetres, and the job's units set the offsetting tolerances:
// every test of the program runs in a millimetre job (registered once, whichever files include it).
#pragma once
#include <gtest/gtest.h>

#include "util/tests/utTestAppServices.h"

class vdMillimetreJob : public ::testing::Environment {
    void SetUp() override { TestAppServices().SetJobMetric(true); }
};
[[maybe_unused]] inline ::testing::Environment* const g_vdMillimetreJob =
    ::testing::AddGlobalTestEnvironment(new vdMillimetreJob);
