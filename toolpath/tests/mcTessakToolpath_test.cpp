/*
 * Checks that a toolpath can be prepared for editing repeatedly and that loading insists on its
 * version number. Preparing again must neither add parameters nor change the group id. The version
 * test patches a stored copy in memory and compares the text a helper makes of each load.
 */
#include "toolpath/mcTessakToolpath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utParameter.h"
#include "util/utUuid.h"

using namespace archive_bytes;

namespace {
std::wstring ReadMessage(const Bytes& bytes)
{
    try {
        mcTessakToolpath* tp = nullptr;
        Load(bytes, [&](CArchive& ar) { ar >> tp; });
        const bool read = tp != nullptr;
        delete tp;
        return read ? L"read" : L"none";
    } catch (const PersistError& e) {
        return e.Text();
    }
}
}  // namespace

TEST(mcTessakToolpath, PreparingTwiceKeepsOneValueOfEachNameAndTheGroup)
{
    mcTessakToolpath tp;
    tp.SetDouble(L"StartDepth", 3.0);
    tp.SetBool(L"DoFlatBottom", true);
    // Preparing overwrites what was set: the 3.0 and true above read back as 0 and false below.
    tp.PrepareForEditing();
    ASSERT_TRUE(tp.HasSourceUUID());
    const UUID group = tp.GetSourceUUID();
    const size_t count = tp.GetParameterList().GetCount();
    tp.PrepareForEditing();
    EXPECT_EQ(tp.GetParameterList().GetCount(), count);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(tp.GetSourceUUID(), group);
    EXPECT_EQ(tp.GetString(L"EditingDialog", L""), L"TessakFlatToolpathDialog");
    EXPECT_EQ(tp.GetString(L"ToolpathType", L""), L"TessakToolpath");
    // The fallbacks from here on differ from the expected values, so a missing parameter can't
    // pass for one that was set.
    EXPECT_EQ(tp.GetDouble(L"StartDepth", 9.0), 0.0);
    EXPECT_EQ(tp.GetDouble(L"FlatDepth", 9.0), 0.0);
    EXPECT_FALSE(tp.GetBool(L"DoFlatBottom", true));
    EXPECT_FALSE(tp.GetBool(L"UseAreaClearTool", true));
}

TEST(mcTessakToolpath, StoresItsVersionAndRefusesOthers)
{
    mcTessakToolpath tp;
    tp.SetName(L"Carve");
    const Bytes stored = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&tp); });
    ASSERT_GE(stored.size(), 4u);
    EXPECT_TRUE(std::equal(stored.end() - 4, stored.end(), Le32(1).begin()));
    EXPECT_EQ(ReadMessage(stored), L"read");
    for (uint8_t version : {0, 2}) {
        Bytes other = stored;
        // The version is the last four bytes, low byte first, so this one byte turns 1 into 0 or
        // 2.
        other[other.size() - 4] = version;
        EXPECT_EQ(ReadMessage(other), L"mcTessakToolpath::Serialize - wrong version") << int(version);
    }
}
