// Reads the machining part of a 3D design file for the open job: the first machining set's
// relief, boundary and toolpaths (roughing, finishing, cut-out, in that order) and its machining
// side, and the file's material block. Reading happens on construction; the caller takes what it
// wants after a successful read and the rest is deleted with the reader.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/ioB3dFile.h"

class rlfDrawableRelief;
class vdContourGroup;

class ioB3dDataReader : public ioB3dFile {
public:
    // Reads at once; materialBlock (of the installed material block class, or none) receives the
    // file's block.
    ioB3dDataReader(const std::wstring& path, CObject* materialBlock);
    ~ioB3dDataReader() override;

    bool HasFailed() const { return m_failed; }
    int32_t GetMachiningSide() const { return m_machiningSide; }
    const rlfDrawableRelief* GetRelief() const { return m_relief.get(); }
    const vdContourGroup* GetBoundary() const { return m_boundary.get(); }
    size_t GetToolpathCount() const { return m_toolpaths.size(); }
    // Each of the installed toolpath class.
    const CObject* GetToolpath(size_t index) const { return m_toolpaths[index].get(); }

    std::unique_ptr<rlfDrawableRelief> TakeRelief();
    std::unique_ptr<vdContourGroup> TakeBoundary();
    std::vector<std::unique_ptr<CObject>> TakeToolpaths();

    // String 506: a machining stream of a version this program cannot read.
    static constexpr unsigned UnsupportedVersionString = 506;

protected:
    // Reads the first machining set: version 1 only, a count of 0 (nothing) to 4.
    bool OnMachiningDataInfo(utSSFile& file, int32_t version, int32_t count) override;

private:
    // Reads the version a stream of the set starts with; false, after the message of string 506,
    // for any version but 1.
    static bool CheckStreamVersion(ioB3dStream& stream);

    std::vector<std::unique_ptr<CObject>> m_toolpaths;
    std::unique_ptr<rlfDrawableRelief> m_relief;
    std::unique_ptr<vdContourGroup> m_boundary;
    int32_t m_machiningSide = 0;
    bool m_failed = false;
};
