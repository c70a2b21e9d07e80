/*
 * Collects the first machining set of a design file while the base class walks it. The constructor
 * starts Read; when the walk meets machining data it calls OnMachiningDataInfo, which fills the
 * relief, boundary, toolpaths and side. A read that fails, even at a later step, empties the owned
 * results again, so the Take methods hand out what a complete read found or nothing. Each Take
 * moves ownership out, so a second call gets null or an empty list.
 */
#include "components/ioB3dDataReader.h"

#include <utility>

#include "components/ioB3dJobClasses.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/vdContourGroup.h"
#include "util/utMessageBox.h"

namespace {
constexpr int32_t kMachiningVersion = 1;
constexpr int32_t kMaxMachiningSets = 4;
}  // namespace

ioB3dDataReader::ioB3dDataReader(const std::wstring& path, CObject* materialBlock)
{
    // The object already counts as an ioB3dDataReader in this body, so the walk's virtual calls
    // reach the override below. Overrides of a class derived further would not be called.
    m_failed = !Read(path, materialBlock);
    // What a failed read collected is never used.
    if (m_failed) {
        m_toolpaths.clear();
        m_relief.reset();
        m_boundary.reset();
    }
}

ioB3dDataReader::~ioB3dDataReader() = default;

std::unique_ptr<rlfDrawableRelief> ioB3dDataReader::TakeRelief() { return std::move(m_relief); }
std::unique_ptr<vdContourGroup> ioB3dDataReader::TakeBoundary() { return std::move(m_boundary); }

std::vector<std::unique_ptr<CObject>> ioB3dDataReader::TakeToolpaths()
{
    return std::exchange(m_toolpaths, {});
}

bool ioB3dDataReader::CheckStreamVersion(ioB3dStream& stream)
{
    int32_t version = 0;
    stream.Archive() >> version;
    if (version == kMachiningVersion)
        return true;
    utMessageBoxId(UnsupportedVersionString, MB_USERICON);
    return false;
}

bool ioB3dDataReader::OnMachiningDataInfo(utSSFile& file, int32_t version, int32_t count)
{
    if (version != kMachiningVersion)
        return false;
    if (count == 0)
        return true;
    if (count < 0 || count > kMaxMachiningSets)
        return false;
    // Only the first set is read, whatever the count.
    ioB3dStorage set(file, L"MachiningData_0");
    // The set stays the current storage until the method returns, and the streams below are opened
    // by name inside it.
    if (!set.IsOpen())
        return false;

    if (ioB3dStream stream(file, L"Relief"); stream.IsOpen()) {
        if (!CheckStreamVersion(stream))
            return false;
        m_relief.reset(static_cast<rlfDrawableRelief*>(stream.ReadObject(RUNTIME_CLASS(rlfDrawableRelief))));
    }
    if (ioB3dStream stream(file, L"Boundary"); stream.IsOpen()) {
        if (!CheckStreamVersion(stream))
            return false;
        m_boundary.reset(static_cast<vdContourGroup*>(stream.ReadObject(RUNTIME_CLASS(vdContourGroup))));
    }
    const ioB3dJobClasses* classes = ioGetB3dJobClasses();
    // Absent kinds are skipped without a gap, so an index is not a kind: with only Finishing_0 and
    // CutOut_0 stored, finishing is toolpath 0 and cut-out is toolpath 1.
    for (const wchar_t* name : {L"Roughing_0", L"Finishing_0", L"CutOut_0"}) {
        ioB3dStream stream(file, name);
        if (!stream.IsOpen())
            continue;
        if (!CheckStreamVersion(stream))
            return false;
        m_toolpaths.emplace_back(stream.ReadObject(classes ? classes->GetToolpathClass() : nullptr));
    }

    // Unlike the streams above, the side information must be there, and its last number must be 0.
    ioB3dStream side(file, L"MachiningSideInfo");
    if (!side.IsOpen() || !CheckStreamVersion(side))
        return false;
    std::wstring text;
    int32_t first = 0, machiningSide = 0, last = 0;
    side.Archive() >> text >> first >> machiningSide >> last;
    m_machiningSide = machiningSide;
    return last == 0;
}
