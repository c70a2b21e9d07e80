/*
 * Tests a file made of tagged records, each a ten-byte header and a payload, through memory
 * streams and one file on disk. The two record kinds defined here are registered as factories
 * before each test and unregistered after it, so the reader can build them by tag, while a tag
 * without a factory ends up as an unknown record. Byte builders compose the input, ReadFile runs
 * the two reading steps in order, and the tests compare result codes, the records held and the
 * bytes written back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "components/tfFileIO.h"
#include "components/tfTaggedFile.h"
#include "components/tfUnknownRecord.h"
#include "util/utFilePaths.h"

using Bytes = std::vector<uint8_t>;

namespace {
const uint8_t kIdentifier[16] = {0x7D, 0x82, 0xAE, 0xA4, 0x91, 0x69, 0xF7, 0x43,
                                 0xA3, 0x75, 0x09, 0xDD, 0xF9, 0x13, 0x59, 0xE7};

// Two small record kinds of the tests' own: the file identifier (tag 2) and a value (tag 3).
class IdentifierRecord : public tfTaggedRecord {
public:
    // UpdateLength has to run here and not in the base constructor: only now does a virtual call
    // reach this class's CalculateRecordSize and count the 16 payload bytes.
    IdentifierRecord() : tfTaggedRecord(2) { UpdateLength(); }
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 16; }
    int Write(tfStreamIO* stream) const override
    {
        // The header goes first, and an error from it, such as 3 for a null stream, is passed on
        // unchanged. A failure to write the payload becomes 9.
        const int result = tfTaggedRecord::Write(stream);
        return result != 0 ? result : tfWrite16Bytes(stream, kIdentifier) ? 0 : 9;
    }
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        uint8_t bytes[16];
        // The payload must match as well as the tag. A record with tag 2 and 16 zero bytes yields
        // null, which ReadFirstRecord reports as 10.
        if (header.GetTag() != 2 || !stream || !tfRead16Bytes(stream, bytes) ||
            std::memcmp(bytes, kIdentifier, 16) != 0)
            return nullptr;
        auto record = std::make_unique<IdentifierRecord>();
        record->CopyHeader(header);
        return record;
    }
};

// A record whose payload is one 32-bit number, so 14 bytes in all: 10 of header and 4 of value.
class ValueRecord : public tfTaggedRecord {
public:
    ValueRecord() : tfTaggedRecord(3) { UpdateLength(); }
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 4; }
    int Write(tfStreamIO* stream) const override
    {
        const int result = tfTaggedRecord::Write(stream);
        return result != 0 ? result : tfWriteUInt32(stream, m_value) ? 0 : 9;
    }
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        auto record = std::make_unique<ValueRecord>();
        record->CopyHeader(header);
        if (header.GetTag() != 3 || !tfReadUInt32(stream, record->m_value))
            return nullptr;
        return record;
    }
    uint32_t m_value = 0;
};

// Emits the lowest byte first: v = 0x0102 with size 2 gives 02 01. Keep size at 4 or less, since
// shifting a 32-bit value by 32 bits is undefined.
void Append(Bytes& b, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lays out one record in file order: tag, a, b, length, payload. The length counts the header too,
// so three payload bytes give 13. A caller passes a length to announce a false size; 0 means
// "compute it", so a stored length of 0 cannot be built here.
Bytes Record(uint16_t tag, const Bytes& payload, uint32_t length = 0, uint16_t a = 0, uint16_t b = 1)
{
    Bytes r;
    Append(r, tag, 2);
    Append(r, a, 2);
    Append(r, b, 2);
    Append(r, length ? length : 10 + static_cast<uint32_t>(payload.size()), 4);
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}

Bytes IdentifierBytes() { return Record(2, Bytes(kIdentifier, kIdentifier + 16)); }
Bytes Value(uint32_t v)
{
    Bytes payload;
    Append(payload, v, 4);
    return Record(3, payload);
}

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads the identifier and then the rest; answers both codes.
std::pair<int, int> ReadFile(tfTaggedFile& file, const Bytes& bytes)
{
    // Both reads share this stream, so the second goes on where the first stopped. The -1 is the
    // helper's own mark that the second read was not tried.
    tfMemoryStream s(bytes);
    const int first = file.ReadFirstRecord(&s);
    return {first, first == 0 ? file.ReadAllRecords(&s) : -1};
}

// Factories are registered through static functions and so outlast the test object; what SetUp
// adds, TearDown must take away. Unregistering names both tag and function, and the expected true
// shows that this pair was still in place.
class tfTaggedFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        tfTaggedRecord::RegisterFactory(2, IdentifierRecord::Create);
        tfTaggedRecord::RegisterFactory(3, ValueRecord::Create);
    }
    void TearDown() override
    {
        EXPECT_TRUE(tfTaggedRecord::UnregisterFactory(3, ValueRecord::Create));
        EXPECT_TRUE(tfTaggedRecord::UnregisterFactory(2, IdentifierRecord::Create));
    }
};
}  // namespace

TEST_F(tfTaggedFileTest, RecordsAreReadInOrderAndUnknownOnesKeptAsTheyWere)
{
    // The values 7 and 9 differ from the 0 and 1 that Record uses by default, so losing them would
    // show.
    const Bytes unknown = Record(17, {'x', 'y', 'z'}, 0, 7, 9);
    const Bytes bytes = Joined({IdentifierBytes(), Value(5), unknown, Value(6)});
    tfTaggedFile file;
    EXPECT_EQ(ReadFile(file, bytes), std::make_pair(0, 0));
    ASSERT_EQ(file.GetRecords().size(), 4u);
    auto it = file.GetRecords().begin();
    EXPECT_TRUE((*it++)->IsFileIdentifier());
    EXPECT_EQ(dynamic_cast<ValueRecord&>(**it++).m_value, 5u);
    const auto* kept = dynamic_cast<const tfUnknownRecord*>(it++->get());
    ASSERT_NE(kept, nullptr);
    // In memory an unknown record goes by tag 1 and holds the tag from the file separately.
    // Writing has to put 17 back, or the byte comparison below fails.
    EXPECT_EQ(kept->GetTag(), 1);
    EXPECT_EQ(kept->GetOriginalTag(), 17);
    EXPECT_EQ(kept->GetValueA(), 7);
    EXPECT_EQ(kept->GetValueB(), 9);
    EXPECT_EQ(kept->GetPayload(), (Bytes{'x', 'y', 'z'}));
    EXPECT_EQ(dynamic_cast<ValueRecord&>(**it).m_value, 6u);

    tfMemoryStream out;
    EXPECT_EQ(file.WriteAllRecords(&out), 0);
    EXPECT_EQ(out.Data(), bytes) << "written back byte for byte";

    // The same through a file on disk.
    const auto path = std::filesystem::path(testing::TempDir()) / "tfTaggedFile_test.3dclip";
    {
        // The inner scope ends the writer's life before the same path is opened for reading.
        tfFileIO disk(utWidePath(path), true);
        EXPECT_EQ(file.WriteAllRecords(&disk), 0);
    }
    tfFileIO disk(utWidePath(path), false);
    tfTaggedFile again;
    EXPECT_EQ(again.ReadFirstRecord(&disk), 0);
    EXPECT_EQ(again.ReadAllRecords(&disk), 0);
    EXPECT_EQ(again.GetRecords().size(), 4u);
    std::filesystem::remove(path);
}

TEST_F(tfTaggedFileTest, TheIdentifierMustComeFirstAndOnlyOnce)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::pair<int, int> codes;
        size_t records;
    };
    // With a second identifier, reading stops at the third record with 8: the identifier and
    // Value(1) stay, and Value(2) is not reached.
    const Case cases[] = {
        {"the identifier alone", IdentifierBytes(), {0, 0}, 1},
        {"another record first", Joined({Value(1), IdentifierBytes()}), {7, -1}, 0},
        {"an unknown record first", Joined({Record(17, {}), IdentifierBytes()}), {7, -1}, 0},
        {"an identifier with other bytes", Record(2, Bytes(16, 0)), {10, -1}, 0},
        {"a second identifier", Joined({IdentifierBytes(), Value(1), IdentifierBytes(), Value(2)}), {0, 8}, 2},
        {"nothing", {}, {10, -1}, 0},
    };
    for (const Case& c : cases) {
        tfTaggedFile file;
        EXPECT_EQ(ReadFile(file, c.bytes), c.codes) << c.what;
        EXPECT_EQ(file.GetRecords().size(), c.records) << c.what;
    }
}

TEST_F(tfTaggedFileTest, ARecordCutShortOrDisagreeingWithItsLengthStopsReading)
{
    const Bytes value = Value(4), unknown = Record(17, {1, 2, 3});
    const Bytes shortPayload = Record(3, {1, 2});
    const Bytes longPayload = Record(3, {1, 2, 3, 4, 5, 6});  // the kind reads 4 of the 6 announced
    struct Case {
        const char* what;
        Bytes last;
    };
    // A length of 9 cannot even cover the 10-byte header. The short payload announces 12 bytes and
    // the long one 16, where the kind's own size is 14.
    const Case cases[] = {
        {"last record cut in its payload", Bytes(value.begin(), value.end() - 1)},
        {"last record cut in its header", Bytes(value.begin(), value.begin() + 5)},
        {"unknown record cut short", Bytes(unknown.begin(), unknown.end() - 1)},
        {"unknown record of length 9", Record(17, {}, 9)},
        {"unknown record longer than the file", Record(17, {1}, 0xFFFFFFFF)},
        {"known payload shorter than its kind", shortPayload},
        {"known payload longer than its kind reads", longPayload},
    };
    for (const Case& c : cases) {
        tfTaggedFile file;
        EXPECT_EQ(ReadFile(file, Joined({IdentifierBytes(), Value(1), c.last})), std::make_pair(0, 10)) << c.what;
        EXPECT_EQ(file.GetRecords().size(), 2u) << c.what << ": the records before it stay";
    }
}

TEST_F(tfTaggedFileTest, ListStateAndStreamCodes)
{
    tfTaggedFile file;
    tfMemoryStream empty;
    EXPECT_EQ(file.ReadAllRecords(&empty), 5) << "nothing at all";
    EXPECT_EQ(file.ReadFirstRecord(nullptr), 3);
    // The list is still empty, yet the answer is 3 and not 5: the stream is checked ahead of the
    // record count.
    EXPECT_EQ(file.ReadAllRecords(nullptr), 3);
    EXPECT_EQ(file.WriteAllRecords(&empty), 5);
    EXPECT_EQ(file.AddRecord(nullptr), 2);
    int code = 0;
    EXPECT_EQ(tfReadTaggedRecord(nullptr, &code), nullptr);
    EXPECT_EQ(code, 3);

    EXPECT_EQ(file.AddRecord(std::make_unique<ValueRecord>()), 0);
    tfMemoryStream more(Value(2));
    // ReadAllRecords wants exactly one held record, the identifier. None gives 5, one of another
    // kind 7, more than one 6.
    EXPECT_EQ(file.ReadAllRecords(&more), 7) << "one record that is no identifier";
    EXPECT_EQ(file.AddRecord(std::make_unique<IdentifierRecord>()), 0);
    EXPECT_TRUE(file.GetRecords().front()->IsFileIdentifier()) << "the identifier goes to the head";
    EXPECT_EQ(file.AddRecord(std::make_unique<IdentifierRecord>()), 8);
    tfMemoryStream id(IdentifierBytes());
    EXPECT_EQ(file.ReadFirstRecord(&id), 6);
    EXPECT_EQ(file.ReadAllRecords(&more), 6) << "more than one record held";
    file.Clear();
    EXPECT_TRUE(file.GetRecords().empty());

    // A new record: value A 0, value B 1, its length from its size.
    const ValueRecord fresh;
    EXPECT_EQ(fresh.GetValueA(), 0);
    EXPECT_EQ(fresh.GetValueB(), 1);
    EXPECT_EQ(fresh.GetLength(), 14u);
    tfMemoryStream full;
    // Twelve bytes take the 10-byte header but leave room for only 2 of the value's 4, so it is
    // the payload write that fails.
    full.SetWriteLimit(12);
    EXPECT_EQ(fresh.Write(&full), 9);
    EXPECT_EQ(fresh.Write(nullptr), 3);
}
