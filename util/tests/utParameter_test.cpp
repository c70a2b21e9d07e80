// Stored forms of parameters, parameter lists, parameter objects and class data: archive and
// tagged records, byte for byte where the layout matters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/tfStreamIO.h"
#include "platform/CArchive.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utClassData.h"
#include "util/utParameterList.h"
#include "util/utParameterObject.h"

namespace utParameter_test {

using namespace archive_bytes;

namespace {
// Copies the double's bytes in memory order, which is the stored little-endian order on a
// little-endian machine.
Bytes Le64(double d)
{
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

// The archive's wide-string form of a short ASCII text.
Bytes WideString(const char* s)
{
    // Three marker bytes, then the length in a single byte, then two bytes for each character.
    // "Id" becomes FF FE FF 02 49 00 64 00.
    Bytes out = {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(std::strlen(s))};
    for (const char* p = s; *p; ++p) {
        out.push_back(static_cast<uint8_t>(*p));
        out.push_back(0);
    }
    return out;
}

// Must stay in step with GuidBytes, which spells out the same 16 bytes, A0 to AF, as they are
// expected in the archive.
UUID TestGuid()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    UUID g;
    utUuidFromBytes(g, bytes);
    return g;
}

Bytes GuidBytes()
{
    Bytes b;
    for (int i = 0; i < 16; ++i)
        b.push_back(static_cast<uint8_t>(0xA0 + i));
    return b;
}

// How the archive introduces a class on first use: the tag FFFF, a two-byte schema of 1, the
// length of the name and the name itself, here 15 letters (0x0F). Later objects of the class refer
// back to it by index.
const Bytes kListRecord = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00}, Ascii("utParameterList")});
const Bytes kParamRecord = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00}, Ascii("utParameter")});

// One parameter of every type, an empty text and an unset one among them.
utParameterList AllTypes()
{
    // The unset parameter has to stay last: the tagged size test skips the last entry because an
    // unset one cannot be written there.
    utParameterList list;
    list.SetDouble(L"Depth", 1.5);
    list.SetInt(L"Passes", -3);
    list.SetBool(L"Climb", true);
    list.SetString(L"Tool", L"V-bit \u00E9");
    list.SetString(L"Note", L"");
    list.SetGuid(L"Id", TestGuid());
    list.Append(new utParameter());
    return list;
}

void ExpectSameParameters(const utParameterList& a, const utParameterList& b)
{
    // Stops the helper before GetAt could run past the shorter list. It leaves this function only,
    // not the calling test.
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (size_t i = 0; i < a.GetCount(); ++i) {
        const utParameter& x = *a.GetAt(i);
        const utParameter& y = *b.GetAt(i);
        EXPECT_EQ(x.GetName(), y.GetName()) << i;
        ASSERT_EQ(x.GetType(), y.GetType()) << i;
        // The type picks the getter, as each value can be read back only in its own form here. An
        // unset parameter has no value, so name and type are all that is compared.
        switch (x.GetType()) {
        case utParamDouble: EXPECT_EQ(x.GetDouble(), y.GetDouble()) << i; break;
        case utParamInt: EXPECT_EQ(x.GetInt(), y.GetInt()) << i; break;
        case utParamBool: EXPECT_EQ(x.GetBool(), y.GetBool()) << i; break;
        case utParamString: EXPECT_EQ(x.GetString(), y.GetString()) << i; break;
        case utParamGuid: EXPECT_TRUE(utIsEqualUuid(x.GetGuid(), y.GetGuid())) << i; break;
        default: break;
        }
    }
}
}  // namespace

// ---- archive form ---------------------------------------------------------------------------------

TEST(utParameterArchive, ListLayoutByteForByte)
{
    utParameterList list;
    list.SetDouble(L"Depth", 1.5);
    list.SetString(L"Note", L"");
    list.Append(new utParameter());
    list.SetGuid(L"Id", TestGuid());
    // Streaming the pointer writes a class record ahead of the list's version and count. Each
    // parameter then has version 2, its name, a type code and the value. Once the parameter class
    // has index 3, later ones start with 0x8003, the class bit plus that index, stored as 03 80.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &list; });

    // Classes and objects share the index counter: list class 1, list 2, parameter class 3.
    const Bytes expected = Cat({
        kListRecord, Le32(1), Le32(4),
        kParamRecord, Le32(2), WideString("Depth"), Le32(0), Le64(1.5),
        {0x03, 0x80}, Le32(2), WideString("Note"), Le32(3), WideString(""),
        {0x03, 0x80}, Le32(2), WideString(""), Le32(0xFFFFFFFFu),  // unset: no value bytes
        {0x03, 0x80}, Le32(2), WideString("Id"), Le32(4), GuidBytes(),
    });
    EXPECT_EQ(bytes, expected);
}

