#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/vdContour.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcFormTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "util/utParameterList.h"

namespace mcTool_test {

using namespace archive_bytes;
using namespace tool_kit;

namespace {
// Profile bytes start after the class record, the mcTool fields and the cutting data; find them by
// the stored size field, which is the first word of the block.
size_t FindProfile(const Bytes& bytes, const geSpanProfile& profile)
{
    const Bytes& block = profile.GetBytes();
    for (size_t i = 0; i + block.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, block.data(), block.size()) == 0)
            return i;
    return std::string::npos;
}

// The class record of an object of class "mcTool" is 2 + 2 + 2 + 6 bytes.
constexpr size_t kBaseRecordStart = 12;
}  // namespace

TEST(mcTool, LookupsFollowTheProfileAndAnswerOutsideBeyondIt)
{
    mcBallNoseTool ball(Data(true, 10));
    EXPECT_EQ(ball.GetRadius(true), 5.0f);
    EXPECT_EQ(ball.GetHeight(true), 50.0f);
    // The tables hold samples, so lookups between them are close, not exact.
    EXPECT_NEAR(ball.GetHeightAtRadius(3.0f, true), 1.0f, 1e-2);
    EXPECT_NEAR(ball.GetRadiusAtHeight(1.0f, true), 3.0f, 2e-2);

    // Beyond the radius or above the profile the lookups say so; the profile answers count the tool
    // as a cylinder of its full size.
    EXPECT_EQ(ball.GetHeightAtRadius(5.5f, true), mcTool::kOutside);
    EXPECT_EQ(ball.GetRadiusAtHeight(60.0f, true), mcTool::kOutside);
    EXPECT_EQ(ball.GetProfileHeight(5.5f, true), 50.0f);
    EXPECT_EQ(ball.GetProfileRadius(60.0f, true), 5.0f);
}

TEST(mcTool, ConvertsSinglePrecisionFieldsWithTheSinglePrecisionInch)
{
    mcBallNoseTool mm(Data(true, 10));
    const float inch = 25.399999618530273f;
    EXPECT_EQ(mm.GetRadius(false), 5.0f / inch);
    EXPECT_EQ(mm.GetStepdown(false), 2.5f / inch);
    // 0.1 inch is 2.54 mm: the ball is 0.6637 mm high there.
    EXPECT_NEAR(mm.GetHeightAtRadius(0.1f, false), (5 - std::sqrt(25 - 2.54 * 2.54)) / 25.4, 4e-4);

    mcEndMillTool inchTool(Data(false, 0.25));
    EXPECT_EQ(inchTool.GetRadius(true), 0.125f * inch);
    EXPECT_FLOAT_EQ(inchTool.GetStepover(true), 0.1f * inch);
}

TEST(mcTool, ClearStepoverFallsBackToTheStepover)
{
    mcToolData d = Data(true, 6);
    d.SetStepover(2.0);
    for (double clear : {0.0, -1.0}) {
        d.SetClearStepover(clear);
        EXPECT_EQ(mcEndMillTool(d).GetClearStepover(true), 2.0f) << clear;
    }
    d.SetClearStepover(3.0);
    mcEndMillTool tool(d);
    EXPECT_EQ(tool.GetClearStepover(true), 3.0f);
    EXPECT_FLOAT_EQ(tool.GetClearStepover(false), static_cast<float>(3.0 * 0.03937007874));
}

TEST(mcTool, BasePassArithmetic)
{
    mcBallNoseTool tool(Data(true, 6));
    struct Case {
        double stepdown, depth;
        int passes;
    };
    for (const Case& c : {Case{0, 5, 1}, Case{-1, 5, 1}, Case{2, 5, 2}, Case{3, 10, 3}, Case{2.5, 10, 4}})
        EXPECT_EQ(tool.GetNumberOfPasses(c.stepdown, c.depth), c.passes) << c.stepdown << " " << c.depth;
    EXPECT_EQ(tool.GetPassDepth(0, 2.5), 2.5f);
    EXPECT_EQ(tool.GetPassDepth(3, 2.5), 10.0f);
}

