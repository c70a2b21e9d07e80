/*
 * Tells the 3D design reader which toolpath and material block classes this program uses, and
 * takes over the toolpaths it read.
 */
#include "toolpath/mcB3dJobClasses.h"

#include "components/ioB3dDataReader.h"
#include "toolpath/mcToolpath.h"
#include "tools/mcMaterialBlock.h"

namespace {
// Must stay above s_installed: statics of one file are initialised in order, and the installation
// passes this object's address.
const mcB3dJobClasses s_classes;
// Linked whole into every program, so the reader knows the classes from the start.
const bool s_installed = (ioInstallB3dJobClasses(&s_classes), true);
}  // namespace

const CRuntimeClass* mcB3dJobClasses::GetToolpathClass() const { return RUNTIME_CLASS(mcToolpath); }

const CRuntimeClass* mcB3dJobClasses::GetMaterialBlockClass() const { return RUNTIME_CLASS(mcMaterialBlock); }

// If either object is not a material block, the target stays unchanged.
void mcB3dJobClasses::CopyMaterialBlock(const CObject& read, CObject& target) const
{
    const auto* from = dynamic_cast<const mcMaterialBlock*>(&read);
    auto* to = dynamic_cast<mcMaterialBlock*>(&target);
    if (from && to)
        *to = *from;
}

std::vector<std::unique_ptr<mcToolpath>> mcTakeB3dToolpaths(ioB3dDataReader& reader)
{
    std::vector<std::unique_ptr<mcToolpath>> toolpaths;
    for (auto& obj : reader.TakeToolpaths())
        if (auto* toolpath = dynamic_cast<mcToolpath*>(obj.get())) {
            // Ownership is given up only after the cast succeeded; other objects stay with the
            // reader's list.
            obj.release();
            toolpaths.emplace_back(toolpath);
        }
    return toolpaths;
}
