// The archive's byte layout is a stored format: these tests pin it byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/tests/ArchiveBytes.h"

namespace CArchive_test {

using namespace archive_bytes;

// ---- test classes -------------------------------------------------------------------------------

class ArTestItem : public CObject {
    DECLARE_SERIAL(ArTestItem)
public:
    ArTestItem() = default;
    explicit ArTestItem(int32_t v) : value(v) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int32_t value = 0;
};
// The last argument is the schema number. It goes into the class record as two bytes, the 01 00 of
// kItemRecord, and the load refuses a record whose number differs: the schema2 case below stores 2
// and expects badSchema.
IMPLEMENT_SERIAL(ArTestItem, CObject, 1)

class ArTestDerived : public ArTestItem {
    DECLARE_SERIAL(ArTestDerived)
};
// No Serialize of its own: a derived item stores the same four bytes as its base, and just the
// class record tells the two apart. The sharing test relies on that.
IMPLEMENT_SERIAL(ArTestDerived, ArTestItem, 1)

class ArTestOther : public CObject {
    DECLARE_SERIAL(ArTestOther)
};
IMPLEMENT_SERIAL(ArTestOther, CObject, 3)

// A node that refers to another node (or itself) through the archive.
class ArTestNode : public CObject {
    DECLARE_SERIAL(ArTestNode)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The next node is stored inside this one's data, so a chain nests one Serialize in
            // another, and indices run depth first: the outer node takes its index, then the nodes
            // within it.
            ar << tag << next;
        } else {
            ar >> tag >> next;
            schemaSeen = ar.GetObjectSchema();
            if (tag < 0) {  // stands for any content check that fails after nested objects were read
                // A node has no destructor that frees next, so the nested node must go here before
                // the throw; the caller gets no pointer through which it could free it.
                delete next;
                next = nullptr;
                throw PersistError(L"ArTestNode::Serialize - bad tag");
            }
        }
    }
    int32_t tag = 0;
    ArTestNode* next = nullptr;
    uint16_t schemaSeen = 0;
};
IMPLEMENT_SERIAL(ArTestNode, CObject, 1)

// Run-time class only: cannot be stored.
class ArTestDynamic : public CObject {
    DECLARE_DYNAMIC(ArTestDynamic)
};
IMPLEMENT_DYNAMIC(ArTestDynamic, CObject)

// ---- helpers ------------------------------------------------------------------------------------

const Bytes kItemRecord = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Ascii("ArTestItem")});