TEST(mcTool, NamesAreWindows1252AndSayWhenCharactersWereLost)
{
    mcEndMillTool tool(Data(true, 6, "Flat"));
    EXPECT_EQ(tool.GetName(), L"Flat");
    EXPECT_TRUE(tool.SetName(L""));
    EXPECT_EQ(tool.GetName(), L"Flat") << "an empty name is ignored";

    EXPECT_TRUE(tool.SetName(L"Fr\u00e4se \u20ac"));
    EXPECT_STREQ(tool.GetToolData().GetName(), "Fr\xe4se \x80");
    EXPECT_EQ(tool.GetName(), L"Fr\u00e4se \u20ac");

    EXPECT_FALSE(tool.SetName(L"\u2192 \u03b1 mill"));
    EXPECT_EQ(tool.GetName(), L"? ? mill");

    tool.SetNotes(L"notes \u03b1");
    tool.SetGroupPath(L"A\\B");
    EXPECT_EQ(tool.GetToolData().GetNotes(), L"notes \u03b1") << "notes stay wide";
    EXPECT_EQ(tool.GetToolData().GetGroupPath(), L"A\\B");
}

TEST(mcTool, LockedIsAParameterOfTheCuttingData)
{
    mcEndMillTool tool(Data(true, 6));
    EXPECT_FALSE(tool.IsLocked());
    tool.SetLocked(true);
    EXPECT_TRUE(tool.IsLocked());
    EXPECT_TRUE(tool.GetToolData().GetParameterList().HasParameter(L"ToolIsLocked", utParamBool));
}

TEST(mcTool, CopyTakesTheIdentityAndConvertsTheShape)
{
    mcBallNoseTool mm(Data(true, 10, "Ball"));
    mcBallNoseTool copy;
    ASSERT_TRUE(copy.CopyFrom(mm, false));
    EXPECT_EQ(copy.GetUuid(), mm.GetUuid());
    EXPECT_EQ(copy.GetKind(), mcToolBallNose);
    EXPECT_FALSE(copy.IsMetric());
    EXPECT_EQ(copy.GetRadius(false), mm.GetRadius(false));
    EXPECT_NEAR(copy.GetToolData().GetToolDia(), 10 * 0.03937007874, 1e-12);
    EXPECT_EQ(copy.GetName(), L"Ball");
    for (float r : {0.0f, 0.05f, 0.1f, 0.15f})
        EXPECT_NEAR(copy.GetHeightAtRadius(r, false), mm.GetHeightAtRadius(r, false), 1e-6) << r;
    ASSERT_TRUE(copy.GetProfile());
    EXPECT_NEAR(copy.GetProfile()->GetRecordStart(1).x, 5 * 0.03937007874, 1e-12) << "the profile is scaled";
    EXPECT_NE(copy.GetProfile()->GetBytes(), mm.GetProfile()->GetBytes());
}

TEST(mcTool, CopyOfAMarkerNeedsNoTablesButATool)
{
    mcToolGroupMarker marker(mcToolGroupStart, Data(true, 0));
    mcToolGroupMarker markerCopy;
    EXPECT_TRUE(markerCopy.CopyFrom(marker, true));
    EXPECT_EQ(markerCopy.GetKind(), mcToolGroupStart);

    mcFormTool empty;
    mcFormTool formCopy;
    EXPECT_FALSE(formCopy.CopyFrom(empty, true));
    EXPECT_EQ(empty.Clone(true), nullptr);
}