TEST(utParameterArchive, EveryTypeRoundTripsAndReadingAppends)
{
    const utParameterList list = AllTypes();
    // Serialize is not const because it also loads. Called directly, it writes the list's content
    // without a class record, and so must be read back the same way.
    const Bytes bytes = Store([&](CArchive& ar) { const_cast<utParameterList&>(list).Serialize(ar); });

    utParameterList back;
    // Something already in the list shows that loading appends and does not replace.
    back.SetInt(L"Existing", 1);
    Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetCount(), list.GetCount() + 1);
    EXPECT_EQ(back.GetAt(0)->GetName(), L"Existing");
    // Taken out again so that the rest can be compared entry by entry with the original.
    back.RemoveParameter(L"Existing", utParamInt);
    ExpectSameParameters(back, list);
    // The empty text was stored as a value, so the default must not appear.
    EXPECT_EQ(back.GetString(L"Note", L"default"), L"");
}

TEST(utParameterArchive, OlderParameterVersionsReadAlike)
{
    // A record with version 1, where the current one is 2: name, type code 1 for int, then the
    // value 250.
    const Bytes bytes = Cat({kParamRecord, Le32(1), WideString("Feed"), Le32(1), Le32(250)});
    Load(bytes, [](CArchive& ar) {
        utParameter* p = nullptr;
        ar >> p;
        // The archive creates the object, and the caller has to delete it.
        std::unique_ptr<utParameter> owner(p);
        EXPECT_EQ(p->GetName(), L"Feed");
        EXPECT_EQ(p->GetInt(), 250);
    });
}

TEST(utParameterArchive, NewerVersionsThrowTheirOwnersText)
{
    // Each error text names the class whose version was refused. In the first case the list's
    // version and count are fine and its parameter has version 3; in the third the object's own
    // version, which stands before the list, is too high. utClassData refuses 0 as well as 2.
    struct Case {
        Bytes bytes;
        std::function<void(CArchive&)> read;
        const wchar_t* text;
    };
    const auto readList = [](CArchive& ar) {
        utParameterList list;
        list.Serialize(ar);
    };
    const auto readObject = [](CArchive& ar) {
        struct Owner : utParameterObject {};
        Owner owner;
        owner.ParametersSerialize(ar);
    };
    const auto readClassData = [](CArchive& ar) {
        utClassData data;
        data.Serialize(ar);
    };
    const Case cases[] = {
        {Cat({Le32(1), Le32(1), kParamRecord, Le32(3), WideString("X"), Le32(1), Le32(0)}), readList,
         L"utParameter::Serialize - wrong version"},
        {Cat({Le32(2), Le32(0)}), readList, L"utParameterList::Serialize - wrong version"},
        {Cat({Le32(2), Le32(1), Le32(0)}), readObject, L"utParameterObject::ParametersSerialize - wrong version"},
        {Cat({Le32(2), Le32(0)}), readClassData, L"utClassData::Serialize - wrong version"},
        {Cat({Le32(0), Le32(0)}), readClassData, L"utClassData::Serialize - wrong version"},
    };
    for (const Case& c : cases) {
        // Only PersistError is caught, so an exception of another type still fails the test.
        try {
            Load(c.bytes, c.read);
            ADD_FAILURE() << "no error for " << PersistError(c.text).what();
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), c.text);
        }
    }
}