// Runs a load and turns its outcome into a value to compare: the cause of a CArchiveException, or
// none when the read completes. Exceptions that are no CArchiveException pass through and fail the
// test that called it.
CArchiveException::Cause LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        Load(bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// ---- object mechanism ---------------------------------------------------------------------------

TEST(CArchiveObjects, NewClassThenClassBackReferenceThenNull)
{
    ArTestItem a(7), b(8);
    const Bytes bytes = Store([&](CArchive& ar) { ar << &a << &b << static_cast<CObject*>(nullptr); });
    // The class takes index 1 and a index 2. For b the class is known, so its record shrinks to
    // 0x8000 | 1, stored low byte first as 01 80. A null pointer is the tag 0 and takes no index.
    EXPECT_EQ(bytes, Cat({kItemRecord, Le32(7), {0x01, 0x80}, Le32(8), {0x00, 0x00}}));

    Load(bytes, [](CArchive& ar) {
        ArTestItem dummy;
        // z starts at a real object, so the test shows that a null tag overwrites the pointer
        // instead of leaving it alone.
        ArTestItem *x = nullptr, *y = nullptr, *z = &dummy;
        ar >> x >> y >> z;
        std::unique_ptr<ArTestItem> ox(x), oy(y);
        ASSERT_TRUE(x && y);
        EXPECT_NE(x, y);
        EXPECT_EQ(x->value, 7);
        EXPECT_EQ(y->value, 8);
        EXPECT_EQ(z, nullptr);
    });
}

TEST(CArchiveObjects, SameObjectTwiceGivesObjectBackReference)
{
    ArTestItem a(5);
    const Bytes bytes = Store([&](CArchive& ar) { ar << &a << &a; });
    // Class takes index 1, the object index 2.
    EXPECT_EQ(bytes, Cat({kItemRecord, Le32(5), {0x02, 0x00}}));

    Load(bytes, [](CArchive& ar) {
        // Both flags start as the opposite of what is expected, so a ReadObject that left them
        // untouched would fail. x and y are one object, hence the single owner.
        bool firstNew = false, secondNew = true;
        auto* x = ar.ReadObject(RUNTIME_CLASS(ArTestItem), &firstNew);
        auto* y = ar.ReadObject(RUNTIME_CLASS(ArTestItem), &secondNew);
        std::unique_ptr<CObject> owner(x);
        EXPECT_EQ(x, y);
        EXPECT_TRUE(firstNew);
        EXPECT_FALSE(secondNew);
        EXPECT_EQ(static_cast<ArTestItem*>(x)->value, 5);
    });
}

// An owned object is written with the same bytes and takes the same index as any other, so the
// objects after it keep theirs; only it is never written as a reference, since no one may hold it
// twice. A shared object inside it is still found again.
TEST(CArchiveObjects, OwnedObjectsTakeTheirIndexButAreNeverReferencedAgain)
{
    ArTestItem shared(9), owned(4);
    ArTestNode holder;
    holder.tag = 1;
    holder.next = nullptr;
    const auto write = [&](CArchive& ar, bool ownedWay) {
        ar << &shared;
        if (ownedWay)
            ar.WriteOwnedObject(&owned);
        else
            ar.WriteObject(&owned);
        ar.WriteOwnedObject(nullptr);
        ar << &holder << &shared << &holder;
    };
    const Bytes plain = Store([&](CArchive& ar) { write(ar, false); });
    const Bytes ownedWay = Store([&](CArchive& ar) { write(ar, true); });
    EXPECT_EQ(ownedWay, plain);
    // shared is 2, owned 3, the node's class 4 and the node 5: the last writes refer to 2 and 5.
    EXPECT_EQ(Bytes(ownedWay.end() - 4, ownedWay.end()), Bytes({0x02, 0x00, 0x05, 0x00}));

    const Bytes twice = Store([&](CArchive& ar) {
        ar.WriteOwnedObject(&owned);
        ar.WriteOwnedObject(&owned);
        ar << &owned;
    });
    // Three full copies of one object. The class record comes with the first, the others carry 01
    // 80 in its place, and even the ordinary write at the end finds no earlier index for &owned,
    // because owned writes leave none behind to refer to.
    EXPECT_EQ(twice, Cat({kItemRecord, Le32(4), {0x01, 0x80}, Le32(4), {0x01, 0x80}, Le32(4)}));
}

TEST(CArchiveObjects, SelfAndMutualReferencesResolveWhileReading)
{
    ArTestNode self, p, q;
    self.tag = 1;
    self.next = &self;
    p.tag = 2;
    p.next = &q;
    q.tag = 3;
    q.next = &p;
    // The class is 1, self 2, p 3 and q 4. self.next is written as a reference to 2 while self is
    // still being stored, and q.next as a reference to 3 while p is, so an object must be
    // registered before its contents are serialised, on both sides.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &self << &p; });

    Load(bytes, [](CArchive& ar) {
        ArTestNode *s = nullptr, *a = nullptr;
        ar >> s >> a;
        std::unique_ptr<ArTestNode> os(s), oa(a), ob(a->next);
        EXPECT_EQ(s->next, s);
        ASSERT_NE(a->next, nullptr);
        EXPECT_EQ(a->next->tag, 3);
        EXPECT_EQ(a->next->next, a);
        EXPECT_EQ(s->schemaSeen, 1);
    });
}

TEST(CArchiveObjects, ObjectsOfAFailedReadCannotBeReferencedAfterwards)
{
    ArTestNode bad, inner, good;
    bad.tag = -1;
    bad.next = &inner;
    inner.tag = 5;
    good.tag = 6;
    // bad (index 2) holds inner (3); after them: a reference to inner, then a new node whose class
    // record is a back-reference, which must still resolve.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &bad << &inner << &good; });
    Load(bytes, [](CArchive& ar) {
        ArTestNode* x = nullptr;
        // bad throws after its tag and the nested inner have been read, so the stream already
        // stands at the reference to inner and reading can go on. That reference is index 3, which
        // went with bad and must give badIndex.
        EXPECT_THROW(ar >> x, PersistError);
        try {
            ar >> x;
            ADD_FAILURE() << "reference to a freed object was resolved";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
        // good is stored as 01 80 and its data. The class record arrived with the failed object,
        // yet index 1 must outlive the failure, or this class could not be found.
        ar >> x;
        std::unique_ptr<ArTestNode> owner(x);
        EXPECT_EQ(x->tag, 6);
    });
}

TEST(CArchiveObjects, ObjectsAReaderDropsCannotBeReferencedAfterwards)
{
    ArTestNode dropped, inner, kept;
    dropped.tag = 1;
    dropped.next = &inner;
    inner.tag = 2;
    kept.tag = 3;
    // dropped (index 2) holds inner (3); then kept, and references to inner, dropped and kept.
    const Bytes bytes = Store([&](CArchive& ar) { ar << &dropped << &kept << &inner << &dropped << &kept; });
    Load(bytes, [](CArchive& ar) {
        ArTestNode *first = nullptr, *second = nullptr;
        ar >> first >> second;
        std::unique_ptr<ArTestNode> keep(second);
        // Called while the objects still exist, then both are deleted. Just first is named, yet
        // the loop expects index 3, the inner node read within it, to be refused along with index
        // 2.
        ar.ForgetObject(first);
        delete first->next;
        delete first;
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ArTestNode* x = nullptr;
            try {
                ar >> x;
                ADD_FAILURE() << "reference to a dropped object was resolved";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
            }
        }
        ArTestNode* again = nullptr;
        ar >> again;
        EXPECT_EQ(again, second);
    });
}

TEST(CArchiveObjects, ObjectsReadToShareAreSharedOnlyWhenTheirClassAndEveryStoredByteAgree)
{
    ArTestItem a(7), b(7), c(8);
    ArTestDerived d;
    d.value = 7;
    // Two nodes of the same stored bytes, each holding a node of its own: never shared.
    ArTestNode first, second, firstInner, secondInner;
    first.tag = second.tag = 1;
    firstInner.tag = secondInner.tag = 2;
    first.next = &firstInner;
    second.next = &secondInner;
    // a takes index 2 (its class record 1), b 3. The first item's record brings its class and the
    // second's refers to it: only the bytes of the objects' own data are compared.
    const Bytes bytes = Cat({Store([&](CArchive& ar) {
                                 // Indices run on through the whole list: a 2, b 3, c 4, the
                                 // derived class 5 and d 6, nothing for the null, the node class
                                 // 7, first 8 with its inner 9, second 10 with its inner 11. An
                                 // item dropped as a copy still uses up its index.
                                 for (const CObject* object : std::initializer_list<const CObject*>{&a, &b, &c, &d, nullptr, &first, &second})
                                     ar.WriteOwnedObject(object);
                             }),
                             {0x03, 0x00}});  // a reference to b's index
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    std::vector<std::shared_ptr<CObject>> read;
    for (int i = 0; i < 7; ++i)
        read.push_back(ar.ReadSharedObject(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(read[1], read[0]);
    EXPECT_NE(read[2], read[0]);
    EXPECT_EQ(static_cast<ArTestItem*>(read[2].get())->value, 8);
    // d stores the same 7 as a, so their data bytes agree and the class alone keeps them apart.
    EXPECT_NE(read[3], read[0]);
    EXPECT_TRUE(read[3]->IsKindOf(RUNTIME_CLASS(ArTestDerived)));
    EXPECT_EQ(read[4], nullptr);
    ASSERT_NE(read[6], read[5]);
    for (int i : {5, 6}) {
        auto* node = static_cast<ArTestNode*>(read[i].get());
        ASSERT_NE(node->next, nullptr);
        EXPECT_EQ(node->next->tag, 2);
        delete node->next;
    }
    // The reference to the copy dropped names the object kept.
    ArTestItem* reference = nullptr;
    ar >> reference;
    EXPECT_EQ(reference, read[0].get());

    // A reference where an object of its own belongs is refused.
    const Bytes twice = Store([&](CArchive& out) { out << &a << &a; });
    EXPECT_EQ(LoadCause(twice,
                        [](CArchive& in) {
                            std::shared_ptr<CObject> kept = in.ReadSharedObject(RUNTIME_CLASS(ArTestItem));
                            in.ReadSharedObject(RUNTIME_CLASS(ArTestItem));
                        }),
              CArchiveException::badIndex);
}

TEST(CArchiveObjects, DerivedClassReadsWhereBaseIsExpected)
{
    ArTestDerived d;
    d.value = 42;
    const Bytes bytes = Store([&](CArchive& ar) { ar << &d; });
    Load(bytes, [](CArchive& ar) {
        ArTestItem* x = nullptr;
        ar >> x;
        std::unique_ptr<ArTestItem> owner(x);
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(x->IsKindOf(RUNTIME_CLASS(ArTestDerived)));
        EXPECT_EQ(x->value, 42);
    });
}

TEST(CArchiveObjects, FortyThousandObjectsUseBigIndexTags)
{
    constexpr int kCount = 40000;
    // Sized once and not grown afterwards: the archive knows an object by its address, so the
    // items must stay where they are between their first write and the references to them.
    std::vector<ArTestItem> items(kCount);
    for (int i = 0; i < kCount; ++i)
        items[i].value = i;
    ArTestDerived d1, d2;
    size_t derivedTagAt = 0, lastRefAt = 0;

    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& it : items)
            ar << &it;
        ar << &d1;  // new class record, index 40002; d1 is 40003
        derivedTagAt = ar.GetFile()->GetPosition();
        ar << &d2;  // class back-reference above 0x7FFF
        for (auto& it : items) {
            lastRefAt = ar.GetFile()->GetPosition();
            ar << &it;  // object back-references, the last ones big
        }
    });

    // An ordinary tag has 15 bits for the index, and 40002 lies above 0x7FFF (32767). The tag FF
    // 7F says that a 32-bit one follows, whose top bit marks a class: 0x80000000 | 40002. For an
    // object the top bit stays clear, as with 40001 below.
    const Bytes bigClassTag = Cat({{0xFF, 0x7F}, Le32(0x80000000u | 40002)});
    EXPECT_TRUE(std::equal(bigClassTag.begin(), bigClassTag.end(), bytes.begin() + derivedTagAt));
    // The last item took index 40001 (class 1, items 2..40001).
    EXPECT_EQ(Bytes(bytes.begin() + lastRefAt, bytes.end()), Cat({{0xFF, 0x7F}, Le32(40001)}));

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<ArTestItem>> owned;
        for (int i = 0; i < kCount; ++i) {
            ArTestItem* x = nullptr;
            ar >> x;
            owned.emplace_back(x);
            ASSERT_EQ(x->value, i);
        }
        ArTestItem *e1 = nullptr, *e2 = nullptr;
        ar >> e1 >> e2;
        owned.emplace_back(e1);
        owned.emplace_back(e2);
        EXPECT_TRUE(e2->IsKindOf(RUNTIME_CLASS(ArTestDerived)));
        EXPECT_NE(e1, e2);
        // owned holds the items in places 0 to 39999 and the two derived objects after them, so
        // place i is the object the i-th reference must give, for small and big tags alike.
        for (int i = 0; i < kCount; ++i) {
            ArTestItem* x = nullptr;
            ar >> x;
            ASSERT_EQ(x, owned[i].get()) << i;
        }
        EXPECT_EQ(ar.BytesLeft(), 0u);
    });
}