TEST(mcTool, SameSteppingAndSameFeedsCompareWithinAThousandth)
{
    mcEndMillTool a(Data(true, 6));
    struct Case {
        const char* what;
        void (*change)(mcToolData&);
        bool stepping, feeds;
    };
    const Case cases[] = {
        {"same", [](mcToolData&) {}, true, true},
        {"stepdown within", [](mcToolData& d) { d.SetStepdown(d.GetStepdown() + 0.0009); }, true, true},
        {"stepdown beyond", [](mcToolData& d) { d.SetStepdown(d.GetStepdown() + 0.002); }, false, true},
        {"stepover beyond", [](mcToolData& d) { d.SetStepover(d.GetStepover() - 0.002); }, false, true},
        {"units", [](mcToolData& d) { d.SetInMM(false); }, false, true},
        {"feed beyond", [](mcToolData& d) { d.SetFeedRate(d.GetFeedRate() + 0.01); }, true, false},
        {"plunge beyond", [](mcToolData& d) { d.SetPlungeRate(1); }, true, false},
        {"spindle", [](mcToolData& d) { d.SetSpindleSpeed(16001); }, true, false},
        {"rate units", [](mcToolData& d) { d.SetRateUnits(0); }, true, false},
    };
    for (const Case& c : cases) {
        mcToolData d = Data(true, 6);
        c.change(d);
        mcEndMillTool b(d);
        EXPECT_EQ(a.IsSameStepping(&b), c.stepping) << c.what;
        EXPECT_EQ(a.IsSameFeedsAndSpeeds(&b), c.feeds) << c.what;
    }
    mcToolGroupMarker marker(mcToolGroupEnd, Data(true, 6));
    EXPECT_FALSE(a.IsSameStepping(nullptr));
    EXPECT_FALSE(a.IsSameStepping(&marker)) << "a tool without a profile";
    EXPECT_FALSE(a.IsSameFeedsAndSpeeds(&marker));
}

