/*
 * Covers a single node: how its height and colour merge with what lies below, how fade and tilt
 * alter the height, and how its fields survive both storage forms, the tagged block and the object
 * archive. Helpers turn a node into bytes and back, so a test can edit the bytes to imitate an old
 * version, a cut-off stream or damaged matrices. The transform and its inverse are stored as a
 * pair, and the last tests fix what a read does when the two disagree or the transform cannot be
 * inverted. Storing a node that was just read should give the same bytes again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <numbers>
#include <memory>
#include <vector>

#include "components/cmObjectNode.h"
#include "util/tfStreamIO.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

TEST(cmCombineHeights, ModesAndColours)
{
    struct Case {
        float incoming, node;
        int mode;
        float expected;
        bool colourPassed;
    } cases[] = {
        {3, 3, cmCombineMergeHigh, 3, false},  // ties keep the incoming height and colour
        {3, 4, cmCombineMergeHigh, 4, true},   {5, 4, cmCombineMergeLow, 4, true},
        {3, 4, cmCombineMergeLow, 3, false},   {N, 2, cmCombineSubtract, -2, true},
        {5, 2, cmCombineSubtract, 3, true},    {N, 2, cmCombineMultiply, N, false},
        {3, 2, cmCombineMultiply, 6, false},   {1, 2, cmCombineAdd, 3, true},
        {N, 2, cmCombineAdd, 2, true},         {4, 2, 9, 4, false},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0x111111;
        EXPECT_FLOAT_EQ(cmCombineHeights(c.incoming, c.node, c.mode, 1.0f, 0.0f, 0x222222, &colour), c.expected)
            << c.incoming << " " << c.node << " mode " << c.mode;
        EXPECT_EQ(colour, c.colourPassed ? 0x222222u : 0x111111u) << "mode " << c.mode;
    }
    // A node without height changes nothing in any mode.
    for (int mode = 0; mode <= 5; ++mode) {
        uint32_t colour = 0x111111;
        // The scale of 2 and offset of 1 must not turn a missing height into a real one, so 3
        // comes back unchanged.
        EXPECT_EQ(cmCombineHeights(3.0f, N, mode, 2.0f, 1.0f, 0x222222, &colour), 3.0f);
        EXPECT_EQ(colour, 0x111111u);
    }
    // Scale then offset; no colour is not passed.
    uint32_t colour = 0x111111;
    // 4 * 2 + 1.5 = 9.5 on top of nothing. The height is taken over even though the node brings no
    // colour.
    EXPECT_FLOAT_EQ(cmCombineHeights(N, 4.0f, cmCombineAdd, 2.0f, 1.5f, cmNoColour, &colour), 9.5f);
    EXPECT_EQ(colour, 0x111111u);
}

TEST(cmObjectNode, FadeFactorFallsAlongItsDirectionAndStopsAtZero)
{
    cmObjectNode node;
    ASSERT_TRUE(node.SetFade({0, 0}, {10, 0}, 0.5));
    node.SetFadeOn(true);
    // The factor is 1 at the start and 0.5 at the end, falling by 0.05 per unit and continuing
    // beyond the end: 0 at x = 20. At x = 30 the line would reach -0.5, which is held at 0 so that
    // the relief does not turn upside down.
    for (auto [x, factor] : std::vector<std::pair<double, float>>{{0, 1}, {10, 0.5f}, {20, 0}, {30, 0}}) {
        float h = 4.0f, offset = 2.0f;
        node.ApplyFadeAndTilt(h, offset, {x, 7.0});  // level across the direction
        EXPECT_NEAR(h, 4.0f * factor, 1e-5) << x;
        EXPECT_NEAR(offset, 2.0f * factor, 1e-5) << x;
    }
    float none = N, offset = 2.0f;
    node.ApplyFadeAndTilt(none, offset, {10, 0});
    // A missing height stays missing; multiplying the marker would produce an ordinary number.
    EXPECT_EQ(none, N);
    // The two points set the direction and length of the fade, so points that nearly coincide, or
    // a default-constructed one, are refused.
    EXPECT_FALSE(node.SetFade({1, 1}, {1, 1.000001}, 0.5));
    EXPECT_FALSE(node.SetFade({1, 1}, gePoint2(), 0.5));
}

TEST(cmObjectNode, ScalingTheNodeScalesTiltAngleAndRebuildsThePlane)
{
    // Doubling the size doubles the angle, 30 to 60, but 50 stops at 80 instead of reaching 100,
    // where the plane would have tipped past vertical.
    for (auto [angle, expected] : std::vector<std::pair<double, double>>{{30, 60}, {50, 80}}) {
        cmObjectNode node;
        node.SetTransform(geMatrix3::Identity(), false);
        ASSERT_TRUE(node.SetTilt({0, 0}, {10, 0}, angle));
        node.SetTiltOn(true);
        node.Transform(geMatrix3::Scaling({2, 2}), false);
        EXPECT_NEAR(node.GetXYScale(), 2.0, 1e-4);
        EXPECT_NEAR(node.GetTiltAngle(), expected, 1e-3);
        // The plane rises by tan(angle) per world unit: a node unit is two world units.
        float h = 0.0f, offset = 0.0f;
        node.ApplyFadeAndTilt(h, offset, {1, 0});
        // ApplyFadeAndTilt takes a point in node units. Node x = 1 lies 2 world units along the
        // slope, so for 60 degrees the height is 2 * tan(60) = 3.464.
        EXPECT_NEAR(h, 2.0 * std::tan(expected * std::numbers::pi / 180.0), 1e-3);
    }
}

TEST(cmObjectNode, BoundsHiddenAndWorkingRenderLeaveTheIncomingHeight)
{
    cmObjectNode node;
    // A bare node has no surface of its own, so the height from below passes through.
    EXPECT_EQ(node.GetCombinedHeightAt({0, 0}, 3.0f, nullptr, false, false, 0, 0), 3.0f);
    // The texture and children modes are refused by a bare node, and a refused mode leaves the
    // current one untouched.
    EXPECT_FALSE(node.SetColourMode(cmColourTexture));
    EXPECT_EQ(node.GetColourMode(), cmColourIncoming);
    EXPECT_FALSE(node.SetColourMode(cmColourChildren));
    EXPECT_TRUE(node.SetColourMode(cmColourOwn));
}

std::vector<uint8_t> TaggedBytes(const cmObjectNodeProperties& p)
{
    tfMemoryStream s;
    // A failed write is recorded but does not stop the helper; the caller still gets the bytes
    // written so far.
    EXPECT_EQ(p.WriteTagged(&s), tfResultOk);
    return s.Data();
}

TEST(cmObjectNodeProperties, TaggedBlockSizeAndRoundTrip)
{
    cmObjectNode node(cmCombineAdd, L"A");
    // The announced size must match what is written, both for this smallest case and for the
    // larger block with a parameter list below.
    EXPECT_EQ(node.GetTaggedSize(), 375u);
    EXPECT_EQ(TaggedBytes(node).size(), 375u);

    node.SetTransform(geMatrix3::Translation({5, 0}), false);
    // Fade points are given in world units. Under the shift of 5 they correspond to node points
    // (0, 0) and (10, 0), so at node x = 10 the factor is 1 - 0.25 = 0.75.
    ASSERT_TRUE(node.SetFade({5, 0}, {15, 0}, 0.25));
    node.SetFadeOn(true);
    // Passing true creates the parameter list when the node has none yet.
    node.GetParameters(true)->SetInt(L"k", 7);
    const std::vector<uint8_t> bytes = TaggedBytes(node);
    EXPECT_EQ(bytes.size(), node.GetTaggedSize());

    cmObjectNode back;
    tfMemoryStream in(bytes);
    ASSERT_EQ(back.ReadTagged(&in), tfResultOk);
    EXPECT_EQ(back.GetName(), L"A");
    EXPECT_EQ(back.GetGuid(), node.GetGuid());
    EXPECT_DOUBLE_EQ(back.GetFadeAmount(), 0.25);
    ASSERT_TRUE(back.IsFadeActive());
    float h = 4.0f, offset = 0.0f;
    back.ApplyFadeAndTilt(h, offset, {10, 0});  // node point: 5 node units past the start of 10
    EXPECT_NEAR(h, 4.0f * 0.75f, 1e-5);
    ASSERT_TRUE(back.GetParameters());
    EXPECT_EQ(back.GetParameters()->GetInt(L"k", 0), 7);
    EXPECT_EQ(TaggedBytes(back), bytes);
}

TEST(cmObjectNodeProperties, TaggedReadErrors)
{
    cmObjectNode node(cmCombineAdd, L"A");
    std::vector<uint8_t> bytes = TaggedBytes(node);
    cmObjectNode back;
    EXPECT_EQ(back.ReadTagged(nullptr), tfResultNoStream);
    EXPECT_EQ(node.WriteTagged(nullptr), tfResultNoStream);

    std::vector<uint8_t> newer = bytes;
    // The block starts with its version, low byte first, and 2 is above what this reader knows. It
    // gets a result of its own, apart from a damaged block.
    newer[0] = 2;
    tfMemoryStream a(newer);
    EXPECT_EQ(back.ReadTagged(&a), tfResultNewerVersion);

    // The combine mode's byte count sits after version, GUID and the name (2 + 16 + 5).
    std::vector<uint8_t> badCount = bytes;
    // Each value carries its byte count, and a count that does not fit the combine mode ends the
    // read.
    badCount[23] = 8;
    tfMemoryStream b(badCount);
    EXPECT_EQ(back.ReadTagged(&b), tfResultReadFailed);

    // Cuts the 375-byte block in the middle of its fields.
    tfMemoryStream c(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
    EXPECT_EQ(back.ReadTagged(&c), tfResultReadFailed);

    tfMemoryStream full;
    // The stream accepts 100 bytes, so the write fails part of the way through.
    full.SetWriteLimit(100);
    EXPECT_EQ(node.WriteTagged(&full), tfResultWriteFailed);
}

// ---- archive forms ----

void WriteClassHeader(CArchive& ar, const char* name)
{
    // Imitates the header the archive puts before the first object of a class: the new-class tag,
    // a schema number, the length of the name and then the name without a terminator.
    ar << uint16_t(0xFFFF) << uint16_t(1) << static_cast<uint16_t>(std::strlen(name));
    ar.Write(name, std::strlen(name));
}

// An old node written field by field as that version had them.
std::vector<uint8_t> OldNode(int version, uint32_t colour, const utParameterList* parameters)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Writing the header by hand and then the fields one by one avoids the node's own Serialize,
    // which would store the current version.
    WriteClassHeader(ar, "cmObjectNode");
    ar << int32_t(version);
    const uint8_t guid[16] = {1, 2, 3};
    ar.Write(guid, 16);
    // The order and the type of each value are the format. A float takes 4 bytes, a double 8 and a
    // flag 1, so changing 0.0 to 0.0f, for instance, would shift everything read after it.
    ar << uint8_t(0) << int32_t(cmCombineAdd);
    geMatrix3 m = geMatrix3::Identity();
    // Written twice for the transform and its inverse; the identity is its own inverse, so the
    // pair agrees.
    m.Serialize(ar);
    m.Serialize(ar);
    ar << uint16_t(0);  // no parent
    geBox2 box({0, 0}, {1, 1});
    box.Serialize(ar);
    box.Serialize(ar);
    ar << 1.0f << 0.0f;
    ar << static_cast<const CObject*>(parameters);
    ar << static_cast<int32_t>(colour) << static_cast<int32_t>(colour) << 1.0f;
    gePoint2 unset;
    ar << uint8_t(0) << 0.0;
    unset.Serialize(ar);
    unset.Serialize(ar);
    ar << uint8_t(0) << 0.5;
    unset.Serialize(ar);
    unset.Serialize(ar);
    ar << std::wstring(L"old") << uint8_t(1);
    // The colour mode is stored from version 8 on; before that the reader has to derive it from
    // the colour.
    if (version >= 8)
        ar << int32_t(cmColourOwn);
    ar.Close();
    return file.Data();
}

std::unique_ptr<cmObjectNode> Read(std::vector<uint8_t> bytes)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    // The caller becomes the owner of the object that the archive creates.
    return std::unique_ptr<cmObjectNode>(static_cast<cmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(cmObjectNode))));
}

TEST(cmObjectNode, OldArchivesTakeTheirVersionsRules)
{
    auto v7 = Read(OldNode(7, cmNoColour, nullptr));
    // Version 7 has no colour mode. The no-colour value turns into the incoming mode with a grey
    // as the node's colour, and a real colour turns into the own-colour mode.
    EXPECT_EQ(v7->GetColourMode(), cmColourIncoming);
    EXPECT_EQ(v7->GetColour(), 0x7F7F7Fu);
    EXPECT_EQ(v7->GetName(), L"old");
    auto v7own = Read(OldNode(7, 0x123456, nullptr));
    EXPECT_EQ(v7own->GetColourMode(), cmColourOwn);

    GUID preview;
    utCreateUuid(preview);
    utParameterList only;
    only.SetGuid(L"ASSOCIATED_PREVIEW", preview);
    auto v9 = Read(OldNode(9, 0x123456, &only));
    // Version 9 kept the preview's GUID as a parameter. The read moves it into the node's own
    // field.
    EXPECT_EQ(v9->GetPreviewObjectId(), preview);
    EXPECT_EQ(v9->GetParameters(), nullptr);  // the emptied list is dropped

    try {
        Read(OldNode(12, 0, nullptr));
        FAIL() << "a newer version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"cmObjectNode::Serialize - wrong version");
    }
}

TEST(cmObjectNode, ArchiveRoundTripKeepsEveryField)
{
    cmObjectNode node(cmCombineMergeLow, L"tilted");
    node.SetTransform(geMatrix3::Translation({3, 4}), false);
    node.SetTilt({3, 4}, {13, 4}, 20);
    node.SetTiltOn(true);
    node.SetColourMode(cmColourOwn);
    node.SetColour(0x00FF00);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Storing through the base pointer writes the class header as well, which Read needs in
        // order to create the object.
        ar << static_cast<const CObject*>(&node);
        ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Data();
    auto back = Read(bytes);
    EXPECT_EQ(back->GetName(), L"tilted");
    EXPECT_EQ(back->GetCombineMode(), cmCombineMergeLow);
    EXPECT_EQ(back->GetColour(), 0x00FF00u);
    EXPECT_NEAR(back->GetTiltAngle(), 20.0, 1e-9);
    EXPECT_TRUE(back->IsTiltActive());
    CMemFile again;
    {
        CArchive ar(&again, CArchive::store);
        ar << static_cast<const CObject*>(back.get());
        ar.Close();
    }
    // Comparing the second store with the first also catches fields that the checks above do not
    // name.
    EXPECT_EQ(again.Data(), bytes);
}

std::vector<uint8_t> Stored(const cmObjectNode& node)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << static_cast<const CObject*>(&node);
    ar.Close();
    return file.Data();
}

std::vector<uint8_t> MatrixBytes(const geMatrix3& m)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Serialize gets a copy it may change, because m is const.
    geMatrix3 copy = m;
    copy.Serialize(ar);
    ar.Close();
    return file.Data();
}

// The node's bytes with its stored pair of matrices (transform, inverse) replaced.
std::vector<uint8_t> WithMatrices(std::vector<uint8_t> bytes, const cmObjectNode& node, const geMatrix3& transform,
                                  const geMatrix3& inverse)
{
    std::vector<uint8_t> pair = MatrixBytes(node.GetTransform()), with = MatrixBytes(transform);
    const std::vector<uint8_t> i = MatrixBytes(node.GetInverseTransform()), j = MatrixBytes(inverse);
    pair.insert(pair.end(), i.begin(), i.end());
    with.insert(with.end(), j.begin(), j.end());
    // Looks for the two matrices as one run of bytes, so no offset has to be kept in step with the
    // format. This relies on the inverse directly following the transform.
    const auto at = std::search(bytes.begin(), bytes.end(), pair.begin(), pair.end());
    EXPECT_NE(at, bytes.end());
    // The failed check above does not end the function, and copying to the end position would
    // write past the buffer.
    if (at != bytes.end())
        std::copy(with.begin(), with.end(), at);
    return bytes;
}

// A node whose fade and tilt points sit far from its origin, under a rotation, a scale and a shift.
std::unique_ptr<cmObjectNode> FadedAndTiltedNode()
{
    auto node = std::make_unique<cmObjectNode>(cmCombineAdd, L"faded");
    geMatrix3 m = geMatrix3::Rotation({0, 0}, 30);
    // Scaling just the diagonal leaves the matrix neither a plain rotation nor a uniform scale.
    // Its determinant is 9 * cos^2 + sin^2, at least 1, so it can be inverted.
    m[0][0] *= 3;
    m[1][1] *= 3;
    m[0][2] = 1e5;
    m[1][2] = -7.25;
    node->SetTransform(m, false);
    // Coordinates in the hundred thousands lose low digits when they pass through the matrices, so
    // a point that was needlessly recomputed could differ in its last bits and fail the exact
    // comparisons.
    EXPECT_TRUE(node->SetFade({1.6e5, 3.3}, {1.7e5, -12.1}, 0.4));
    node->SetFadeOn(true);
    EXPECT_TRUE(node->SetTilt({-3.5, 1e4}, {2.25, 1.2e4}, 15));
    node->SetTiltOn(true);
    return node;
}

TEST(cmObjectNode, ASoundNodeStoresTheBytesItWasReadFrom)
{
    auto node = FadedAndTiltedNode();
    const std::vector<uint8_t> bytes = Stored(*node);
    auto back = Read(bytes);
    EXPECT_EQ(back->GetFadeStart(), node->GetFadeStart());
    EXPECT_EQ(back->GetTiltEnd(), node->GetTiltEnd());
    EXPECT_TRUE(back->IsFadeActive());
    EXPECT_TRUE(back->IsTiltActive());
    EXPECT_EQ(Stored(*back), bytes);
    // An inverse off by rounding is a sound inverse: kept as stored.
    geMatrix3 rounded = node->GetInverseTransform();
    // Moves one entry to the neighbouring double. Rebuilding an inverse over such a difference
    // would alter a file just by opening and saving it.
    rounded[0][0] = std::nextafter(rounded[0][0], 1.0);
    const std::vector<uint8_t> nearly = WithMatrices(bytes, *node, node->GetTransform(), rounded);
    EXPECT_EQ(Stored(*Read(nearly)), nearly);
}

TEST(cmObjectNode, StoredMatricesThatDoNotUndoEachOtherLeaveThePointsWhereTheyWere)
{
    const auto node = FadedAndTiltedNode();
    const std::vector<uint8_t> bytes = Stored(*node);
    geMatrix3 shifted = node->GetInverseTransform();
    shifted[0][2] += 50;
    // The inverses are wrong in three ways: unrelated to the transform, off by a shift of 50, and
    // so large that squaring an entry overflows a double.
    for (const geMatrix3& inverse : {geMatrix3::Identity(), shifted, geMatrix3::Translation({1e190, -1e190})}) {
        const std::vector<uint8_t> damaged = WithMatrices(bytes, *node, node->GetTransform(), inverse);
        auto first = Read(damaged);
        // The comparison is exact: a wrong inverse must not drag the fade and tilt points along
        // with it.
        EXPECT_EQ(first->GetFadeStart(), node->GetFadeStart());
        EXPECT_EQ(first->GetFadeEnd(), node->GetFadeEnd());
        EXPECT_EQ(first->GetTiltStart(), node->GetTiltStart());
        EXPECT_EQ(first->GetTiltEnd(), node->GetTiltEnd());
        // The inverse is the transform's own now: the next store and read change nothing.
        const std::vector<uint8_t> once = Stored(*first);
        EXPECT_EQ(Stored(*Read(once)), once);
        // The rebuilt inverse equals the one the node had at first, so the damage is gone without
        // a trace in the bytes.
        EXPECT_EQ(once, bytes);
    }
}

TEST(cmObjectNode, ATransformThatCannotBeInvertedIsRefused)
{
    const auto node = FadedAndTiltedNode();
    const std::vector<uint8_t> bytes = Stored(*node);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Four transforms without a usable inverse: one that flattens y, one with nothing but zeros,
    // one with a NaN shift and one with an infinite scale.
    geMatrix3 flat = geMatrix3::Identity();
    flat[1][1] = 0;
    geMatrix3 empty = flat;
    empty[0][0] = empty[2][2] = 0;
    geMatrix3 withNan = node->GetTransform(), withInf = node->GetTransform();
    withNan[0][2] = nan;
    withInf[1][1] = inf;
    for (const geMatrix3& transform : {flat, empty, withNan, withInf}) {
        const std::vector<uint8_t> damaged = WithMatrices(bytes, *node, transform, node->GetInverseTransform());
        EXPECT_THROW(Read(damaged), CArchiveException);
        // The component files' block refuses it the same way.
        std::vector<uint8_t> block = TaggedBytes(*node);
        double from[9], to[9];
        for (int k = 0; k < 9; ++k) {
            // The block holds the transform as nine doubles row by row, so the array has the same
            // byte pattern and can be searched for.
            from[k] = node->GetTransform()[k / 3][k % 3];
            to[k] = transform[k / 3][k % 3];
        }
        const auto* first = reinterpret_cast<const uint8_t*>(from);
        const auto at = std::search(block.begin(), block.end(), first, first + sizeof from);
        // This must stop the test, because the memcpy below writes 72 bytes at the position found.
        ASSERT_NE(at, block.end());
        std::memcpy(&*at, to, sizeof to);
        cmObjectNode back;
        tfMemoryStream in(block);
        // The block reader reports the refusal as a result code, where the archive reader throws.
        EXPECT_EQ(back.ReadTagged(&in), tfResultReadFailed);
    }
}

}  // namespace
