// What the tools and the floors above them ask of the application about the open job: its one
// material block and the machine shown around it. The application's services play this role
// beside utAppServices; a test program installs services that play it too.
#pragma once
#include "util/utAppServices.h"

class mcMaterialBlock;
class mcMachineProperties;

class mcJobServices {
public:
    virtual ~mcJobServices() = default;
    // The job's one material block (never none).
    virtual mcMaterialBlock& GetJobMaterialBlock() = 0;
    // The machine bed shown around the job; null until one is created.
    virtual mcMachineProperties* GetMachineProperties() const = 0;
};

// The installed services as the job's: null when none are installed or they play no such role.
inline mcJobServices* mcFindJobServices()
{
    return FindAppRole<mcJobServices>();
}
