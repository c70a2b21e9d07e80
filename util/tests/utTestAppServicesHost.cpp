/*
 * Builds the shared services on the first call, so the static initialiser below can install them.
 */
#include "util/tests/utTestAppServices.h"

utTestAppServices& TestAppServices()
{
    static utTestAppServices services;
    return services;
}

namespace {
[[maybe_unused]] ::testing::Environment* const g_host = utInstallAppServicesForTests(TestAppServices());
}  // namespace
