/*
 * Builds records in memory with the cmClipartTest helpers, reads them back, and checks the bytes,
 * the result codes and the objects made from them. Whole records, a 10-byte header followed by a
 * payload, go through ReadBack, which finds the class by tag. PayloadCode takes a bare payload and
 * a known class instead, so that damaged bytes can be matched with an exact code. Tests that cut a
 * payload out of a written record erase the 10 header bytes first, and the positions they patch
 * afterwards count from the start of the payload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "components/cmModelNode.h"
#include "components/tests/cmClipartTestFile.h"
#include "components/tfTaggedFile.h"
#include "components/tfUnknownRecord.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "util/utMessagePresenter.h"

using namespace cmClipartTest;

namespace {
// Reads one record the way a file is read; none when it cannot be.
std::unique_ptr<tfTaggedRecord> ReadBack(const Bytes& bytes)
{
    // Done before the read so that tags can be matched to their classes. It runs again with each
    // ReadBack, so it has to tolerate repeated calls.
    tfRegisterComponentRecords();
    tfMemoryStream stream(bytes);
    int code = -1;
    auto record = tfReadTaggedRecord(&stream, &code);
    // Bytes left over would mean that the record's length and what was read disagree. The result
    // code is not passed on; a caller learns of a failure from the null record.
    EXPECT_EQ(stream.BytesLeft(), 0u);
    return record;
}

// The code a payload gives a fresh record of kind R, read through a window of exactly the payload
// as the file reader gives it.
template <class R>
int PayloadCode(const Bytes& payload, R* into = nullptr)
{
    // Built even when a record is passed in, so R needs a default constructor. Passing one lets
    // the caller inspect it afterwards or give it a second payload.
    R local;
    R& record = into ? *into : local;
    tfMemoryStream stream(payload);
    // The window takes the place of the length in a record header: a count inside the payload
    // cannot reach past the payload's own bytes.
    tfStreamWindow window(&stream, payload.size());
    return record.ReadPayload(&window);
}
}  // namespace

TEST(tfComponentRecords, EveryKindWritesWhatItReadsByteForByte)
{
    tfRegisterComponentRecords();
    const GUID master = NewGuid();
    tfKinectDepthDataRecord depth;
    depth.m_data.SetSize(3, 2);
    depth.m_data.m_depth = 1234;
    // The number of samples must match the grid, 3 * 2 = 6. 500 needs both bytes of a 16-bit
    // sample, and 60000 lies above the signed 16-bit range, so a lost high byte or a sign error
    // would show.
    depth.m_data.m_samples = {1, 2, 3, 500, 60000, 7};
    tfKinectImageDataRecord image;
    image.m_data.SetSize(2, 2);
    // A pixel takes three bytes, so index 4 is the middle byte of the second pixel.
    image.m_data.m_colours[4] = 200;
    tfVersionInfoRecord version(3, 14);
    tfTimeRecord time;
    time.m_time = 1'700'000'000;
    tfContourRecord contour(SquareEnvelope(), true);

    // The order matters: the loop below expects the tags to run upwards from 2 without a gap,
    // identifier 2, time 3 and so on to units 16. A new kind has to be inserted at the place of
    // its tag.
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"identifier", Identifier()},
        {"time", Written(time)},
        {"version", Written(version)},
        {"application", Written(tfAppNameRecord(L"Zentu \u00e9"))},
        {"thumbnail", Written(tfThumbnailRecord({1, 2, 3, 4, 5}))},
        {"category", Written(tfCategoryRecord(L""))},
        {"mesh", Written(tfMeshModelRecord(Ramp(7, 3).release(), true))},
        {"instance", Instance(NewGuid(), master)},
        {"group", Group(NewGuid(), {NewGuid(), NewGuid(), NewGuid()})},
        {"distorted", Distorted(NewGuid(), master, 0.25)},
        {"master", Master(master)},
        {"contour", Written(contour)},
        {"depth", Written(depth)},
        {"image", Written(image)},
        {"units", Units(7)},
    };
    uint16_t tag = 2;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        auto record = ReadBack(bytes);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetTag(), tag++);
        // Equal bytes alone would not prove that the tag led to its own class, so the fallback
        // class is ruled out separately.
        EXPECT_EQ(dynamic_cast<tfUnknownRecord*>(record.get()), nullptr);
        EXPECT_EQ(record->GetLength(), bytes.size());
        EXPECT_EQ(Written(*record), bytes);
    }
}

TEST(tfComponentRecords, TheIdentifierIsItsSixteenBytes)
{
    const Bytes bytes = Identifier();
    const Bytes expected = {0x7D, 0x82, 0xAE, 0xA4, 0x91, 0x69, 0xF7, 0x43,
                            0xA3, 0x75, 0x09, 0xDD, 0xF9, 0x13, 0x59, 0xE7};
    // 10 header bytes and the 16 of the identifier.
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.end()), expected);
    Bytes other = expected;
    // Flips the lowest bit of the last byte, 0xE7 to 0xE6, so a comparison that stopped early
    // would miss it.
    other[15] ^= 1;
    EXPECT_EQ(PayloadCode<tfFileIdentifierRecord>(other), tfResultNotIdentifier);
    // With 15 bytes the read itself fails, which is reported differently from 16 wrong bytes.
    EXPECT_EQ(PayloadCode<tfFileIdentifierRecord>(Bytes(expected.begin(), expected.end() - 1)), tfResultReadFailed);

    // A file must start with it.
    tfRegisterComponentRecords();
    tfTaggedFile file;
    tfMemoryStream unitsFirst(Join({Units(1), bytes}));
    EXPECT_EQ(file.ReadFirstRecord(&unitsFirst), tfResultNotIdentifier);
    tfMemoryStream identifierFirst(Join({bytes, Units(1)}));
    EXPECT_EQ(file.ReadFirstRecord(&identifierFirst), tfResultOk);
    // Carries on in the same stream after the identifier; the count of 2 below shows that the
    // first record is kept too.
    EXPECT_EQ(file.ReadAllRecords(&identifierFirst), tfResultOk);
    EXPECT_EQ(file.GetRecords().size(), 2u);
}

TEST(tfComponentRecords, PayloadCodes)
{
    Bytes mesh = Written(tfMeshModelRecord(Ramp(4, 4).release(), true));
    mesh.erase(mesh.begin(), mesh.begin() + 10);
    Bytes meshVersion2 = mesh;
    meshVersion2[0] = 2;
    Bytes meshTooLong = mesh;  // a data size beyond the record
    // The data size follows the two version bytes, low byte first, so these four bytes make it
    // 4294967295.
    meshTooLong[2] = meshTooLong[3] = meshTooLong[4] = meshTooLong[5] = 0xFF;

    Bytes hugeThumbnail(90, 0);  // a record of 100 bytes whose size says 4 GiB
    std::fill_n(hugeThumbnail.begin(), 4, 0xFF);
    // The last four bytes are the two 16-bit grid sizes, 65535 by 65535. At two bytes a sample
    // that is 8589672450 bytes, more than 32 bits can hold, so a size computed in 32 bits would
    // wrap to a smaller one.
    Bytes hugeDepth = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // Apart from its version this is a complete 1 by 1 grid with one sample, so the version is the
    // sole reason to refuse it.
    Bytes depthVersion2 = {2, 0, 0, 0, 1, 0, 1, 0, 9, 9};
    Bytes hugeImage = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};

    Bytes group = Group(NewGuid(), {});
    group.erase(group.begin(), group.begin() + 10);
    Bytes hugeGroup = group;
    // 255 GUIDs would take 255 * 16 = 4080 bytes, and the payload ends right after the count.
    hugeGroup[hugeGroup.size() - 4] = 0xFF;  // n's low byte: 255 GUIDs in no bytes

    Bytes contour = Written(tfContourRecord(SquareEnvelope(), true));
    contour.erase(contour.begin(), contour.begin() + 10);
    Bytes hugeContour = contour;
    hugeContour[44] = hugeContour[45] = hugeContour[46] = hugeContour[47] = 0xFF;  // the span count

    struct Case {
        const char* name;
        // A function rather than a stored result, because the cases call PayloadCode with
        // different record classes and still have to fit one table.
        std::function<int()> read;
        int code;
    };
    const Case cases[] = {
        {"empty text", [] { return PayloadCode<tfAppNameRecord>({1, 0, 0}); }, tfResultOk},
        {"text marker 2", [] { return PayloadCode<tfCategoryRecord>({2, 0, 0}); }, tfResultNewerVersion},
        {"text shorter than its count", [] { return PayloadCode<tfAppNameRecord>({1, 3, 0, 'a', 0}); },
         tfResultReadFailed},
        {"mesh", [&] { return PayloadCode<tfMeshModelRecord>(mesh); }, tfResultOk},
        {"mesh version 2", [&] { return PayloadCode<tfMeshModelRecord>(meshVersion2); }, tfResultNewerVersion},
        {"mesh data beyond the record", [&] { return PayloadCode<tfMeshModelRecord>(meshTooLong); },
         tfResultReadFailed},
        {"thumbnail of 4 GiB in 100 bytes", [&] { return PayloadCode<tfThumbnailRecord>(hugeThumbnail); },
         tfResultReadFailed},
        {"depth grid beyond the record", [&] { return PayloadCode<tfKinectDepthDataRecord>(hugeDepth); },
         tfResultReadFailed},
        {"depth version 2", [&] { return PayloadCode<tfKinectDepthDataRecord>(depthVersion2); },
         tfResultNewerVersion},
        {"colour grid beyond the record", [&] { return PayloadCode<tfKinectImageDataRecord>(hugeImage); },
         tfResultReadFailed},
        {"group without children", [&] { return PayloadCode<tfGroupInstanceInfoRecord>(group); }, tfResultOk},
        {"group naming more children than it holds",
         [&] { return PayloadCode<tfGroupInstanceInfoRecord>(hugeGroup); }, tfResultReadFailed},
        {"contour", [&] { return PayloadCode<tfContourRecord>(contour); }, tfResultOk},
        {"contour counting more spans than it holds", [&] { return PayloadCode<tfContourRecord>(hugeContour); },
         tfResultReadFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.code) << c.name;

    // A filled record refuses a second payload.
    tfMeshModelRecord filled;
    // The same good payload is used twice, so the second code can come only from the record being
    // filled already.
    ASSERT_EQ(PayloadCode(mesh, &filled), tfResultOk);
    EXPECT_EQ(PayloadCode(mesh, &filled), tfResultNotEmpty);
    tfGroupInstanceInfoRecord empty;
    ASSERT_EQ(PayloadCode(group, &empty), tfResultOk);
    EXPECT_TRUE(empty.m_children.empty());
}

TEST(tfComponentRecords, DamagedPackedHeightsShowTheReasonAndGiveTen)
{
    Bytes mesh = Written(tfMeshModelRecord(Ramp(30, 20).release(), true));
    mesh.erase(mesh.begin(), mesh.begin() + 10);
    // Stops the test if the heights were stored plain, since byte 11 would then not belong to an
    // LZMA block.
    ASSERT_EQ(mesh[6], 1) << "the heights are packed";
    // The first property byte is (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9 + 8 = 224, so 255
    // is out of range.
    mesh[11] = 0xFF;  // no LZMA property block has this first byte
    // Has to exist before the read, as it collects the message boxes shown while it is in scope.
    utScopedMessageResponder boxes;
    EXPECT_EQ(PayloadCode<tfMeshModelRecord>(mesh), tfResultReadFailed);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"ERROR: cmMeshModel::InitialiseFromWriteData - ", 0), 0u)
        << std::string(boxes.Shown()[0].text.begin(), boxes.Shown()[0].text.end());
}

TEST(tfComponentRecords, GridSizesAndRecordsWithoutContentWriteNothing)
{
    tfKinectDepthDataRecord depth;
    ASSERT_TRUE(depth.m_data.SetSize(640, 480));
    // 8 bytes of sizes and other fields, then 640 * 480 * 2 = 614400 bytes of samples.
    EXPECT_EQ(depth.CalculateRecordSize() - 10, 614'408u);
    tfKinectImageDataRecord image;
    ASSERT_TRUE(image.m_data.SetSize(640, 480));
    EXPECT_EQ(image.CalculateRecordSize() - 10, 6u + 3 * 640 * 480);

    // The six records share one stream, so the check at the end also shows that none of them left
    // a header behind before giving up.
    tfMemoryStream out;
    EXPECT_EQ(tfKinectDepthDataRecord().Write(&out), tfResultNothing);
    EXPECT_EQ(tfKinectImageDataRecord().Write(&out), tfResultNothing);
    EXPECT_EQ(tfMeshModelRecord().Write(&out), tfResultNothing);
    EXPECT_EQ(tfContourRecord().Write(&out), tfResultNothing);
    EXPECT_EQ(tfDistortedInstanceInfoRecord().Write(&out), tfResultNothing);
    EXPECT_EQ(tfMasterModelRecord().Write(&out), tfResultNothing);
    EXPECT_TRUE(out.Data().empty());
}

TEST(tfComponentRecords, MasterRecordsMakeModelNodesAndDistortedOnesTheirEnvelope)
{
    const GUID master = NewGuid();
    auto record = ReadBack(Master(master, 5, 3));
    auto* masterRecord = dynamic_cast<tfMasterModelRecord*>(record.get());
    ASSERT_NE(masterRecord, nullptr);
    // The caller owns the node it gets, hence the unique_ptr.
    std::unique_ptr<cmModelNode> node(masterRecord->MakeModelNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetGuid(), master);
    EXPECT_EQ(node->GetName(), L"Master");
    ASSERT_NE(node->GetMesh(), nullptr);
    EXPECT_EQ(node->GetMesh()->m_columns, 5);
    // Column 4 and row 2 are the last of the 5 by 3 grid, so a mix-up of columns and rows would
    // show here.
    EXPECT_FLOAT_EQ(node->GetMesh()->Height(4, 2), 2.4f);
    // The model went with the node.
    EXPECT_EQ(masterRecord->MakeModelNode(), nullptr);

    // Lives on the stack and is declared before the record that points to it. The record must
    // neither delete it nor hand it over through TakeModel, while GetModel still gives access to
    // it.
    cmMeshModel outside(2, 2, 2, 2);
    tfMeshModelRecord notOwned(&outside, false);
    EXPECT_EQ(notOwned.TakeModel(), nullptr);
    EXPECT_EQ(notOwned.GetModel(), &outside);

    auto distorted = ReadBack(Distorted(NewGuid(), master, 0.5));
    auto* distortedRecord = dynamic_cast<tfDistortedInstanceInfoRecord*>(distorted.get());
    ASSERT_NE(distortedRecord, nullptr);
    // The distorter belongs to the caller as well. A record that was never filled has no envelope
    // to make one from and gives null, as checked last.
    std::unique_ptr<vdEnvelopeDistorter> envelope(distortedRecord->MakeEnvelopeDistorter());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetResolution(), 100);
    const gePoint3 corner = envelope->MapPoint({1, 1, 0});
    EXPECT_NEAR(corner.x, 4, 1e-9);
    EXPECT_NEAR(corner.y, 4, 1e-9);
    EXPECT_EQ(tfDistortedInstanceInfoRecord().MakeEnvelopeDistorter(), nullptr);
}
