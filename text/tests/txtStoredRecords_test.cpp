/*
 * Writes text records to bytes through an archive, reads them back and compares the fields, or the
 * bytes of a second write. The other tests build short streams by hand, so that a reader meets a
 * version it does not know or a count far larger than the data behind it. Wrong versions are told
 * apart by the text of the PersistError, oversized counts by the type CArchiveException.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/CException.h"
#include "geometry/tests/geTestArchive.h"
#include "text/plTextData.h"
#include "text/plTextLine.h"
#include "text/tests/txtTestFont.h"
#include "text/txtVariableList.h"

namespace {

// Catches PersistError alone; an exception of another type passes through and fails the calling
// test. A read that ends normally gives "no error", which matches none of the expected texts.
std::wstring ErrorOf(const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        txtReadBytes(bytes, read);
    } catch (const PersistError& e) {
        return e.Text();
    }
    return L"no error";
}

}  // namespace

TEST(txtStoredRecords, VariableListStoredNonOwningReadsOwning)
{
    txtVariableList list;  // made for reading: not owning
    auto* v = new txtVariable;
    v->name = L"Name";
    v->factors[1] = 2.5;
    v->position2.b = 7;
    list.Add(v);
    const auto bytes = geStoreObject(&list);
    // The list does not own the variable, so the test frees it, and only after the bytes were
    // taken from it.
    delete v;
    auto read = geLoadObject<txtVariableList>(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsOwning());
    ASSERT_EQ(read->GetVariables().size(), 1u);
    EXPECT_EQ(read->GetVariables()[0]->name, L"Name");
    EXPECT_EQ(read->GetVariables()[0]->position2.b, 7);
    EXPECT_EQ(read->GetVariables()[0]->value4, -1);
    // Written again it says owning; the rest is the same.
    auto again = txtArchiveBytes([&](CArchive& ar) { ar.WriteObject(read.get()); });
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_NE(again, bytes);
}

TEST(txtStoredRecords, TextDataAndLinesRoundTrip)
{
    plTextData data;
    data.flag = true;
    auto line = std::make_unique<plTextLine>();
    line->text = L"first";
    line->strings = {L"a", L"bc"};
    data.lines.push_back(std::move(line));
    data.lines.push_back(std::make_unique<plTextLine>());
    const auto bytes = geStoreObject(&data);
    auto read = geLoadObject<plTextData>(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->lines.size(), 2u);
    EXPECT_EQ(read->lines[0]->strings, (std::vector<std::wstring>{L"a", L"bc"}));
    EXPECT_TRUE(read->lines[1]->strings.empty());  // a count of 0
    EXPECT_EQ(read->value2, 124);
    // Comparing the bytes also covers fields not checked one by one above, such as flag and the
    // text of the first line.
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { ar.WriteObject(read.get()); }), bytes);
}

TEST(txtStoredRecords, EachRecordRefusesOtherVersionsWithItsOwnText)
{
    // The stream is the four bytes 2, 0, 0, 0 and nothing more, so each reader has to check the
    // version before it reads a field.
    std::vector<uint8_t> v2;
    txtPut32(v2, 2);
    txtVariable variable;
    txtVariableList list;
    plTextLine line;
    plTextData data;
    txtPosition position;
    EXPECT_EQ(ErrorOf(v2, [&](CArchive& ar) { variable.Serialize(ar); }), L"txtVariable::Serialize - wrong version");
    EXPECT_EQ(ErrorOf(v2, [&](CArchive& ar) { list.Serialize(ar); }), L"txtVariableList::Serialize - wrong version");
    EXPECT_EQ(ErrorOf(v2, [&](CArchive& ar) { line.Serialize(ar); }), L"plTextLine::Serialize - wrong version");
    EXPECT_EQ(ErrorOf(v2, [&](CArchive& ar) { data.Serialize(ar); }), L"plTextData::Serialize - wrong version");
    EXPECT_EQ(ErrorOf(v2, [&](CArchive& ar) { position.Serialize(ar); }), L"txtPosition::Serialize - wrong version");
}

TEST(txtStoredRecords, CountsBeyondTheStreamAreRefusedBeforeAllocating)
{
    // Nine bytes in all: version 1, an empty text, and a count of 2147483632 strings with no data
    // behind it.
    std::vector<uint8_t> strings;
    txtPut32(strings, 1);
    strings.push_back(0);  // empty text
    txtPut32(strings, 0x7FFFFFF0);
    plTextLine line;
    EXPECT_THROW(txtReadBytes(strings, [&](CArchive& ar) { line.Serialize(ar); }), CArchiveException);
    std::vector<uint8_t> variables;
    txtPut32(variables, 1);
    variables.push_back(0);
    txtPut32(variables, 0x10000000);
    txtVariableList list;
    EXPECT_THROW(txtReadBytes(variables, [&](CArchive& ar) { list.Serialize(ar); }), CArchiveException);
    // The refused count must leave no half-read variables in the list.
    EXPECT_TRUE(list.GetVariables().empty());
}
