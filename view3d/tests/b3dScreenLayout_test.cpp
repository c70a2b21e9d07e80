/*
 * Checks how a screen layout is taken from the monitors and carried through text, the registry and
 * an archive. The fixture puts its own display source in place of the installed one, so Refresh
 * sees rectangles that a test can change between calls. The tests compare whole strings and whole
 * byte sequences, which pins the stored formats, and feed damaged input to see what is refused and
 * what a failed read leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/tests/ArchiveBytes.h"
#include "util/utProfile.h"
#include "view3d/b3dDisplaySource.h"
#include "view3d/b3dScreenLayout.h"

namespace b3dScreenLayout_test {

namespace {

using namespace archive_bytes;

class FixedDisplays : public b3dDisplaySource {
public:
    std::vector<b3dRect> rects;
    std::vector<b3dRect> GetMonitorRects() override { return rects; }
};

// The source is installed by address, so the destructor must put the old one back before displays
// goes. That also covers the test that sets a null source itself.
class ScreenLayoutTest : public ::testing::Test {
protected:
    ScreenLayoutTest()
    {
        displays.rects = {{0, 0, 1280, 1024}, {1280, 0, 2304, 768}};
        m_previous = b3dSetDisplaySource(&displays);
    }
    ~ScreenLayoutTest() override { b3dSetDisplaySource(m_previous); }
    FixedDisplays displays;
    b3dDisplaySource* m_previous = nullptr;
};

// The fields are a leading 1, the monitor count, the union, then one rectangle per monitor as
// left, top, right, bottom. A bar closes the last field too.
const wchar_t* const kTwoMonitors = L"1|2|0 0 2304 1024|0 0 1280 1024|1280 0 2304 768|";

TEST_F(ScreenLayoutTest, TwoMonitorsAsTextAndBack)
{
    b3dScreenLayout layout;
    layout.Refresh();
    EXPECT_EQ(layout.GetUnion(), (b3dRect{0, 0, 2304, 1024}));
    EXPECT_EQ(layout.ToText(), kTwoMonitors);

    ASSERT_TRUE(layout.WriteToRegistry(L"Settings", L"ScreenLayout"));
    EXPECT_EQ(utGetProfileString(L"Settings", L"ScreenLayout", L""), kTwoMonitors);
    b3dScreenLayout back;
    ASSERT_TRUE(back.ReadFromRegistry(L"Settings", L"ScreenLayout"));
    EXPECT_TRUE(back.IsSameLayout(layout));
    EXPECT_EQ(back.GetUnion(), layout.GetUnion());
    EXPECT_FALSE(layout.WriteToRegistry(L"", L"ScreenLayout"));
    EXPECT_FALSE(back.ReadFromRegistry(L"Settings", L"NoSuchLayout"));

    // Refreshing starts over; without a display source there are no monitors.
    layout.Refresh();
    EXPECT_EQ(layout.GetCount(), 2);
    b3dSetDisplaySource(nullptr);
    layout.Refresh();
    EXPECT_EQ(layout.GetCount(), 0);
    EXPECT_EQ(layout.GetUnion(), b3dRect{});
}

TEST_F(ScreenLayoutTest, TheUnionIgnoresTheOriginOfMonitorsLeftOfIt)
{
    displays.rects = {{-1024, 100, 0, 868}, {0, 0, 1280, 1024}};
    b3dScreenLayout layout;
    layout.Refresh();
    // Left comes from the first monitor (-1024) and top from the second (0), so neither monitor's
    // corner alone gives the union.
    EXPECT_EQ(layout.GetUnion(), (b3dRect{-1024, 0, 1280, 1024}));
    displays.rects = {{100, 100, 300, 200}};
    layout.Refresh();
    // The union of a lone monitor must not be stretched to take in the point 0, 0.
    EXPECT_EQ(layout.GetUnion(), (b3dRect{100, 100, 300, 200}));
}

TEST_F(ScreenLayoutTest, ReadingRefusesBadTextAndAppends)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        int monitorsAfter;
    };
    const Case cases[] = {
        {kTwoMonitors, true, 2},
        {L"0|1|0 0 10 10|0 0 10 10|", true, 1},
        {L"2|1|0 0 10 10|0 0 10 10|", false, 0},
        {L"1|0|0 0 0 0|", false, 0},
        {L"1|100|0 0 10 10|", false, 0},
        {L"|1|0 0 10 10|0 0 10 10|", false, 0},
        {L"1|1|0 0 10|0 0 10 10|", false, 0},
        {L"1|2|0 0 20 10|0 0 10 10|10 0 x 10|", false, 1},  // the first monitor stays
        {L"1|2|0 0 20 10|0 0 10 10|", false, 1},
        {L"", false, 0},
    };
    // A fresh layout per case, because FromText adds to what is there and a failed read may keep
    // the monitors read before the bad field.
    for (const Case& c : cases) {
        b3dScreenLayout layout;
        EXPECT_EQ(layout.FromText(c.text), c.ok) << c.text;
        EXPECT_EQ(layout.GetCount(), c.monitorsAfter) << c.text;
    }
    b3dScreenLayout twice;
    twice.FromText(kTwoMonitors);
    EXPECT_TRUE(twice.FromText(kTwoMonitors));
    EXPECT_EQ(twice.GetCount(), 4);
}

TEST_F(ScreenLayoutTest, SameMonitorsInAnotherOrderAreAnotherLayout)
{
    b3dScreenLayout a, b;
    a.Refresh();
    std::swap(displays.rects[0], displays.rects[1]);
    b.Refresh();
    EXPECT_EQ(a.GetUnion(), b.GetUnion());
    // The unions agree here, so the comparison must look at the rectangles in their order.
    EXPECT_FALSE(a.IsSameLayout(b));
    displays.rects.pop_back();
    b.Refresh();
    EXPECT_FALSE(a.IsSameLayout(b));
}

TEST_F(ScreenLayoutTest, TheArchiveHoldsCountAndRectangles)
{
    b3dScreenLayout layout;
    layout.Refresh();
    const Bytes stored = Store([&](CArchive& ar) { layout.Serialize(ar); });
    // Ten values of four bytes: 1, the count and four edges per monitor. The union is not stored,
    // yet must be right after loading.
    EXPECT_EQ(stored, Cat({Le32(1), Le32(2), Le32(0), Le32(0), Le32(1280), Le32(1024), Le32(1280), Le32(0), Le32(2304),
                           Le32(768)}));
    b3dScreenLayout back;
    back.FromText(L"1|1|5 5 6 6|5 5 6 6|");  // reading clears first
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back.IsSameLayout(layout));
    EXPECT_EQ(back.GetUnion(), layout.GetUnion());

    Bytes newer = stored;
    newer[0] = 2;
    EXPECT_THROW(Load(newer, [&](CArchive& ar) { back.Serialize(ar); }), PersistError);
    // The count sits in bytes 4 to 7. Three monitors need 48 bytes where 32 follow; 0x10000000
    // times 16 bytes wraps to 0 in 32 bits, so a size check done in 32 bits would let it through.
    for (uint32_t count : {3u, 0x80000000u, 0x10000000u}) {
        Bytes bad = stored;
        std::copy_n(Le32(count).begin(), 4, bad.begin() + 4);
        EXPECT_THROW(Load(bad, [&](CArchive& ar) { back.Serialize(ar); }), CArchiveException) << count;
    }
}

}  // namespace

}  // namespace b3dScreenLayout_test
