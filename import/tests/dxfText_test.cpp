// Text, MTEXT and dimensions of DXF drawings come in as the closed outlines of their glyphs.
#include "import/dxfContourSink.h"
#include "import/reader/dxfReader.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContour.h"
#include "import/reader/dxfTextOutlines.h"
#include "text/txtTtfFont.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <functional>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace dxfText_test {

namespace {

// The limits start inverted, so the first Add sets all four. A box that got no point keeps maxX
// far below minX and so fails a comparison with a real one.
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(double x, double y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

// Keeps what a reader draws so that a test can count and measure it. Glyph outlines are expected
// as closed PlineProc calls; open holds only what comes through PolylineOut. Circles and arcs are
// dropped, so a glyph drawn with them would show up as too few entries in closed.
struct TextRecorder : dxfGeometrySink {
    std::vector<std::vector<dxfVertex>> closed;  // closed polylines
    std::vector<std::vector<gePoint3>> open;
    // closedLayers[i] is the layer that was current when closed[i] arrived. PlineProc pushes to
    // both vectors together, which keeps them equally long.
    std::vector<std::wstring> closedLayers;
    std::size_t shells = 0;
    std::wstring layer;

    void AddLayer(const std::wstring&, uint32_t) override {}
    void SetCurrentLayer(const std::wstring& n) override { layer = n; }
    void PlineProc(const std::vector<dxfVertex>& v, bool isClosed, const gePoint3&, double) override
    {
        if (isClosed) {
            closed.push_back(v);
            closedLayers.push_back(layer);
        }
    }
    void CircleProc(const gePoint3&, double, const gePoint3&) override {}
    void ArcProc(const gePoint3&, double, const gePoint3&, const gePoint3&, double) override {}
    void ArcProc(const gePoint3&, const gePoint3&, const gePoint3&) override {}
    void ShellProc(const std::vector<gePoint3>&, const std::vector<int32_t>&) override { ++shells; }
    void PolylineOut(const std::vector<gePoint3>& p) override { open.push_back(p); }

    // The box of the outlines, each point first turned by -angle about the pivot.
    Box BoxOf(double angle = 0.0, double px = 0.0, double py = 0.0) const
    {
        Box b;
        // Turning by -angle undoes the rotation of the text. With 30 degrees about (20, 30), the
        // point (28.66, 35) goes back to (20 + 7.5 + 2.5, 30 - 4.33 + 4.33) = (30, 30), its place
        // in unturned text.
        const double c = std::cos(-angle), s = std::sin(-angle);
        for (const auto& outline : closed)
            for (const auto& v : outline) b.Add(px + (v.x - px) * c - (v.y - py) * s, py + (v.x - px) * s + (v.y - py) * c);
        return b;
    }
};

std::string Fixture(const char* name) { return std::string(ZENTU_DXF_FIXTURES) + "/" + name; }

// The box FreeType's own outlines of "Zentu" give at cap height 10 with the pen starting at
// (x, y): each glyph's exact bounds at its pen position, advances and 'kern' pairs in font units.
Box FontBox(const char* text, double height, double x, double y, double* advance = nullptr)
{
    // The path comes from the program's own font lookup, so FreeType measures the file the program
    // finds for this face.
    const std::string path = txtTtfFont(txtLogFont::Make(L"DejaVu Sans", false, false), 1.0).GetFilePath();
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    // The height of a text is the height of its capitals, so the unscaled H gives the factor from
    // font units to drawing units: an H of 1500 units at height 10 makes it 10 / 1500.
    FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    const double scale = height / static_cast<double>(face->glyph->metrics.height);
    Box box;
    // The pen stays in whole font units and is scaled only where a result is taken, so no rounding
    // adds up along the text.
    long pen = 0;
    FT_UInt previous = 0;
    for (const char* c = text; *c; ++c) {
        const FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(*c));
        // Index 0 stands for "no glyph before this one", so the first character gets no kerning.
        // The pair's correction must reach the pen before the glyph's box is placed.
        if (previous) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, gi, FT_KERNING_UNSCALED, &kern);
            pen += kern.x;
        }
        FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
        // This gives the true extremes of the curves. A box around the control points could be
        // larger, as those may lie outside the glyph.
        FT_BBox bb;
        FT_Outline_Get_BBox(&face->glyph->outline, &bb);
        box.Add(x + static_cast<double>(pen + bb.xMin) * scale, y + static_cast<double>(bb.yMin) * scale);
        box.Add(x + static_cast<double>(pen + bb.xMax) * scale, y + static_cast<double>(bb.yMax) * scale);
        pen += face->glyph->metrics.horiAdvance;
        previous = gi;
    }
    // The advance runs to the pen position after the last glyph, side bearings included. It is
    // therefore wider than the ink, and a lone space has one too.
    if (advance) *advance = static_cast<double>(pen) * scale;
    // The face goes first, because closing the library frees the faces still open and would leave
    // this handle dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