// ---- bad archives -------------------------------------------------------------------------------

TEST(CArchiveObjects, BadArchivesRaiseTheirCause)
{
    const auto readItem = [](CArchive& ar) {
        ArTestItem* x = nullptr;
        ar >> x;
        delete x;
    };
    // Needed where the fault lies in a second record. The first object has an owner before the
    // second read throws, and y is deleted just when it is a different object, not a reference to
    // the first.
    const auto readTwoItems = [](CArchive& ar) {
        ArTestItem *x = nullptr, *y = nullptr;
        ar >> x;
        std::unique_ptr<ArTestItem> owner(x);
        ar >> y;
        if (y != x)
            delete y;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(CArchive&)> read;
        CArchiveException::Cause cause;
    };
    const Bytes schema2 = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00}, Ascii("ArTestItem"), Le32(1)});
    const Bytes otherRecord = Cat({{0xFF, 0xFF, 0x03, 0x00, 0x0B, 0x00}, Ascii("ArTestOther")});
    const Case cases[] = {
        {"stored schema differs from the registered one", schema2, readItem, CArchiveException::badSchema},
        {"unknown class name", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}, Ascii("Nope")}), readItem,
         CArchiveException::badClass},
        {"class not derived from the expected one", otherRecord, readItem, CArchiveException::badClass},
        {"dynamic-only class by name", Cat({{0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x00}, Ascii("ArTestDynamic")}),
         readItem, CArchiveException::badClass},
        {"class back-reference to nothing", {0x01, 0x80}, readItem, CArchiveException::badIndex},
        {"object back-reference to nothing", {0x05, 0x00}, readItem, CArchiveException::badIndex},
        {"object back-reference to a class record", Cat({kItemRecord, Le32(1), {0x01, 0x00}}), readTwoItems,
         CArchiveException::badIndex},
        {"big object tag to nothing", Cat({{0xFF, 0x7F}, Le32(70000)}), readItem, CArchiveException::badIndex},
        {"truncated class name", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Ascii("ArTe")}), readItem,
         CArchiveException::endOfFile},
        {"truncated object data", Cat({kItemRecord, {0x07, 0x00}}), readItem, CArchiveException::endOfFile},
        {"truncated tag", {0xFF}, readItem, CArchiveException::endOfFile},
        {"empty stream", {}, readItem, CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause(c.bytes, c.read), c.cause) << c.what;
}

