// What the 3D design file reader of the components needs of this floor: the toolpath class its
// machining streams hold and the material block it copies. Installed when the program starts.
#pragma once
#include <memory>
#include <vector>

#include "components/ioB3dJobClasses.h"

class ioB3dDataReader;
class mcToolpath;

class mcB3dJobClasses : public ioB3dJobClasses {
public:
    const CRuntimeClass* GetToolpathClass() const override;
    const CRuntimeClass* GetMaterialBlockClass() const override;
    void CopyMaterialBlock(const CObject& read, CObject& target) const override;
};

// The toolpaths a successful read collected, in their order, taken from the reader.
std::vector<std::unique_ptr<mcToolpath>> mcTakeB3dToolpaths(ioB3dDataReader& reader);
