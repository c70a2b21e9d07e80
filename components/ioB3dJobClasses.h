// The job's own classes that a 3D design file holds and that live on floors above the components:
// the toolpath kinds and the material block. The toolpath floor installs its answer when the
// program starts; without one, a file that holds toolpaths or a material block is refused.
#pragma once

class CObject;
struct CRuntimeClass;

class ioB3dJobClasses {
public:
    virtual ~ioB3dJobClasses() = default;
    // The class every stored toolpath derives from.
    virtual const CRuntimeClass* GetToolpathClass() const = 0;
    virtual const CRuntimeClass* GetMaterialBlockClass() const = 0;
    // Copies a block read from a file into the caller's; both are of the material block class.
    virtual void CopyMaterialBlock(const CObject& read, CObject& target) const = 0;
};

// The installed classes, or none.
const ioB3dJobClasses* ioGetB3dJobClasses();
// Installs classes (none: none) and answers the ones they replace.
const ioB3dJobClasses* ioInstallB3dJobClasses(const ioB3dJobClasses* classes);