TEST(CArchiveObjects, StoringAClassWithoutDynamicCreationFails)
{
    ArTestDynamic dyn;
    EXPECT_THROW(Store([&](CArchive& ar) { ar << &dyn; }), CArchiveException);
}

TEST(CArchive, WrongDirectionIsAnError)
{
    CMemFile file;
    CArchive out(&file, CArchive::store);
    int32_t v = 0;
    try {
        out >> v;
        FAIL();
    } catch (const CArchiveException& e) {
        // The cause describes the archive, not the attempt: reading from a storing one gives
        // writeOnly, writing to a loading one readOnly.
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    CMemFile in(Bytes{1, 2, 3, 4});
    CArchive ar(&in, CArchive::load);
    try {
        ar << v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

// ---- primitives and strings ---------------------------------------------------------------------

TEST(CArchivePrimitives, LittleEndianLayoutAndRoundTrip)
{
    const Bytes bytes = Store([](CArchive& ar) {
        ar << true << false << static_cast<int8_t>(-2) << static_cast<int16_t>(-2) << static_cast<uint16_t>(0x1234)
           << static_cast<int32_t>(0x01020304) << static_cast<uint64_t>(0x0102030405060708ull) << 1.0f << -2.5;
    });
    const Bytes expected = {0x01, 0x00, 0xFE, 0xFE, 0xFF, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                            0x00, 0x00, 0x80, 0x3F,                                  // 1.0f
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0};         // -2.5
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        bool t = false, f = true;
        int8_t i8;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint64_t u64;
        float fl;
        double d;
        ar >> t >> f >> i8 >> i16 >> u16 >> i32 >> u64 >> fl >> d;
        EXPECT_TRUE(t);
        EXPECT_FALSE(f);
        EXPECT_EQ(i8, -2);
        EXPECT_EQ(i16, -2);
        EXPECT_EQ(u16, 0x1234);
        EXPECT_EQ(i32, 0x01020304);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        EXPECT_EQ(fl, 1.0f);
        EXPECT_EQ(d, -2.5);
    });
}

TEST(CArchiveStrings, WideFormHeaderAndLengthForms)
{
    struct Case {
        size_t length;
        Bytes header;
    };
    // FF FE FF opens the wide form. A length up to 254 is one byte; FF in that place says that a
    // 16-bit length follows, so 255 itself becomes FF FF 00. FF FF in the 16-bit place says that a
    // 32-bit length follows: 70000 is 0x11170, stored 70 11 01 00. 0xFFFE takes the 32-bit form
    // too, since FF followed by the word 0xFFFE is the marker itself.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {3, {0xFF, 0xFE, 0xFF, 0x03}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::wstring text(c.length, L'x');
        for (size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<wchar_t>(L'a' + i % 26);
        const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.size(), c.header.size() + 2 * c.length) << c.length;
        EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), bytes.begin())) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(bytes[c.header.size()], 'a') << c.length;
        }
        std::wstring back;
        Load(bytes, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, text) << c.length;
    }
}

