/*
 * Checks txtTtfFont against the real DejaVu Sans, which must be installed where the tests run.
 * Expected measures are written as whole font units divided by the cap height, since the font
 * scales its capitals to one unit. The last test needs no font file: it hands hand-made FreeType
 * outlines straight to txtConvertOutline.
 */
#include <gtest/gtest.h>

#include <optional>
#include <memory>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "text/txtChar.h"
#include "text/txtTtfFont.h"
#include "util/tests/utGermanLocale.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr double refHeight = 1493.0;  // DejaVu Sans: the cap height of "H"

// Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
// returns one. An invalid font is therefore reported but still handed to the test.
std::unique_ptr<txtTtfFont> DejaVu(bool bold = false)
{
    auto font = std::make_unique<txtTtfFont>(txtLogFont::Make(L"DejaVu Sans", bold, false), 10.0);
    EXPECT_FALSE(font->IsInvalid());
    return font;
}

}  // namespace

TEST(txtTtfFont, DejaVuSansMetricsComeFromItsTables)
{
    auto font = DejaVu();
    EXPECT_NE(font->GetFilePath().find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_DOUBLE_EQ(font->GetReferenceHeight(), refHeight);
    EXPECT_DOUBLE_EQ(font->GetScale(), 1.0 / refHeight);
    EXPECT_DOUBLE_EQ(font->GetAscent(), 1901.0 / refHeight);
    EXPECT_DOUBLE_EQ(font->GetDescent(), 483.0 / refHeight);
    EXPECT_DOUBLE_EQ(font->GetSize(), 1.0);  // the size argument is not kept
    EXPECT_EQ(font->GetLogFont().height, -2048);
}

TEST(txtTtfFont, DescriptionIsExactInAnyLocale)
{
    for (bool german : {false, true}) {
        // Lives for one pass of the loop, so the German locale is set for the second pass only and
        // ends with it. That locale writes a decimal comma, which would break both the numbers and
        // the comma-separated fields.
        std::optional<utScopedGermanLocale> locale;
        if (german) {
            locale.emplace();
            ASSERT_TRUE(locale->Active());
        }
        auto font = DejaVu();
        // The scaled metrics appear here rounded to six places: 1 / 1493 is 0.000670, 1901 / 1493
        // is 1.273275 and 483 / 1493 is 0.323510.
        EXPECT_EQ(font->GetDescription(),
                  L"3,0DejaVu Sans,,1.0000,0.000670,1.273275,0.323510,1493.000000,1.0000,0,400,0,1,-2048,0,0,0,400,0,0,0,1,0,0,4,0")
            << german;
    }
}

TEST(txtTtfFont, GlyphsAdvancesSpacesAndKerning)
{
    auto font = DejaVu();
    std::unique_ptr<txtChar> h(font->GetChar('H', nullptr));
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->GetAdvance(), 1540.0 / refHeight, 1e-12);
    EXPECT_NEAR(h->GetAdvance(), 1.031480, 1e-6);
    geBox2 box;
    h->GetGlyph()->AddExtentsTo(box);
    EXPECT_NEAR(box.GetHeight(), 1.0, 1e-9);  // a capital is one unit high
    EXPECT_NEAR(box.minY, 0.0, 1e-9);
    for (const vdContour* c : h->GetGlyph()->GetContours())
        EXPECT_TRUE(c->IsClosed());

    std::unique_ptr<txtChar> a(font->GetChar('A', nullptr));
    // Making the V with the A as its predecessor changes the A: the pair's -131 units land there,
    // and the V keeps 0 until a character follows it.
    std::unique_ptr<txtChar> v(font->GetChar('V', a.get()));
    EXPECT_NEAR(a->GetKerning(), -131.0 / refHeight, 1e-12);
    EXPECT_NEAR(a->GetKerning(), -0.087743, 1e-6);
    EXPECT_DOUBLE_EQ(v->GetKerning(), 0.0);

    std::unique_ptr<txtChar> space(font->GetChar(' ', nullptr));
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->GetGlyph()->IsEmpty());
    EXPECT_NEAR(space->GetAdvance(), 651.0 / refHeight, 1e-12);
    // No glyph: null, and a character of another font is not kerned.
    EXPECT_EQ(font->GetChar(0x4E00, nullptr), nullptr);
    auto bold = DejaVu(true);
    std::unique_ptr<txtChar> a2(font->GetChar('A', nullptr));
    std::unique_ptr<txtChar> boldV(bold->GetChar('V', a2.get()));
    EXPECT_DOUBLE_EQ(a2->GetKerning(), 0.0);
}

TEST(txtTtfFont, AtSignMakesAVerticalFont)
{
    txtTtfFont font(txtLogFont::Make(L"@DejaVu Sans", false, false), 10.0);
    EXPECT_FALSE(font.IsInvalid());
    EXPECT_TRUE(font.IsVertical());
    // The upright font has 400,0,1 at this place in its description; the vertical one has 400,1,1.
    EXPECT_NE(font.GetDescription().find(L",1.0000,0,400,1,1,"), std::wstring::npos);
}

TEST(txtTtfFont, OutlineConversionSplitsConicsAtExactMidpointsAndRefusesCubics)
{
    // A contour of four control points only: every on-curve point is implied.
    FT_Vector points[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // In TrueType outlines two neighbouring conic control points imply an on-curve point halfway
    // between them.
    char tags[4] = {FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC, FT_CURVE_TAG_CONIC};
    // FreeType stores the index of each contour's last point, so four points end at 3.
    short ends[1] = {3};
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = 4;
    outline.points = points;
    outline.tags = tags;
    outline.contours = ends;
    vdContourGroup group(true);
    ASSERT_TRUE(txtConvertOutline(outline, group));
    ASSERT_EQ(group.GetCount(), 1);
    const vdContour* c = group.GetFirstContour();
    EXPECT_EQ(c->GetSpanCount(), 4);
    // The contour starts at the implied point between the first two control points: (0, 0) and
    // (100, 0) give (50, 0). Each control point then yields one span, four in all.
    EXPECT_EQ(c->GetStartPoint().XY(), gePoint2(50.0, 0.0));
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->HasBezier());

    // On-curve points only: straight lines, closed back to the start.
    char on[4] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON};
    outline.tags = on;
    vdContourGroup lines(true);
    ASSERT_TRUE(txtConvertOutline(outline, lines));
    // Three lines join the four points and a fourth leads back to the first.
    EXPECT_EQ(lines.GetFirstContour()->GetSpanCount(), 4);
    EXPECT_FALSE(lines.GetFirstContour()->HasBezier());

    // A single cubic tag among conic ones is enough to make the whole conversion fail.
    tags[1] = FT_CURVE_TAG_CUBIC;
    outline.tags = tags;
    vdContourGroup cubic(true);
    EXPECT_FALSE(txtConvertOutline(outline, cubic));
}
