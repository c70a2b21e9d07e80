// The application services of the test programs of the tools and the floors above them in the
// computing core: those of utTestAppServices plus the job's role (mcJobServices): its material
// block, whose units are the job's units, and no machine; and a count of open jobs.
#pragma once
#include "tools/mcJobServices.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestAppServices.h"

class mcTestAppServices : public utTestAppServices, public mcJobServices {
public:
    bool IsJobMetric() const override { return m_block.IsMetric(); }
    mcMaterialBlock& GetJobMaterialBlock() override { return m_block; }
    mcMachineProperties* GetMachineProperties() const override { return nullptr; }
    bool HasOpenCadDoc() const override { return m_openJobs > 0; }
    void OpenJob(bool open) { m_openJobs += open ? 1 : -1; }

private:
    mcMaterialBlock m_block;
    int m_openJobs = 0;
};

// The services these test programs run with, installed before the first test
// (mcTestAppServicesHost.cpp).
mcTestAppServices& McTestAppServices();