TEST(CArchiveStrings, CharactersBeyondTheBasicPlaneTravelAsSurrogatePairs)
{
    const std::wstring text = L"a\u00E9\u20AC\U0001F600";
    const Bytes bytes = Store([&](CArchive& ar) { ar << text << L"lit"; });
    // Four characters give a count of 5: U+1F600 minus 0x10000 is 0xF600, whose upper ten bits
    // 0x3D make D83D and lower ten 0x200 make DE00, stored 3D D8 00 DE. The second string starts
    // straight after, with a marker of its own.
    const Bytes expected = {0xFF, 0xFE, 0xFF, 0x05, 'a',  0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8,
                            0x00, 0xDE, 0xFF, 0xFE, 0xFF, 0x03, 'l',  0x00, 'i',  0x00, 't',  0x00};
    EXPECT_EQ(bytes, expected);
    Load(bytes, [&](CArchive& ar) {
        std::wstring a, b;
        ar >> a >> b;
        EXPECT_EQ(a, text);
        EXPECT_EQ(b, L"lit");
    });
}

TEST(CArchiveStrings, NarrowFormReadsAsWindows1252)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::wstring text;
    };
    const Bytes longBody(300, 'z');
    // In the first row 0x80 and 0x9F show that bytes go through the Windows-1252 table, to U+20AC
    // and U+0178; read as Latin-1 they would stay control characters.
    const Case cases[] = {
        {"byte length", {0x04, 'a', 0x80, 0xE9, 0x9F}, L"a\u20AC\u00E9\u0178"},
        {"empty", {0x00}, L""},
        {"word length", Cat({{0xFF, 0x2C, 0x01}, longBody}), std::wstring(300, L'z')},
        {"dword length", Cat({{0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}, Ascii("ok")}), L"ok"},
    };
    for (const Case& c : cases) {
        std::wstring back = L"old";
        Load(c.bytes, [&](CArchive& ar) {
            ar >> back;
            EXPECT_EQ(ar.BytesLeft(), 0u) << c.what;
        });
        EXPECT_EQ(back, c.text) << c.what;
    }
}