void ExpectBoxNear(const Box& got, const Box& want, double tolerance)
{
    EXPECT_NEAR(got.minX, want.minX, tolerance);
    EXPECT_NEAR(got.minY, want.minY, tolerance);
    EXPECT_NEAR(got.maxX, want.maxX, tolerance);
    EXPECT_NEAR(got.maxY, want.maxY, tolerance);
}

TEST(dxfText, TextComesInAsClosedGlyphOutlinesInTheFontsBoxTurningWithIt)
{
    // The pen starts at (20, 30), which is also the pivot used below to turn the 30 degree text
    // back, so one wanted box serves both drawings.
    const Box want = FontBox("Zentu", 10.0, 20.0, 30.0);
    for (auto [file, degrees] : {std::pair{"text_zentu.dxf", 0.0}, std::pair{"text_zentu_30.dxf", 30.0}}) {
        SCOPED_TRACE(file);
        dxfReader reader;
        TextRecorder sink;
        ASSERT_TRUE(reader.ReadFile(Fixture(file), sink, {}));
        // Z, t, n and u have one contour each, e two.
        EXPECT_EQ(sink.closed.size(), 6u);
        EXPECT_TRUE(sink.open.empty());
        EXPECT_TRUE(reader.GetLeftOut().empty());
        // The tolerance leaves room for the flattening of curves, whose chords can cut a little
        // off a round extreme.
        ExpectBoxNear(sink.BoxOf(degrees * std::numbers::pi / 180.0, 20.0, 30.0), want, 0.1);
    }
    // Through the program's sink: six closed contours in the job.
    vcCadLayerManager layers;
    {
        // The sink works on a pointer to layers, so layers is declared outside this block. The
        // sink is gone before the contours are counted.
        dxfContourSink contours(&layers, true);
        dxfReader reader;
        ASSERT_TRUE(reader.ReadFile(Fixture("text_zentu.dxf"), contours, {}));
    }
    int closed = 0;
    for (vcCadLayer* layer : layers.GetLayers())
        for (vcCadObject* object : layer->GetObjects())
            if (auto* c = dynamic_cast<vcCadContour*>(object); c && c->GetContour()->IsClosed())
                ++closed;
    EXPECT_EQ(closed, 6);
    // Turned, the box in the drawing's axes is another one.
    dxfReader reader;
    TextRecorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("text_zentu_30.dxf"), sink, {}));
    // A run of length W and height H turned by 30 degrees is about W / 2 + 0.87 H high. For W = 40
    // and H = 10 that is 28.7 instead of 10, well past the margin of 5.
    EXPECT_GT(sink.BoxOf().maxY - sink.BoxOf().minY, want.maxY - want.minY + 5.0);
}

