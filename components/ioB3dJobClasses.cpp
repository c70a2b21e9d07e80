/*
 * Keeps one program-wide pointer to the job classes, null until one is installed; the pointer is
 * not owned, so installed classes must outlive their use.
 */
#include "components/ioB3dJobClasses.h"

#include <utility>

namespace {
const ioB3dJobClasses*& Installed()
{
    static const ioB3dJobClasses* installed = nullptr;
    return installed;
}
}  // namespace

const ioB3dJobClasses* ioGetB3dJobClasses() { return Installed(); }

const ioB3dJobClasses* ioInstallB3dJobClasses(const ioB3dJobClasses* classes)
{
    return std::exchange(Installed(), classes);
}