TEST(CArchiveStrings, CountsBeyondTheStreamThrowBeforeAllocating)
{
    const auto readString = [](CArchive& ar) {
        std::wstring s;
        ar >> s;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The counts ask for more than is there: 0xFFFFFFF0 characters with two bytes left, 0x1000
    // characters with two left, two wide characters (four bytes) with three left. In the 64-bit
    // row the count is 0x7FFFFFFFFFFFFFFF, so its size in bytes just fits 64 bits.
    const Case cases[] = {
        {"wide, 32-bit length near 4G", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}, Le32(0xFFFFFFF0u), {'a', 0}})},
        {"wide, 64-bit length",
         Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}, Le32(0xFFFFFFFFu), Le32(0xFFFFFFFFu), Le32(0x7FFFFFFFu)})},
        {"narrow, word length past the end", {0xFF, 0x00, 0x10, 'a', 'b'}},
        {"wide, odd byte short", {0xFF, 0xFE, 0xFF, 0x02, 'a', 0x00, 'b'}},
        {"truncated marker", {0xFF, 0xFE}},
    };
    // LoadCause catches nothing but CArchiveException, so a bad_alloc or length_error from
    // reserving room for such a count would escape and fail the test.
    for (const Case& c : cases)
        EXPECT_EQ(LoadCause(c.bytes, readString), CArchiveException::endOfFile) << c.what;
}

