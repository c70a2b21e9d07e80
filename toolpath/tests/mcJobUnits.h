// Sets the job's units for the lifetime of the object and puts the old ones back after.
#pragma once
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

class mcScopedJobUnits {
public:
    explicit mcScopedJobUnits(bool mm) : m_old(GetJobMaterialBlock().IsMetric()) { Set(mm); }
    ~mcScopedJobUnits() { Set(m_old); }
    mcScopedJobUnits(const mcScopedJobUnits&) = delete;
    mcScopedJobUnits& operator=(const mcScopedJobUnits&) = delete;
    static void Set(bool mm) { GetJobMaterialBlock().SetMetric(mm); }

private:
    bool m_old;
};
