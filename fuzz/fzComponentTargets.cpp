// Fuzz targets for the stored forms of the components: the height-field write data, the
// height-field block of archives, the 16-bit packed heights, the tagged-record files and the
// component files made of them.
#include <vector>

#include <zlib.h>

#include "components/cmClipartData.h"
#include "components/cmClipartFile.h"
#include "components/cmMeshModel.h"
#include "components/cmModelTree.h"
#include "components/tfComponentRecords.h"
#include "util/tfStreamIO.h"
#include "components/tfTaggedFile.h"
#include "components/tfUnknownRecord.h"
#include "fuzz/fzTarget.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"

namespace {
constexpr float kNo = cmMeshModel::NoHeight;

// A small relief with a hole, placed off the origin.
cmMeshModel SampleModel(int columns, int rows)
{
    cmMeshModel m(columns, rows, columns * 0.5f, rows * 0.25f);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m.m_heights[i * columns + j] = (i + j) % 7 == 3 ? kNo : 0.5f * i - 0.25f * j;
    m.SetOrigin(5, -3, 1);
    return m;
}

// What a read grid goes through: its queries and a write of its own.
void UseModel(cmMeshModel& m)
{
    float lo, hi;
    m.GetHeightRange(lo, hi);
    m.GetHeightAt(m.m_originX + m.m_width / 2, m.m_originY + m.m_height / 2);
    if (m.m_heights.size() <= 1 << 16) {
        fzBytes out(m.BuildWriteData(nullptr));
        m.BuildWriteData(out.data());
    }
}

void WriteDataInput(const uint8_t* data, size_t size)
{
    // A buffer of exactly the input's size, so a read past it is caught.
    const fzBytes bytes(data, data + size);
    cmMeshModel m;
    if (m.ParseWriteData(bytes.data(), bytes.size()))
        UseModel(m);
}
void WriteDataSeeds(std::vector<fzBytes>& seeds)
{
    for (const auto& [columns, rows] : {std::pair{2, 3}, std::pair{17, 5}}) {
        const cmMeshModel m = SampleModel(columns, rows);
        fzBytes b(m.BuildWriteData(nullptr));
        m.BuildWriteData(b.data());
        seeds.push_back(b);
    }
}
FZ_TARGET(mesh_write_data, WriteDataInput, WriteDataSeeds);

void ArchiveBlockInput(const uint8_t* data, size_t size)
{
    CMemFile file(fzBytes(data, data + size));
    CArchive ar(&file, CArchive::load);
    cmMeshModel m;
    try {
        m.ReadFromArchive(ar);
    } catch (const CArchiveException&) {
        return;
    } catch (const PersistError&) {
        return;
    }
    UseModel(m);
}
void ArchiveBlockSeeds(std::vector<fzBytes>& seeds)
{
    for (const auto& [columns, rows] : {std::pair{2, 3}, std::pair{40, 30}}) {
        cmMeshModel m = SampleModel(columns, rows);
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m.SerializeGrid(ar);
        ar.Close();
        seeds.push_back(file.Data());
    }
    // The unpacked form, as written when packing fails.
    cmMeshModel m = SampleModel(3, 2);
    fzBytes raw(m.BuildWriteData(nullptr));
    m.BuildWriteData(raw.data());
    fzBytes block = {static_cast<uint8_t>(raw.size()), 0, 0, 0};
    block.insert(block.end(), raw.begin(), raw.end());
    seeds.push_back(block);
}
FZ_TARGET(mesh_archive_block, ArchiveBlockInput, ArchiveBlockSeeds);

// Input: the grid's columns and rows (one byte each), then the zlib block.
void PackedHeightsInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    cmMeshModel m(data[0], data[1], 1, 1);
    if (m.InitialiseFromPackedHeights(data + 2, size - 2))
        UseModel(m);
}
void PackedHeightsSeeds(std::vector<fzBytes>& seeds)
{
    const int columns = 5, rows = 4;
    fzBytes plain;
    for (float v : {-1.0f, 4.0f}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        plain.insert(plain.end(), p, p + 4);
    }
    for (int k = 0; k < columns * rows; ++k) {
        const unsigned v = k % 6 == 0 ? 0 : 1 + 3000u * k;
        plain.push_back(static_cast<uint8_t>(v));
        plain.push_back(static_cast<uint8_t>(v >> 8));
    }
    uLongf packedSize = compressBound(plain.size());
    fzBytes seed(2 + packedSize);
    seed[0] = columns;
    seed[1] = rows;
    compress(seed.data() + 2, &packedSize, plain.data(), plain.size());
    seed.resize(2 + packedSize);
    seeds.push_back(seed);
}
FZ_TARGET(mesh_packed_heights, PackedHeightsInput, PackedHeightsSeeds);