TEST(utParameterArchive, ForeignOrSharedObjectsInAListAreArchiveErrors)
{
    // Data that is damaged, not merely newer, ends in an archive exception whose cause tells the
    // kinds apart.
    struct Case {
        const char* what;
        Bytes bytes;
        CArchiveException::Cause cause;
    };
    // One complete int parameter with its class record, for the case that refers back to it.
    const Bytes param = Cat({kParamRecord, Le32(2), WideString("A"), Le32(1), Le32(7)});
    const Case cases[] = {
        // A list where a parameter is expected.
        {"wrong class", Cat({Le32(1), Le32(1), kListRecord, Le32(1), Le32(0)}), CArchiveException::badClass},
        // The second entry refers back to the first (class 1, parameter 2): two owners.
        {"shared parameter", Cat({Le32(1), Le32(2), param, {0x02, 0x00}}), CArchiveException::badIndex},
        {"count beyond the data", Cat({Le32(1), Le32(0x10000000)}), CArchiveException::endOfFile},
        {"negative count", Cat({Le32(1), Le32(0xFFFFFFFFu)}), CArchiveException::genericException},
    };
    for (const Case& c : cases) {
        utParameterList list;
        try {
            // The list is read directly, with no class record of its own, so the numbering of
            // classes and objects starts with the first parameter.
            Load(c.bytes, [&](CArchive& ar) { list.Serialize(ar); });
            ADD_FAILURE() << c.what;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
    }
}

TEST(utParameterArchive, ParameterObjectAndClassDataRoundTrip)
{
    struct Owner : utParameterObject {};
    Owner owner;
    owner.SetDouble(L"Depth", 2.0);
    owner.SetString(L"EditingDialog", L"PocketForm");

    utClassData data;
    // Both lists are handed to data and not deleted here. The first is still read for comparison
    // while loading below.
    auto* first = new utParameterList(AllTypes());
    data.AddNode(L"Pocket", first);
    auto* second = new utParameterList;
    second->SetInt(L"Count", 9);
    data.AddNode(L"Profile", second);

    const Bytes bytes = Store([&](CArchive& ar) {
        owner.ParametersSerialize(ar);
        ar << &data;
    });
    const Bytes version = Le32(1);  // the object's own version comes first
    // Compares just the first four bytes, which belong to the parameter object and not to the list
    // it holds.
    EXPECT_TRUE(std::equal(version.begin(), version.end(), bytes.begin()));

    Owner backOwner;
    Load(bytes, [&](CArchive& ar) {
        // Nothing in the bytes says where the object ends, so the reading order must repeat the
        // storing order: the owner's parameters, then the class data.
        backOwner.ParametersSerialize(ar);
        utClassData* backData = nullptr;
        ar >> backData;
        std::unique_ptr<utClassData> keep(backData);
        ASSERT_EQ(backData->GetCount(), 2u);
        EXPECT_EQ(backData->GetNode(0).name, L"Pocket");
        // Node names are looked up without regard to case. The check also stops before the next
        // line would dereference null.
        ASSERT_NE(backData->FindList(L"POCKET"), nullptr);
        ExpectSameParameters(*backData->FindList(L"Pocket"), *first);
        EXPECT_EQ(backData->FindList(L"Profile")->GetInt(L"Count", 0), 9);
        EXPECT_EQ(backData->FindList(L"Missing"), nullptr);
    });
    ExpectSameParameters(backOwner.GetParameterList(), owner.GetParameterList());
}

// ---- tagged form ----------------------------------------------------------------------------------

TEST(utParameterTagged, LayoutAndSizes)
{
    utParameter depth(L"Depth", 1.5);
    tfMemoryStream s;
    ASSERT_EQ(depth.WriteTagged(&s), 0);
    // A two-byte version, one more byte, the name's length and its two-byte characters, then a
    // count of 4 for the type bytes, the type and the value: 15 + 6 + 8 = 29 bytes.
    const Bytes expected = Cat({{0x01, 0x00, 0x01, 0x05, 0x00, 'D', 0, 'e', 0, 'p', 0, 't', 0, 'h', 0},
                                {0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
                                Le64(1.5)});
    EXPECT_EQ(s.Data(), expected);

    // The announced size is what is written, for every type.
    const utParameterList list = AllTypes();
    // The bound leaves out the last entry, the unset one, which WriteTagged refuses.
    for (size_t i = 0; i + 1 < list.GetCount(); ++i) {
        tfMemoryStream one;
        ASSERT_EQ(list.GetAt(i)->WriteTagged(&one), 0) << i;
        EXPECT_EQ(one.Data().size(), list.GetAt(i)->GetTaggedSize()) << i;
    }
}

TEST(utParameterTagged, ListOfThreeReadsBackWhole)
{
    utParameterList list;
    list.SetBool(L"Climb", false);
    list.SetString(L"Tool", L"End mill 6 mm");
    list.SetGuid(L"Id", TestGuid());
    tfMemoryStream s;
    ASSERT_EQ(list.WriteTagged(&s), 0);
    // The size announced for a list covers its own header as well as its parameters.
    EXPECT_EQ(s.Data().size(), list.GetTaggedSize());

    utParameterList back;
    // Reading starts at the beginning of the stream that was just written, and must use up all of
    // it.
    EXPECT_EQ(back.ReadTagged(&s), 0);
    ExpectSameParameters(back, list);
    EXPECT_EQ(s.BytesLeft(), 0u);
}

TEST(utParameterTagged, ResultCodes)
{
    utParameter unset;
    utParameter depth(L"Depth", 1.5);
    tfMemoryStream sink;
    // The codes seen here are 3 for a null stream, 9 for a failed write, 10 for bad or missing
    // data and 4 for a newer version.
    EXPECT_EQ(depth.WriteTagged(nullptr), 3);
    EXPECT_EQ(depth.ReadTagged(nullptr), 3);
    EXPECT_EQ(unset.WriteTagged(&sink), 9);

    tfMemoryStream full;
    // Room for 10 bytes where Depth needs 29, so the write breaks off part way and gives the same
    // code as an unset parameter.
    full.SetWriteLimit(10);
    EXPECT_EQ(depth.WriteTagged(&full), 9);

    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    };
    // A valid start, up to and including the one-letter name A, so that the cases using it fail at
    // the type or the value.
    const Bytes head = {0x01, 0x00, 0x01, 0x01, 0x00, 'A', 0};
    const Case cases[] = {
        {"newer version", {0x02, 0x00}, 4},
        {"stored type 5", Cat({head, {0x04, 0x00, 0x05, 0, 0, 0}}), 10},
        {"type count not 4", Cat({head, {0x02, 0x00, 0x01, 0x00}}), 10},
        {"value cut short", Cat({head, {0x04, 0x00, 0x01, 0, 0, 0, 0x07}}), 10},
        {"empty stream", {}, 10},
    };
    for (const Case& c : cases) {
        tfMemoryStream s(c.bytes);
        utParameter p(L"Kept", 3);
        EXPECT_EQ(p.ReadTagged(&s), c.result) << c.what;
        EXPECT_EQ(p.GetName(), L"Kept") << c.what;  // a failed read changes nothing
        EXPECT_EQ(p.GetInt(), 3) << c.what;
    }
}

TEST(utParameterTagged, ListErrorsKeepWhatWasReadBefore)
{
    utParameterList list;
    list.SetInt(L"A", 1);
    list.SetInt(L"B", 2);
    list.SetInt(L"C", 3);
    tfMemoryStream s;
    ASSERT_EQ(list.WriteTagged(&s), 0);

    // Cut inside the third parameter: the first two stay.
    Bytes cut = s.Data();
    // Two bytes fewer break the value of C and leave A and B whole.
    cut.resize(cut.size() - 2);
    tfMemoryStream shortStream(cut);
    utParameterList back;
    EXPECT_EQ(back.ReadTagged(&shortStream), 10);
    EXPECT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetInt(L"B", 0), 2);

    // A list with an unset parameter stops writing there.
    utParameterList withUnset;
    // The valid first parameter shows that the failure comes from the second, not from the list
    // header.
    withUnset.SetInt(L"A", 1);
    withUnset.Append(new utParameter());
    tfMemoryStream out;
    EXPECT_EQ(withUnset.WriteTagged(&out), 9);
    EXPECT_EQ(withUnset.WriteTagged(nullptr), 3);

    // A two-byte version and a four-byte count. The version is refused although the list would be
    // empty.
    tfMemoryStream newer(Bytes{0x02, 0x00, 0, 0, 0, 0});
    EXPECT_EQ(back.ReadTagged(&newer), 4);
    // A huge stored count ends at the first missing parameter instead of reserving room.
    tfMemoryStream huge(Bytes{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(back.ReadTagged(&huge), 10);
    // Still A and B from the shortened stream; the two failed reads since then have added nothing
    // and removed nothing.
    EXPECT_EQ(back.GetCount(), 2u);
}

}  // namespace utParameter_test
