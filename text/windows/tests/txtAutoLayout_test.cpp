/*
 * Checks how text is scaled and placed, either into a box with margins or at an anchor with a
 * given height, and how the settings behind it are kept. Blocks laid out directly use the box
 * font, whose simple sizes let expected positions be worked out by hand; blocks made from settings
 * use DejaVu Sans and are checked against the box or their own lines. Settings and constraints are
 * also written, read back and compared, and exploding a block ties layout and storage together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/vcCadObjectList.h"
#include "platform/CException.h"
#include "text/tests/txtTestFont.h"
#include "text/txtConstraints.h"
#include "text/windows/txtAutoLayoutSettings.h"
#include "text/windows/txtBlock.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"

namespace txtAutoLayout_test {

// Blocks are built with the box font (letters 0.6 wide and 1 high, advancing 1) and DejaVu Sans.

namespace {

// The font is a local that is gone when this returns, so the tests rely on a block that needs it
// only while being built.
std::unique_ptr<txtBlock> Block(const std::wstring& text, bool vertical = false)
{
    txtTestFont font(1.0);
    return std::make_unique<txtBlock>(text, &font, 0.0, 0.0, vertical ? gePoint2(0.0, -1.0) : gePoint2(1.0, 0.0),
                                      vertical);
}

// Anchor, width and height keep their defaults here. With autoLayout on, the box is enough to lay
// out text; with it off, the call fails for want of an anchor and height.
txtAutoLayoutSettings DejaVu(bool autoLayout)
{
    txtAutoLayoutSettings s;
    s.fontName = L"DejaVu Sans";
    s.autoLayout = autoLayout;
    s.textBox = geBox2(gePoint2(0.0, 0.0), gePoint2(100.0, 50.0));
    return s;
}

// The scale a line's glyphs got in x and y.
std::pair<double, double> Scales(txtBlock& block)
{
    return {block.GetLine(0)->GetXScale(), block.GetLine(0)->GetYScale()};
}

}  // namespace

TEST(txtAutoLayout, AutomaticLayoutFillsTheBoxOrMakesNothing)
{
    auto s = DejaVu(true);
    std::unique_ptr<txtBlock> block(s.CreateTextBlock(L"Zentu", true));
    ASSERT_TRUE(block);
    // Width and height 0: the box's own; margin type 1 leaves 80 x 40 in its middle.
    const geBox2 b = block->GetBounds();
    EXPECT_GE(b.minX, 10.0 - 1e-9);
    EXPECT_LE(b.maxX, 90.0 + 1e-9);
    EXPECT_GE(b.minY, 5.0 - 1e-9);
    EXPECT_LE(b.maxY, 45.0 + 1e-9);
    EXPECT_NEAR((b.minY + b.maxY) / 2.0, 25.0, 1e-9);
    // One of the two extents is the limit and is filled.
    EXPECT_TRUE(std::fabs(b.GetWidth() - 80.0) < 1e-6 || std::fabs(b.GetHeight() - 40.0) < 1e-6);
    EXPECT_TRUE(txtAutoLayoutSettings::HasStoredSettings(block.get()));

    // Each failure names its cause.
    using Failure = txtAutoLayoutSettings::Failure;
    auto noBox = s;
    noBox.textBox = geBox2();
    auto none = DejaVu(false);  // no anchor, no height
    auto noFont = DejaVu(true);
    noFont.fontName.clear();
    auto missing = DejaVu(true);
    missing.fontName = L"No Such Face At All";
    missing.useTrueType = false;  // no single-line font of that name is installed
    struct Case {
        const char* what;
        const txtAutoLayoutSettings& settings;
        const wchar_t* text;
        Failure why;
    };
    // Each row spoils one requirement and leaves the rest usable, so the reported cause cannot
    // come from another one.
    for (const Case& c : {Case{"no box", noBox, L"Zentu", Failure::noBox},
                          Case{"no anchor or height", none, L"Zentu", Failure::noHeightOrAnchor},
                          Case{"no text", s, L"", Failure::noText}, Case{"no font", noFont, L"Zentu", Failure::noFont},
                          Case{"font not there", missing, L"Zentu", Failure::fontNotLoaded}}) {
        SCOPED_TRACE(c.what);
        Failure why = Failure::none;
        EXPECT_EQ(c.settings.CreateTextBlock(c.text, true, &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
}

TEST(txtAutoLayout, HeightLimitScalesUniformlyOrStretchesAcross)
{
    // "AB" is 1.6 wide and 1 high: in a box 100 wide and 10 high the height is the limit.
    const geBox2 box(gePoint2(0.0, 0.0), gePoint2(100.0, 10.0));
    // Scaling 1.6 x 1 to a height of 10 gives 16 x 10, well inside the width of 100, so the same
    // factor serves both directions.
    auto uniform = Block(L"AB");
    ASSERT_TRUE(uniform->LayoutInBox(box, txtConstraints(0, 0, 0, 0)));
    auto [ux, uy] = Scales(*uniform);
    EXPECT_NEAR(ux, uy, 1e-12);
    EXPECT_NEAR(uniform->GetBounds().GetHeight(), 10.0, 1e-9);

    auto stretched = Block(L"AB");
    // Horizontal constraint 3 frees the x scale: the height still grows 10 times while the width
    // goes from 1.6 to 100, a factor of 62.5.
    ASSERT_TRUE(stretched->LayoutInBox(box, txtConstraints(0, 0, 3, 0)));
    EXPECT_NEAR(Scales(*stretched).second, uy, 1e-12);
    EXPECT_NEAR(stretched->GetBounds().GetWidth(), 100.0, 1e-9);
    EXPECT_NEAR(stretched->GetBounds().minX, 0.0, 1e-9);

    // Justification within the available width: right ends at the right margin, centred is centred.
    for (auto [justification, edge] : {std::pair{1, 90.0}, std::pair{2, 50.0}}) {
        // Margin type 1 leaves x from 10 to 90 and a height of 40. Enlarged 40 times, the text is
        // 64 wide, so 16 of the available 80 stay free and justification has room to show: right
        // ends at 90, centred has its middle at 50.
        auto b = Block(L"AB");
        ASSERT_TRUE(b->LayoutInBox(geBox2(gePoint2(0.0, 0.0), gePoint2(100.0, 50.0)), txtConstraints(1, 0, 0, justification)));
        const geBox2 r = b->GetBounds();
        EXPECT_NEAR(justification == 1 ? r.maxX : (r.minX + r.maxX) / 2.0, edge, 1e-6) << justification;
    }
    // Spaces leave no ink to scale, so the layout reports failure.
    EXPECT_FALSE(Block(L"  ")->LayoutInBox(box, txtConstraints(1, 0, 0, 0)));
}

TEST(txtAutoLayout, AnchorLayoutSetsTheHeightAndJustifiesAtTheAnchor)
{
    const gePoint2 anchor(50.0, 20.0);
    auto right = Block(L"AB\nC");
    ASSERT_TRUE(right->LayoutAtAnchor(5.0, anchor, txtAutoLayoutSettings::right));
    EXPECT_NEAR(right->GetLine(0)->GetHeight(), 5.0, 1e-12);
    EXPECT_NEAR(right->GetBounds().maxX, 50.0, 1e-9);
    auto centred = Block(L"AB");
    ASSERT_TRUE(centred->LayoutAtAnchor(5.0, anchor, txtAutoLayoutSettings::centred));
    EXPECT_NEAR((centred->GetBounds().minX + centred->GetBounds().maxX) / 2.0, 50.0, 1e-9);
    auto leftText = Block(L"AB");
    ASSERT_TRUE(leftText->LayoutAtAnchor(5.0, anchor, txtAutoLayoutSettings::left));
    EXPECT_NEAR(leftText->GetBounds().minX, 50.0, 1e-9);
    // The box font's letters stand on the baseline, so the bottom of the ink shows that the
    // baseline passes through the anchor.
    EXPECT_NEAR(leftText->GetBounds().minY, 20.0, 1e-9);
    // A vertical block keeps left justification whatever it is asked for.
    for (int j : {1, 2}) {
        auto vertical = Block(L"AB", true);
        ASSERT_TRUE(vertical->LayoutAtAnchor(5.0, anchor, j));
        EXPECT_EQ(vertical->GetJustification(), 0);
    }
    // A zero height and an unset anchor are both refused, each tried with the other argument
    // valid.
    EXPECT_FALSE(Block(L"AB")->LayoutAtAnchor(0.0, anchor, 0));
    EXPECT_FALSE(Block(L"AB")->LayoutAtAnchor(5.0, gePoint2(), 0));
}

TEST(txtAutoLayout, SettingsAreStoredAsKeysInOrderAndConvertedBetweenUnits)
{
    txtAutoLayoutSettings s;
    s.fontName = L"Sans";
    s.bold = true;
    s.justification = 2;
    s.textBox = geBox2(gePoint2(1.0, 2.0), gePoint2(30.0, 40.0));
    s.anchor = gePoint2(7.0, 8.0);
    s.width = 254.0;
    s.height = 25.4;
    vcCadObject object;
    ASSERT_TRUE(s.Save(&object, L"hello", true));
    std::vector<std::wstring> keys;
    for (size_t i = 0; i < object.GetParameters()->GetCount(); ++i)
        keys.push_back(object.GetParameters()->GetAt(i)->GetName());
    // The list pins both names and order, so adding, renaming or moving a key in Save fails here.
    const std::vector<std::wstring> expected = {
        L"_txtAL_Version", L"_txtAL_InMM", L"_txtAL_use_ttf_font", L"_txtAL_font_name", L"_txtAL_bold_font",
        L"_txtAL_italic_font", L"_txtAL_text_justify", L"_txtAL_auto_layout", L"_txtAL_text_box_invalid",
        L"_txtAL_text_box_blc_x", L"_txtAL_text_box_blc_y", L"_txtAL_text_box_trc_x", L"_txtAL_text_box_trc_y",
        L"_txtAL_text_anchor_invalid", L"_txtAL_text_anchor_x", L"_txtAL_text_anchor_y", L"_txtAL_margin_spacing",
        L"_txtAL_vertical_constraint", L"_txtAL_horizontal_constraint", L"_txtAL_width", L"_txtAL_height",
        L"_txtAL_Text"};
    EXPECT_EQ(keys, expected);

    txtAutoLayoutSettings inches;
    std::wstring text;
    // Saved in millimetres and loaded in inches, so width and height are multiplied by the factor:
    // 254 becomes about 10 and 25.4 about 1. The box and the anchor come back unconverted.
    ASSERT_TRUE(inches.Load(&object, text, false));
    EXPECT_EQ(text, L"hello");
    EXPECT_NEAR(inches.width, 254.0 * 0.03937007874, 1e-12);
    EXPECT_NEAR(inches.height, 25.4 * 0.03937007874, 1e-12);
    EXPECT_EQ(inches.textBox, s.textBox);
    EXPECT_EQ(inches.anchor, s.anchor);
    EXPECT_TRUE(inches.bold);
    EXPECT_EQ(inches.justification, 2);
    txtAutoLayoutSettings mm;
    ASSERT_TRUE(mm.Load(&object, text, true));
    EXPECT_EQ(mm.width, 254.0);

    // Unset anchor and empty box are stored as such and read back so.
    s.anchor = gePoint2();
    s.textBox = geBox2();
    vcCadObject bare;
    s.Save(&bare, L"x", true);
    EXPECT_FALSE(bare.HasParameter(L"_txtAL_text_anchor_x", utParamDouble));
    // Starts from settings that hold an anchor and a box, so Load must clear both rather than
    // leave the old values standing.
    txtAutoLayoutSettings back = inches;
    ASSERT_TRUE(back.Load(&bare, text, true));
    EXPECT_TRUE(back.anchor.IsUnset());
    EXPECT_TRUE(back.textBox.IsEmpty());
    vcCadObject nothing;
    EXPECT_FALSE(back.Load(&nothing, text, true));
}

TEST(txtAutoLayout, ConstraintsRoundTripWithOneByteMarginVersions)
{
    txtConstraints c(2, 1, 3, 2);
    // Margin type 2 takes a fifth of the extent, 20 of 100, while type 7 falls back to an absolute
    // margin of zero.
    EXPECT_DOUBLE_EQ(c.GetLeft().GetSize(100.0), 20.0);
    EXPECT_DOUBLE_EQ(txtConstraints(7, 0, 0, 0).GetTop().GetSize(100.0), 0.0);
    EXPECT_TRUE(txtConstraints(7, 0, 0, 0).GetTop().IsAbsolute());
    const auto bytes = txtArchiveBytes([&](CArchive& ar) { c.Serialize(ar); });
    // Twenty bytes come first, then four margins of ten bytes each, so the margin version bytes
    // sit at 20, 30, 40 and 50.
    ASSERT_EQ(bytes.size(), 20u + 4 * 10u);
    for (size_t margin = 0; margin < 4; ++margin)
        EXPECT_EQ(bytes[20 + 10 * margin], 1) << margin;
    txtConstraints read;
    EXPECT_EQ(read.GetMarginType(), -1);
    txtReadBytes(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(txtArchiveBytes([&](CArchive& ar) { read.Serialize(ar); }), bytes);
    EXPECT_EQ(read.GetHorizontal(), 3);

    auto bad = bytes;
    // Raises the version byte of the first margin, so the error must come from the margin's reader
    // and not from the constraints around it.
    bad[20] = 2;
    try {
        txtReadBytes(bad, [&](CArchive& ar) { read.Serialize(ar); });
        FAIL() << "no error";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"txtConstraintValue::Serialize - wrong version");
    }
}

TEST(txtAutoLayout, ExplodingKeepsEachLineAtItsAnchorAsTextAtAnAnchor)
{
    auto s = DejaVu(true);
    s.justification = txtAutoLayoutSettings::left;
    std::unique_ptr<txtBlock> block(s.CreateTextBlock(L"Top\nLow", true));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->GetLineCount(), 2);
    ASSERT_TRUE(txtAutoLayoutSettings::HasStoredSettings(block.get()));
    const gePoint2 secondStart = block->GetLine(1)->GetStartPoint();
    std::unique_ptr<vcCadObjectList> parts(block->ExplodeLines());
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->GetCount(), 2);
    int i = 0;
    for (vcCadObject* object : *parts) {
        auto* part = dynamic_cast<txtBlock*>(object);
        ASSERT_TRUE(part);
        ASSERT_EQ(part->GetLineCount(), 1);
        txtAutoLayoutSettings read;
        std::wstring text;
        ASSERT_TRUE(read.Load(part, text, true));
        // A part stores an anchor and a height instead of the box, so laying it out again does not
        // stretch a single line to fill the whole box.
        EXPECT_FALSE(read.autoLayout);
        EXPECT_EQ(text, i == 0 ? L"Top" : L"Low");
        // DejaVu Sans describes itself at size 1 (its capitals one unit high): the height is the
        // capitals' height the line was scaled to.
        EXPECT_NEAR(read.height, block->GetLine(i)->GetYScale(), 1e-9);
        const gePoint2 start = block->GetLine(i)->GetStartPoint();
        EXPECT_NEAR(read.anchor.x, start.x, 1e-9);
        EXPECT_NEAR(read.anchor.y, start.y, 1e-9);
        // The second line stays where it was drawn.
        if (i == 1) {
            EXPECT_NEAR(part->GetLine(0)->GetStartPoint().y, secondStart.y, 1e-9);
            // A part has one line, so the distance down to the second line has moved into the
            // part's baseline and the line's own offset is zero.
            EXPECT_EQ(part->GetLine(0)->GetOffset(), 0.0);
        }
        ++i;
    }
}

}  // namespace txtAutoLayout_test