TEST(mcTool, OutlinesCycleThroughThreeTurnedCopies)
{
    mcVBitTool vbit(90, Data(true, 6));
    const std::vector<gePoint3> first = vbit.GetOutline(true, true);
    const std::vector<gePoint3> second = vbit.GetOutline(true, true);
    const std::vector<gePoint3> third = vbit.GetOutline(true, true);
    const std::vector<gePoint3> fourth = vbit.GetOutline(true, true);
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(first, fourth);
    ASSERT_EQ(first.size(), second.size());

    // The profile's second point (3, 3) in the first half-plane of each copy: copy 0 faces 0
    // degrees, copy 1 is turned by 30 degrees.
    EXPECT_NEAR(first[1].x, 0.0, 1e-12);
    EXPECT_NEAR(first[1].y, 3.0, 1e-12);
    EXPECT_NEAR(second[1].x, 1.5, 1e-12);
    EXPECT_NEAR(second[1].y, 3.0 * std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(second[1].z, 3.0, 1e-12);
    // Without cycling always the first; asked in inches the points are converted.
    const std::vector<gePoint3> inch = vbit.GetOutline(false, false);
    ASSERT_EQ(inch.size(), first.size());
    EXPECT_NEAR(inch[1].y, 3.0 * 0.03937007874, 1e-12);
    const std::vector<gePoint3> back = vbit.GetOutline(true, false);
    ASSERT_EQ(back.size(), first.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_TRUE(back[i].IsNear(first[i], 1e-9)) << i;

    mcToolGroupMarker marker(mcToolGroupStart, Data(true, 6));
    EXPECT_TRUE(marker.GetOutline(true, true).empty());
}

TEST(mcTool, OutlineDrawsRingsWhereTheProfileIsFullWidth)
{
    mcEndMillTool mill(Data(true, 6));
    const std::vector<gePoint3> outline = mill.GetOutline(true, false);
    // Four cross-sections of the five profile points twice, the centre, and for each of the three
    // profile points off the axis (all at the full radius): centre, start, 21 ring points, centre.
    ASSERT_EQ(outline.size(), 4u * 10u + 1u + 3u * 24u);
    const gePoint3* ring = &outline[41 + 2];
    for (int i = 0; i <= 20; ++i)
        EXPECT_NEAR(std::hypot(ring[i].x, ring[i].y), 3.0, 1e-12) << i;
}

TEST(mcTool, ProfileThatCannotBeSampledLeavesNoTables)
{
    mcFormTool tool;
    EXPECT_FALSE(tool.SetProfile(geSpanProfile::CreateFromPolyline({{1, 1}})));
    EXPECT_FALSE(tool.HasTables());
    EXPECT_EQ(tool.GetHeightAtRadius(0.0f, true), mcTool::kOutside);
    // A profile must start on the tip: one that floats above it gives no radius table.
    EXPECT_FALSE(tool.SetProfile(geSpanProfile::CreateFromPolyline({{0, 1}, {2, 3}})));
    EXPECT_FALSE(tool.HasTables());
    EXPECT_FALSE(tool.SetProfile(nullptr));
}

TEST(mcTool, CurvedProfileIsKeptFlattenedAndSampled)
{
    // A bullet shape: a cubic from the tip out to radius 3 at height 3.
    vdContour shape(0, 0.01);
    ASSERT_TRUE(shape.AddBezier(gePoint2(0, 0), gePoint2(3, 3), gePoint2(2, 0), gePoint2(3, 1)));
    mcFormTool tool;
    tool.GetToolData().SetInMM(true);
    ASSERT_TRUE(tool.SetProfile(*geSpanProfile::CreateFromContour(&shape)));
    ASSERT_TRUE(tool.GetProfile());
    EXPECT_FALSE(tool.GetProfile()->HasBezier());
    EXPECT_GT(tool.GetProfile()->GetCount(), 4);
    EXPECT_NEAR(tool.GetRadius(true), 3.0f, 1e-3);
    // The steep end keeps the lowest height in its last sample, so the height falls a little short.
    EXPECT_GT(tool.GetHeight(true), 2.5f);
    EXPECT_LE(tool.GetHeight(true), 3.0f);
    EXPECT_LT(tool.GetHeightAtRadius(1.0f, true), tool.GetHeightAtRadius(2.0f, true));
}

// ---------------------------------------------------------------------------------------------
// The mcTool record

namespace {
// A plain mcTool copied from a V-bit, so that its record is the mcTool part alone.
std::unique_ptr<mcTool> BaseTool()
{
    mcVBitTool vbit(90, Data(true, 6, "V"));
    auto tool = std::make_unique<mcTool>();
    EXPECT_TRUE(tool->CopyFrom(vbit, true));
    return tool;
}
}  // namespace

TEST(mcTool, RecordReadsBackWithItsIdentityAndLookups)
{
    auto tool = BaseTool();
    const Bytes bytes = StoreObject(*tool);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), Cat({{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00}, Ascii("mcTool")}));
    // The UUID and the null legacy slot close the record.
    uint8_t uuid[16];
    utUuidToBytes(tool->GetUuid(), uuid);
    EXPECT_EQ(Bytes(bytes.end() - 18, bytes.end()), Cat({Bytes(uuid, uuid + 16), {0, 0}}));

    auto back = LoadObject(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetUuid(), tool->GetUuid());
    EXPECT_EQ(back->GetKind(), mcToolVBit);
    EXPECT_EQ(back->GetRadius(true), 3.0f);
    EXPECT_EQ(back->GetHeight(true), 24.0f);
    ASSERT_TRUE(back->GetProfile());
    EXPECT_EQ(back->GetProfile()->GetBytes(), tool->GetProfile()->GetBytes());
    for (float r : {0.0f, 0.7f, 1.9f, 2.99f, 3.5f})
        EXPECT_EQ(back->GetHeightAtRadius(r, true), tool->GetHeightAtRadius(r, true)) << r;
    EXPECT_FALSE(back->GetOutline(true, false).empty());
    EXPECT_EQ(StoreObject(*back), bytes);
}