TEST(CArchiveObjects, ObjectsNestedBeyondTheLimitAreRefusedBeforeTheStackRunsOut)
{
    // A chain of nodes, each the next of the one before: a new class record first, then class
    // back-references (index 1), the last node's next null.
    auto chain = [](int length) {
        Bytes bytes = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Ascii("ArTestNode"), {0, 0, 0, 0}});
        // Six bytes for each further node: the class back-reference and a zero tag, standing in
        // the place of the previous node's next. chain(2) is thus the class record, a tag, 01 80,
        // a tag and the closing null.
        for (int i = 1; i < length; ++i)
            bytes.insert(bytes.end(), {0x01, 0x80, 0, 0, 0, 0});
        bytes.insert(bytes.end(), {0x00, 0x00});
        return bytes;
    };
    auto read = [](const Bytes& bytes) {
        Load(bytes, [](CArchive& ar) {
            ArTestNode* first = nullptr;
            ar >> first;
            // Freed in a loop, with next taken before the node goes, so that a long chain does not
            // recurse here as well.
            while (first) {
                std::unique_ptr<ArTestNode> node(first);
                first = node->next;
            }
        });
    };
    // Exactly kMaxReadDepth nodes nested in one another must still be readable, so the limit is a
    // depth accepted and not the first one refused.
    EXPECT_NO_THROW(read(chain(CArchive::kMaxReadDepth)));
    try {
        read(chain(200000));
        ADD_FAILURE() << "a chain of 200000 was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
    }
}

namespace {
int g_objectSteps = 0;
void CountObjectStep() { ++g_objectSteps; }
}  // namespace

// A file's progress steps inside one big object: the hook is called every few dozen objects
// written or read, whatever object holds them, and what it throws ends the serialiser.
TEST(CArchiveObjects, EveryFewDozenObjectsWrittenOrReadStepTheHook)
{
    constexpr int kCount = 640;
    std::vector<ArTestItem> items(kCount);
    CArchive::SetObjectStepHook(&CountObjectStep);
    g_objectSteps = 0;
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& it : items)
            ar << &it;
    });
    EXPECT_EQ(g_objectSteps, kCount / static_cast<int>(CArchive::ObjectStepPeriod));
    g_objectSteps = 0;
    std::vector<std::unique_ptr<CObject>> read;
    Load(bytes, [&](CArchive& ar) {
        for (int i = 0; i < kCount; ++i)
            read.emplace_back(ar.ReadObject(RUNTIME_CLASS(ArTestItem)));
    });
    EXPECT_EQ(g_objectSteps, kCount / static_cast<int>(CArchive::ObjectStepPeriod));

    struct Stop {};
    // Stop is unrelated to the archive's exceptions, so the test shows that what the hook throws
    // reaches the caller as it is.
    CArchive::SetObjectStepHook([] { throw Stop(); });
    EXPECT_THROW(Store([&](CArchive& ar) {
        for (auto& it : items)
            ar << &it;
    }),
                 Stop);
    // The hook is set for the class, not for one archive, so it stays in force until replaced;
    // left in place it would throw in later tests.
    CArchive::SetObjectStepHook(nullptr);
}

// One big block written whole (a large toolpath's moves) steps the hook between its pieces and
// arrives whole; a throw from the hook ends the write there.
TEST(CArchiveObjects, ABigBlockWrittenWholeStepsTheHookBetweenItsPieces)
{
    // Three full pieces and 17 bytes make four pieces with three gaps between them, hence the
    // three steps expected below.
    std::vector<uint8_t> block(CArchive::WritePiece * 3 + 17);
    // i * 7 alone repeats every 256 bytes; the i / 4093 term shifts the pattern along the block,
    // so pieces swapped or written twice would show.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7 + i / 4093);
    CArchive::SetObjectStepHook(&CountObjectStep);
    g_objectSteps = 0;
    const Bytes bytes = Store([&](CArchive& ar) { ar.Write(block.data(), block.size()); });
    EXPECT_EQ(g_objectSteps, 3);
    EXPECT_TRUE(bytes == Bytes(block.begin(), block.end()));

    struct Stop {};
    CArchive::SetObjectStepHook([] { throw Stop(); });
    EXPECT_THROW(Store([&](CArchive& ar) { ar.Write(block.data(), block.size()); }), Stop);
    CArchive::SetObjectStepHook(nullptr);
}

}  // namespace CArchive_test
