/*
 * Reads a component file into records and turns them, in file order, into nodes held by a
 * cmClipartData. Masters are listed first with no uses, instances then count themselves on their
 * master, and groups take their children out of the data's node list and put themselves in. A
 * finished build therefore leaves one node, the root of the whole component. Any step that fails
 * drops the data, and with it all it has gathered.
 */
#include "components/cmClipartFile.h"

#include "components/cmClipartData.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "components/tfComponentRecords.h"
#include "components/tfFileIO.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace {
GUID NewGuid()
{
    GUID guid;
    utCreateUuid(guid);
    return guid;
}

// Each adds the record's node to the data; false fails the whole build.
bool AddInstance(cmClipartData& data, const tfModelInstanceInfoRecord& record)
{
    auto node = std::make_unique<cmInstanceNode>();
    node->cmObjectNodeProperties::CopyFrom(&record, cmCopyAll);
    node->SetMasterId(record.m_masterGuid);
    // The master has to be in the data already, so an instance recorded before its master fails
    // here. Masters start at 0 uses, so three instances of one master give it a count of 3.
    if (!data.UseMaster(record.m_masterGuid, true) || !data.AddNode(node.get()))
        return false;
    node.release();
    return true;
}

bool AddDistortedInstance(cmClipartData& data, const tfDistortedInstanceInfoRecord& record)
{
    auto node = std::make_unique<cmDistortedInstanceNode>();
    std::unique_ptr<vdEnvelopeDistorter> distorter(record.MakeEnvelopeDistorter());
    // The distorter is taken over only when this succeeds; until then the local pointer still has
    // to free it.
    if (!node->InitFromRecord(record, record.m_masterGuid, distorter.get(), record.m_cellSize, record.m_matrix))
        return false;
    distorter.release();  // the node holds it now
    if (!data.UseMaster(record.m_masterGuid, true) || !data.AddNode(node.get()))
        return false;
    node.release();
    return true;
}

bool AddGroup(cmClipartData& data, const tfGroupInstanceInfoRecord& record)
{
    auto group = std::make_unique<cmGroupNode>(record.GetName());
    group->cmObjectNodeProperties::CopyFrom(&record, cmCopyAll);
    for (const GUID& childGuid : record.m_children) {
        // Taking the child off the list makes the group its only holder. After instances A and B
        // the list is A, B; a group of both empties it and then adds itself, leaving one node. A
        // GUID named twice finds nothing the second time and fails the build.
        std::unique_ptr<cmObjectNode> child(data.TakeNode(childGuid));
        if (!child)
            return false;
        // Only after the lookup, since the record names its children by the GUIDs they had in the
        // file.
        child->SetGuid(NewGuid());
        if (!group->AddChild(child.get(), true))
            return false;
        child.release();
    }
    if (!data.AddNode(group.get()))
        return false;
    group.release();
    return true;
}

bool AddMaster(cmClipartData& data, tfMasterModelRecord& record)
{
    std::unique_ptr<cmModelNode> master(record.MakeModelNode());
    if (!master || !data.AddMaster(master.get(), 0))
        return false;
    master.release();
    return true;
}
}  // namespace

cmClipartFile::cmClipartFile() { tfRegisterComponentRecords(); }

bool cmClipartFile::Open(const std::wstring& path)
{
    tfFileIO file(path, false);
    if (file.IsBad())
        return false;
    return Read(&file);
}

bool cmClipartFile::Read(tfStreamIO* stream)
{
    // Records left from an earlier read would mix with the new ones, so one object reads one file.
    if (!stream || stream->IsBad() || !GetRecords().empty())
        return false;
    return ReadFirstRecord(stream) == tfResultOk && ReadAllRecords(stream) == tfResultOk;
}

std::unique_ptr<cmClipartData> cmClipartFile::BuildClipartData()
{
    if (GetRecords().empty())
        return nullptr;
    auto data = std::make_unique<cmClipartData>();
    bool unitsSeen = false;
    for (const auto& record : GetRecords()) {
        bool ok = true;
        switch (record->GetTag()) {
        case tfModelInstanceInfoRecord::kTag:
            if (const auto* r = dynamic_cast<const tfModelInstanceInfoRecord*>(record.get()))
                ok = AddInstance(*data, *r);
            break;
        case tfDistortedInstanceInfoRecord::kTag:
            if (const auto* r = dynamic_cast<const tfDistortedInstanceInfoRecord*>(record.get()))
                ok = AddDistortedInstance(*data, *r);
            break;
        case tfGroupInstanceInfoRecord::kTag:
            if (const auto* r = dynamic_cast<const tfGroupInstanceInfoRecord*>(record.get()))
                ok = AddGroup(*data, *r);
            break;
        case tfMasterModelRecord::kTag:
            // Making the node takes the model out of the record.
            if (auto* r = dynamic_cast<tfMasterModelRecord*>(record.get()))
                ok = AddMaster(*data, *r);
            break;
        case tfUnitsRecord::kTag:
            if (const auto* r = dynamic_cast<const tfUnitsRecord*>(record.get())) {
                data->SetInMillimetres(r->IsMillimetres());
                unitsSeen = true;
            }
            break;
        // Records with other tags are passed over and do not fail the build.
        default:
            break;
        }
        // The data owns its nodes, so returning here deletes everything built so far.
        if (!ok)
            return nullptr;
    }
    // Two nodes left mean a component without a common root, none means there is nothing to
    // insert.
    if (data->GetNodes().size() != 1)
        return nullptr;
    if (!unitsSeen)
        data->SetInMillimetres(false);
    // Left until all records are done, because groups look nodes up by their file GUIDs.
    data->GetNodes().front()->SetGuid(NewGuid());
    if (data->IsIncomplete())
        return nullptr;
    return data;
}