TEST(mcTool, RecordVersionsAboveTwoAreRefusedAndVersionOneKeepsANewUuid)
{
    auto tool = BaseTool();
    Bytes bytes = StoreObject(*tool);
    bytes[kBaseRecordStart] = 3;
    EXPECT_EQ(LoadError(bytes), L"mcTool::Serialize - wrong version");

    // Version 1 ends after the profile.
    bytes[kBaseRecordStart] = 1;
    bytes.resize(bytes.size() - 18);
    auto back = LoadObject(bytes);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->GetUuid() == tool->GetUuid());
    EXPECT_EQ(back->GetHeight(true), 24.0f);
}

TEST(mcTool, StoredProfileIsCheckedBeforeItIsUsed)
{
    auto tool = BaseTool();
    const Bytes good = StoreObject(*tool);
    const size_t at = FindProfile(good, *tool->GetProfile());
    ASSERT_NE(at, std::string::npos);
    auto setWord = [](Bytes& b, size_t pos, uint32_t v) {
        const Bytes w = Le32(v);
        std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(pos));
    };

    Bytes count = good;
    setWord(count, at + 24, static_cast<uint32_t>(tool->GetProfile()->GetCount() + 1));
    EXPECT_EQ(LoadError(count), L"mcTool::Serialize - invalid profile") << "span count disagrees with n";

    Bytes size = good;
    setWord(size, at, static_cast<uint32_t>(tool->GetProfile()->GetSize() - 56));
    EXPECT_EQ(LoadError(size), L"mcTool::Serialize - invalid profile") << "size field disagrees with n";

    Bytes kind = good;
    kind[at + 104 + 48] = 9;
    EXPECT_EQ(LoadError(kind), L"mcTool::Serialize - invalid profile") << "unknown span kind";

    Bytes huge = good;
    setWord(huge, at - 4, 0x7FFFFFF0u);
    EXPECT_EQ(LoadError(huge), L"mcTool::Serialize - invalid profile") << "more than 10,000 spans";

    // A size a profile may have but more bytes than the stream holds: nothing is allocated.
    Bytes truncated(good.begin(), good.begin() + static_cast<long>(at) + 200);
    setWord(truncated, at - 4, 216u + 56u * 9000u);
    EXPECT_THROW(LoadObject(truncated), CArchiveException);
}

TEST(mcTool, LegacyTablesInTheRecordStayInUse)
{
    // An old record: both tables stored in their slots, the profile behind them.
    mcVBitTool vbit(90, Data(true, 6));
    mcToolData data = Data(true, 6);
    utCurveInterpolator heights(utCurveInterpolator::PolylineFlattener({{0, 0}, {3, 6}}), false, 0.01, true);
    utCurveInterpolator radii(utCurveInterpolator::PolylineFlattener({{0, 0}, {3, 6}}), true, 0.01, false);
    const Bytes& profile = vbit.GetProfile()->GetBytes();
    const Bytes bytes = archive_bytes::Store([&](CArchive& ar) {
        ar << int32_t(1) << int32_t(mcToolVBit) << 3.0f << 24.0f;
        data.Serialize(ar);
        ar.WriteObject(&heights);
        ar.WriteObject(&radii);
        ar << static_cast<int32_t>(profile.size());
        ar.Write(profile.data(), profile.size());
    });
    mcTool read;
    archive_bytes::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_TRUE(read.HasTables());
    ASSERT_TRUE(read.GetProfile());
    EXPECT_EQ(read.GetProfile()->GetBytes(), profile);
    // The stored tables answer (a cone twice as steep as the profile's), not tables made anew.
    EXPECT_NEAR(read.GetHeightAtRadius(1.0f, true), 2.0f, 5e-3);

    // A slot holding another class is an archive error.
    utParameterList wrong;
    const Bytes bad = archive_bytes::Store([&](CArchive& ar) {
        ar << int32_t(1) << int32_t(mcToolVBit) << 3.0f << 24.0f;
        data.Serialize(ar);
        ar.WriteObject(&wrong);
    });
    mcTool other;
    EXPECT_THROW(archive_bytes::Load(bad, [&](CArchive& ar) { other.Serialize(ar); }), CArchiveException);
}

}  // namespace mcTool_test
