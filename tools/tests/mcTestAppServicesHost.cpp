/*
 * Creates the shared test services on first use and installs them during static initialisation.
 */
#include "tools/tests/mcTestAppServices.h"

mcTestAppServices& McTestAppServices()
{
    static mcTestAppServices services;
    return services;
}

namespace {
[[maybe_unused]] ::testing::Environment* const g_host = utInstallAppServicesForTests(McTestAppServices());
}  // namespace