TEST(dxfText, MTextLinesBecomeRowsOfOutlines)
{
    dxfReader reader;
    TextRecorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("mtext_two_lines.dxf"), sink, {}));
    // "Zen" (4 contours) above "tu" (2): the inline font switch draws nothing itself.
    ASSERT_EQ(sink.closed.size(), 6u);
    // One top per contour, in the order of drawing: the first four belong to "Zen" and the last
    // two to "tu". The exact count asserted above keeps begin() + 4 inside the vector.
    std::vector<double> tops;
    for (const auto& outline : sink.closed) {
        double top = -1e300;
        for (const auto& v : outline) top = std::max(top, v.y);
        tops.push_back(top);
    }
    // Top-left attachment: the first row's capitals hang from the insertion point, the second row
    // is 5/3 of the height lower.
    EXPECT_NEAR(*std::max_element(tops.begin(), tops.begin() + 4), 0.0, 0.05);
    // The first baseline is at y = -10, and even the tallest letter of the second row has to stay
    // below it.
    EXPECT_LT(*std::max_element(tops.begin() + 4, tops.end()), -10.0);
    // The second baseline lies at -10 - 16.67 = -26.67. The tops of t and u must be above it by
    // more than 0.5, which bounds the row distance from the other side.
    EXPECT_GT(*std::min_element(tops.begin() + 4, tops.end()), -10.0 - 50.0 / 3.0 + 0.5);
    // Within the first row the lower-case contours end more than 2 below the capital, so the four
    // tops are not all the same.
    EXPECT_LT(*std::min_element(tops.begin(), tops.begin() + 4), -10.0 * 0.2);
}

// A TEXT entity written by hand, with the groups given after the insertion point.
std::string TextDrawing(const std::string& groups, const std::string& style = "STANDARD",
                        const std::string& font = "DejaVuSans.ttf")
{
    // DXF alternates a line with a group code and a line with its value, so groups must consist of
    // whole pairs, each line ended by a newline. They come last in the entity, and a code given
    // again is expected to overrule the default: "10\n3\n" replaces the x of 0. The style name
    // appears in both the table and the entity so that the lookup finds the font.
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\n" + style + "\n70\n0\n40\n0\n41\n1\n50\n0\n3\n" +
           font + "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n7\n" + style +
           "\n10\n0\n20\n0\n30\n0\n40\n10\n1\nZentu\n" + groups + "0\nENDSEC\n0\nEOF\n";
}

// Strings the points of all closed outlines together in drawing order. Two drawings of the same
// text at the same scale can then be compared index by index.
std::vector<gePoint2> Points(const std::string& drawing)
{
    dxfReader reader;
    TextRecorder sink;
    EXPECT_TRUE(reader.ReadBuffer(drawing, sink, {})) << std::string(reader.GetReason().begin(), reader.GetReason().end());
    std::vector<gePoint2> out;
    for (const auto& outline : sink.closed)
        for (const auto& v : outline) out.emplace_back(v.x, v.y);
    return out;
}

