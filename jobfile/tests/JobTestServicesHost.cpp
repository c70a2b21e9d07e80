// The services the job-file tests run with: those of the core's test programs, taking the units of
// the job being run as the job runner's do, and holding no material block, so that anything
// below the job runner that still asked for the program's block would stop the tests.
#include "jobfile/JobRun.h"
#include "util/tests/utTestAppServices.h"

namespace {
class JobTestServices : public utTestAppServices, public jobfile::JobUnitsHost {
public:
    void SetJobMetric(bool metric) override { utTestAppServices::SetJobMetric(metric); }
};

JobTestServices& Services()
{
    static JobTestServices services;
    return services;
}

[[maybe_unused]] ::testing::Environment* const g_host = utInstallAppServicesForTests(Services());
}  // namespace