// A component file as the program reads it, and each record written back.
void TaggedFileInput(const uint8_t* data, size_t size)
{
    tfMemoryStream stream(fzBytes(data, data + size));
    tfTaggedFile file;
    if (file.ReadFirstRecord(&stream) == tfResultOk)
        file.ReadAllRecords(&stream);
    tfMemoryStream out;
    file.WriteAllRecords(&out);

    // The records one by one, whatever comes first.
    tfMemoryStream again(fzBytes(data, data + size));
    while (auto record = tfReadTaggedRecord(&again)) {
        tfMemoryStream one;
        record->Write(&one);
    }
}
void TaggedFileSeeds(std::vector<fzBytes>& seeds)
{
    // Records of tags the program has no kind for, read and written back by the program.
    auto record = [](uint16_t tag, fzBytes payload) {
        fzBytes r = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8), 0, 0, 1, 0};
        const uint32_t length = 10 + static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<uint8_t>(length >> (8 * i)));
        r.insert(r.end(), payload.begin(), payload.end());
        return r;
    };
    fzBytes bytes = record(2, {0x7D, 0x82, 0xAE, 0xA4, 0x91, 0x69, 0xF7, 0x43, 0xA3, 0x75, 0x09, 0xDD, 0xF9, 0x13,
                               0x59, 0xE7});
    for (const fzBytes& r : {record(3, fzBytes(8, 0x11)), record(17, {1, 2, 3}), record(16, {1, 0, 0, 0})})
        bytes.insert(bytes.end(), r.begin(), r.end());
    tfMemoryStream in(bytes), out;
    while (auto r = tfReadTaggedRecord(&in))
        r->Write(&out);
    seeds.push_back(out.Data());
}
FZ_TARGET(tagged_file, TaggedFileInput, TaggedFileSeeds);

// A component file as a dropped file is imported: the records, the component they make, and its
// insertion into a component tree.
void ComponentFileInput(const uint8_t* data, size_t size)
{
    tfMemoryStream stream(fzBytes(data, data + size));
    cmClipartFile file;
    if (!file.Read(&stream))
        return;
    std::unique_ptr<cmClipartData> clipart = file.BuildClipartData();
    if (!clipart)
        return;
    cmModelTree tree;
    if (!clipart->MoveMastersInto(tree))
        return;
    cmObjectNode* node = clipart->TakeTopNode();
    if (!tree.AddNode(node, true)) {
        delete node;
        return;
    }
    node->UpdateBounds();
    tree.UpdateBounds();
    tree.CheckMasterUseCounts();
}
void ComponentFileSeeds(std::vector<fzBytes>& seeds)
{
    tfRegisterComponentRecords();
    const auto written = [](const tfTaggedRecord& record, fzBytes& out) {
        tfMemoryStream s;
        record.Write(&s);
        out.insert(out.end(), s.Data().begin(), s.Data().end());
    };
    GUID master, a, b, group;
    for (GUID* g : {&master, &a, &b, &group})
        utCreateUuid(*g);

    // A group of two instances over one master, with the records the program passes over.
    fzBytes file;
    written(tfFileIdentifierRecord(), file);
    written(tfUnitsRecord(1), file);
    written(tfAppNameRecord(L"Zentu"), file);
    written(tfThumbnailRecord({1, 2, 3}), file);
    tfMasterModelRecord masterRecord;
    masterRecord.m_instance.SetGuid(master);
    masterRecord.m_mesh.SetModel(new cmMeshModel(SampleModel(9, 7)), true);
    written(masterRecord, file);
    for (const GUID* g : {&a, &b}) {
        tfModelInstanceInfoRecord instance;
        instance.SetGuid(*g);
        instance.m_masterGuid = master;
        written(instance, file);
    }
    tfGroupInstanceInfoRecord groupRecord;
    groupRecord.SetGuid(group);
    groupRecord.m_children = {a, b};
    written(groupRecord, file);
    seeds.push_back(file);

    // One instance bent into a square envelope.
    fzBytes bent;
    written(tfFileIdentifierRecord(), bent);
    written(masterRecord, bent);
    tfDistortedInstanceInfoRecord distorted;
    distorted.SetGuid(a);
    distorted.m_masterGuid = master;
    distorted.m_cellSize = 0.5;
    auto* envelope = new vdContour(0.001);
    envelope->MoveTo(0, 0);
    envelope->LineTo(4, 0);
    envelope->LineTo(4, 3);
    envelope->LineTo(0, 3);
    envelope->LineTo(0, 0);
    distorted.m_contour.SetContour(envelope, true);
    written(distorted, bent);
    tfKinectDepthDataRecord depth;
    depth.m_data.SetSize(4, 3);
    written(depth, bent);
    seeds.push_back(bent);
}
FZ_TARGET(component_file, ComponentFileInput, ComponentFileSeeds);
}  // namespace