TEST(dxfText, PlacementWidthObliqueAndJustificationMoveEveryPoint)
{
    const std::vector<gePoint2> plain = Points(TextDrawing(""));
    // Guards the comparisons below, which would pass without checking anything if both drawings
    // came in empty.
    ASSERT_GT(plain.size(), 50u);
    const double tan15 = std::tan(15.0 * std::numbers::pi / 180.0);
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    // The advance width of "Zentu" at height 10: how far right-justified text starts before its point.
    const auto right = Points(TextDrawing("72\n2\n11\n0\n21\n0\n31\n0\n"));
    ASSERT_EQ(right.size(), plain.size());
    const double width = plain[0].x - right[0].x;
    double advance = 0.0;
    FontBox("Zentu", 10.0, 0.0, 0.0, &advance);
    // Justification goes by the advance width, not by the ink: the end of the last advance lands
    // on the given point.
    EXPECT_NEAR(width, advance, 1e-9);
    // expected maps a point of the plain text, which starts at the origin with height 10, to where
    // the groups should put it. Middle and top lower it by 5 and 10. Oblique shears about the
    // baseline, so a point at y = 10 moves 2.68 to the right while one at y = 0 stays. With 72 or
    // 73 given, the text is placed by 11 and 21.
    struct Case {
        const char* name;
        std::string groups;
        std::function<gePoint2(const gePoint2&)> expected;
        bool boxOnly = false;  // scaled text is flattened at another scale: compare boxes
    } cases[] = {
        {"moved to (3, 4)", "10\n3\n20\n4\n", [](const gePoint2& p) { return p + gePoint2(3, 4); }},
        {"width factor 0.5", "41\n0.5\n", [](const gePoint2& p) { return gePoint2(0.5 * p.x, p.y); }},
        {"oblique 15", "51\n15\n", [&](const gePoint2& p) { return gePoint2(p.x + p.y * tan15, p.y); }},
        {"rotated 30", "50\n30\n", [&](const gePoint2& p) { return gePoint2(p.x * c30 - p.y * s30, p.x * s30 + p.y * c30); }},
        {"centred at (5, 7)", "72\n1\n11\n5\n21\n7\n31\n0\n", [&](const gePoint2& p) { return gePoint2(p.x - width / 2 + 5, p.y + 7); }},
        {"right at (5, 7)", "72\n2\n11\n5\n21\n7\n31\n0\n", [&](const gePoint2& p) { return gePoint2(p.x - width + 5, p.y + 7); }},
        {"top", "73\n3\n11\n0\n21\n0\n31\n0\n", [](const gePoint2& p) { return gePoint2(p.x, p.y - 10); }},
        {"middle", "73\n2\n11\n0\n21\n0\n31\n0\n", [](const gePoint2& p) { return gePoint2(p.x, p.y - 5); }},
        {"backwards", "71\n2\n", [](const gePoint2& p) { return gePoint2(-p.x, p.y); }},
        {"fit into twice the width", "72\n5\n11\n" + std::to_string(2 * width) + "\n21\n0\n31\n0\n",
         [](const gePoint2& p) { return gePoint2(2 * p.x, p.y); }, true},
        {"aligned to half the width", "72\n3\n11\n" + std::to_string(width / 2) + "\n21\n0\n31\n0\n",
         [](const gePoint2& p) { return gePoint2(p.x / 2, p.y / 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Points(TextDrawing(c.groups));
        // Fitting changes only the width: a span of 2 * width gives factor 2 in x and leaves y
        // alone. Aligning keeps the proportions, so half the span also halves the height to 5. A
        // new scale can change the number of points, which rules out comparing by index.
        if (c.boxOnly) {
            Box g, w;
            for (const auto& p : got) g.Add(p.x, p.y);
            for (const auto& p : plain) w.Add(c.expected(p).x, c.expected(p).y);
            ExpectBoxNear(g, w, 1e-3);
            continue;
        }
        // Equal counts are needed before got[i] and plain[i] can be taken as the same point. Every
        // seventh one is then compared.
        ASSERT_EQ(got.size(), plain.size());
        for (std::size_t i = 0; i < got.size(); i += 7) {
            const gePoint2 want = c.expected(plain[i]);
            EXPECT_NEAR(got[i].x, want.x, 1e-6) << i;
            EXPECT_NEAR(got[i].y, want.y, 1e-6) << i;
        }
    }
}

TEST(dxfText, StylesFontsFallBackToDejaVuSans)
{
    const auto plain = Points(TextDrawing(""));
    for (const char* font : {"NoSuchFaceAnywhere.ttf", "txt.shx", "txt"}) {
        SCOPED_TRACE(font);
        // The same glyphs flattened at the same scale give the same number of points, so an equal
        // count points to the fallback font. The family name is checked directly below.
        EXPECT_EQ(Points(TextDrawing("", "OTHER", font)).size(), plain.size());
    }
    dxfTextOutlines outlines;
    dxfTextStyle style;
    style.family = L"No Such Family";
    ASSERT_NE(outlines.FontFor(style), nullptr);
    EXPECT_EQ(outlines.FontFor(style)->GetFaceFamily(), L"DejaVu Sans");
    style.family = L"DejaVu Sans";
    style.bold = true;
    ASSERT_NE(outlines.FontFor(style), nullptr);
    // The bold face is recognised by its file name, since the family alone would not tell it from
    // the regular one.
    EXPECT_NE(outlines.FontFor(style)->GetFilePath().find("Bold"), std::string::npos);
}

TEST(dxfText, ControlAndFormattingCodesAreStripped)
{
    struct Case {
        std::wstring mtext;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"ab\\Pcd", {L"ab", L"cd"}},
        {L"{\\fArial|b1|i0|c0|p34;Bold} \\H2.5x;big\\~end", {L"Bold big end"}},
        {L"\\A1;\\C1;red\\\\back\\{brace\\}", {L"red\\back{brace}"}},
        {L"\\S1^2;\\Lunder\\l", {L"1/2under"}},
        {L"\\U+00B0C\\P\\P", {L"\u00B0C", L"", L""}},
        {L"%%d and 100%%%", {L"\u00B0 and 100%"}},
    };
    // A paragraph break separates lines, so two at the end leave two empty ones. The stacked "1^2"
    // is written as "1/2", and "%%%" leaves a single percent sign.
    for (const auto& c : cases) EXPECT_EQ(dxfTextOutlines::MTextLines(c.mtext), c.lines) << std::string(c.mtext.begin(), c.mtext.end());
    // "%%065" names a character by its decimal code, here 65 for A, while "%%u" only switches
    // underlining and leaves no text.
    EXPECT_EQ(dxfTextOutlines::PlainText(L"%%c10 %%p0.1 %%uUnder%%u %%065"), L"\u230010 \u00B10.1 Under A");
    // The literal is split because e is a hex digit and would otherwise be read as part of the
    // escape. DF followed by e is not valid UTF-8, so the bytes are taken as Windows-1252.
    EXPECT_EQ(dxfTextOutlines::Decode("Stra\xDF" "e"), L"Stra\u00DF" L"e");  // Windows-1252
    EXPECT_EQ(dxfTextOutlines::Decode("Stra\xC3\x9F" "e"), L"Stra\u00DF" L"e");  // UTF-8
}

TEST(dxfText, DimensionsAreDrawnFromTheirBlocks)
{
    dxfReader reader;
    TextRecorder sink;
    ASSERT_TRUE(reader.ReadFile(Fixture("dimension.dxf"), sink, {}));
    EXPECT_EQ(reader.GetFound().at("DIMENSION"), 1u);
    EXPECT_TRUE(reader.GetLeftOut().empty());
    // Lines (extension lines and the dimension line), arrow heads, and the measurement "50".
    EXPECT_GE(sink.open.size(), 3u);
    // The arrow heads arrive as shells, one for each end of the dimension line.
    EXPECT_EQ(sink.shells, 2u);
    ASSERT_EQ(sink.closed.size(), 3u);  // "5" one contour, "0" two
    const Box text = sink.BoxOf();
    // The box is that of the ink, whose side bearings need not be equal, so its middle may be
    // slightly off 25.
    EXPECT_NEAR((text.minX + text.maxX) / 2, 25.0, 0.5);
    EXPECT_NEAR(text.maxY - text.minY, 5.0, 0.3);
    for (const auto& layer : sink.closedLayers) EXPECT_EQ(layer, L"DIMS");

    // One that names no block draws nothing and is said to be left out.
    const std::string bare = "0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n8\n0\n10\n0\n20\n0\n70\n0\n0\nENDSEC\n0\nEOF\n";
    TextRecorder none;
    ASSERT_TRUE(reader.ReadBuffer(bare, none, {}));
    // The reader is used a second time. Nothing was left out of the first drawing, so this count
    // belongs to the second.
    EXPECT_EQ(reader.GetLeftOut().at("DIMENSION"), 1u);
}

}  // namespace

namespace {

TEST(dxfText, LongLinesWrapAtTheBoxWidthWordByWord)
{
    dxfTextOutlines outlines;
    dxfTextStyle style;
    dxfTextPlacement p;
    p.lines = {L"I I I"};
    p.height = 10.0;
    p.vertical = 3;
    // Gives the distinct row tops in ascending order. The lambda captures p by reference, so a
    // later change of wrapWidth takes effect at the next call.
    const auto tops = [&] {
        std::vector<double> rows;
        for (const auto& outline : outlines.Build(style, p, 0.01)) {
            double top = -1e300;
            for (const auto& q : outline) top = std::max(top, q.y);
            rows.push_back(top);
        }
        // unique merges only neighbours, so the tops must be sorted first.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end(), [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                   rows.end());
        return rows;
    };
    EXPECT_EQ(tops().size(), 1u);
    // Room for "I I" but not a third word: two rows, 5/3 of the height apart.
    double spaceAdvance = 0, iAdvance = 0;
    FontBox(" ", 10.0, 0, 0, &spaceAdvance);
    FontBox("I", 10.0, 0, 0, &iAdvance);
    // The extra 0.01 keeps rounding from pushing the second word out. A third would need another
    // space and another I.
    p.wrapWidth = 2 * iAdvance + spaceAdvance + 0.01;
    const auto rows = tops();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[1] - rows[0], 50.0 / 3.0, 1e-6);
}

}  // namespace

}  // namespace dxfText_test
