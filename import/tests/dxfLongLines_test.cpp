/*
 * Checks how DXF text with overlong lines is treated, both through the screening functions and
 * through a whole read. A small drawing is built with one oversized name at a known line, read
 * strictly or leniently, and judged by what reached a counting sink. A strict read must fail and
 * name the line, while a lenient one loses only the damaged object and reports it. Reads are timed
 * as well, because refusing bad input has to be quick.
 */
#include "import/reader/dxfLongLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "import/reader/dxfReader.h"

namespace dxfLongLines_test {

namespace {

// A sink that keeps just what the tests compare. Arcs and shells are ignored, since the test
// drawings contain none.
struct Counter : dxfGeometrySink {
    std::vector<std::wstring> layers;
    int polylines = 0;
    int circles = 0;
    void AddLayer(const std::wstring& n, uint32_t) override { layers.push_back(n); }
    void SetCurrentLayer(const std::wstring&) override {}
    void PlineProc(const std::vector<dxfVertex>&, bool, const gePoint3&, double) override { ++polylines; }
    void CircleProc(const gePoint3&, double, const gePoint3&) override { ++circles; }
    void ArcProc(const gePoint3&, double, const gePoint3&, const gePoint3&, double) override {}
    void ArcProc(const gePoint3&, const gePoint3&, const gePoint3&) override {}
    void ShellProc(const std::vector<gePoint3>&, const std::vector<int32_t>&) override {}
    // Shares its counter with PlineProc, so a drawn line counts once whichever of the two calls
    // delivers it.
    void PolylineOut(const std::vector<gePoint3>&) override { ++polylines; }
};

// A drawing with the layers Cut and `layer`, a line on Cut, a line on `lineLayer` and a circle.
// The name of the second layer is on line 18, the second line's layer on line 44.
std::string Drawing(const std::string& layer, const std::string& lineLayer = "Cut")
{
    return "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
           "0\nLAYER\n2\nCut\n62\n1\n"
           "0\nLAYER\n2\n" + layer + "\n62\n3\n"
           "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n8\nCut\n10\n0\n20\n0\n11\n10\n21\n0\n"
           "0\nLINE\n8\n" + lineLayer + "\n10\n0\n20\n5\n11\n10\n21\n5\n"
           "0\nCIRCLE\n8\nCut\n10\n5\n20\n5\n40\n2\n"
           "0\nENDSEC\n0\nEOF\n";
}

// The outcome of one read, copied out of the reader so that it outlives it.
struct Read {
    bool ok;
    std::wstring reason;
    std::vector<dxfAuditReport> audit;
    Counter sink;
    double seconds;
};

Read ReadDrawing(const std::string& text, bool recover)
{
    Read r;
    dxfReader reader;
    dxfReadOptions options;
    options.recover = recover;
    // Only the read itself is timed; copying the reports afterwards is left out.
    const auto start = std::chrono::steady_clock::now();
    r.ok = reader.ReadBuffer(text, r.sink, options);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.reason = reader.GetReason();
    r.audit = reader.GetAuditReports();
    return r;
}

}  // namespace

TEST(dxfLongLines, ALongLineIsDamageNamedByItsLineAndALenientReadLeavesOutOnlyItsObject)
{
    // Longer than the longest line the reader accepts.
    const std::string longName(1100, 'L');
    // The last two fields are what the lenient read should still deliver: layers from the table
    // and lines drawn.
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* line;
        size_t layers;
        int polylines;
    };
    // A damaged layer entry costs the layer but neither line, as both are on "Cut". A damaged
    // layer name inside a line costs that line and leaves both layers. Blanks around the long name
    // do not change the verdict.
    const Case cases[] = {
        {"layer name", Drawing(longName), L"Line 18 ", 1, 2},
        {"layer of a line", Drawing("Engrave", longName), L"Line 44 ", 2, 1},
        {"blanks around it", Drawing(" \t" + longName + " \r"), L"Line 18 ", 1, 2},
    };
    for (const Case& c : cases) {
        const Read plain = ReadDrawing(c.text, false);
        EXPECT_FALSE(plain.ok) << c.what;
        EXPECT_EQ(plain.reason.rfind(c.line, 0), 0u) << c.what;
        EXPECT_LT(plain.seconds, 1.0) << c.what;

        const Read lenient = ReadDrawing(c.text, true);
        ASSERT_TRUE(lenient.ok) << c.what;
        EXPECT_EQ(lenient.sink.layers.size(), c.layers) << c.what;
        EXPECT_EQ(lenient.sink.polylines, c.polylines) << c.what;
        // The circle comes after the damage in the file, so it shows that reading carried on past
        // it.
        EXPECT_EQ(lenient.sink.circles, 1) << c.what;
        // One damaged object gives exactly one report, named by the same line as the strict
        // failure.
        ASSERT_EQ(lenient.audit.size(), 1u) << c.what;
        EXPECT_EQ(lenient.audit[0].name.rfind(c.line, 0), 0u) << c.what;
        EXPECT_EQ(lenient.audit[0].defaultValue, L"entity dropped") << c.what;
    }
}

TEST(dxfLongLines, TheLongestLineTheLibraryReadsStillComesIn)
{
    // Exactly at the limit, the longest name that must still be accepted.
    const std::string name(dxfLongestLine, 'N');
    // The two blanks and the carriage return push the raw line over the limit, yet it is accepted:
    // trailing blanks do not count towards the length.
    const Read read = ReadDrawing(Drawing(name + "  \r"), false);
    ASSERT_TRUE(read.ok) << std::string(read.reason.begin(), read.reason.end());
    ASSERT_EQ(read.sink.layers.size(), 2u);
    // The name arrives whole and without the trailing blanks.
    EXPECT_EQ(read.sink.layers[1].size(), dxfLongestLine);
    EXPECT_TRUE(dxfFindLongLines(Drawing(name)).empty());
    // One character more crosses the limit, and the result is the line's number counted from 1.
    EXPECT_EQ(dxfFindLongLines(Drawing(name + "N")), std::vector<size_t>{18});
}

TEST(dxfLongLines, AFileThatIsNoDrawingIsRefusedAtOnce)
{
    // What File > Open hands the importer for a picture or an archive: bytes with few line breaks.
    std::string binary(200000, '\0');
    // Fills the buffer with a repeating pattern of byte values from 1 to 251, so it contains no
    // zero byte. The value of a line feed is swapped for 0x80, which leaves the buffer without
    // line breaks until one is set below.
    for (size_t i = 0; i < binary.size(); ++i) {
        const int c = static_cast<int>((i * 131 + 7) % 251 + 1);
        binary[i] = static_cast<char>(c == '\n' ? 0x80 : c);
    }
    // The only line feed: the first line has 5 bytes and the second takes the remaining 199,994.
    binary[5] = '\n';
    // Lenient reading may not be slow either, although it could try to mend the text; whether it
    // succeeds is not checked.
    for (bool recover : {false, true})
        EXPECT_LT(ReadDrawing(binary, recover).seconds, 1.0) << recover;
    const Read plain = ReadDrawing(binary, false);
    EXPECT_FALSE(plain.ok);
    EXPECT_EQ(plain.reason.rfind(L"Line 2 ", 0), 0u);
}

TEST(dxfLongLines, SectionAndTableMarkersAreEmptiedNotDropped)
{
    // A long table name: the table's entries still come in with the rest.
    std::string text = Drawing("Engrave");
    text.replace(text.find("TABLE\n2\nLAYER"), 13, "TABLE\n2\n" + std::string(1100, 'T'));
    // Only a view, so text has to stay alive and unchanged while it is used.
    std::string_view bytes = text;
    std::string mended;
    std::vector<dxfAuditReport> audit;
    // With recovery switched on a false result goes together with one report and a mended copy.
    ASSERT_FALSE(dxfScreenLongLines(bytes, true, mended, audit));
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].value, L"TABLE");
    // The replacement value is empty because the line was blanked; a dropped object is reported as
    // "entity dropped" instead.
    EXPECT_EQ(audit[0].defaultValue, L"");
    // Lines keep their numbers: the emptied line is still there.
    EXPECT_EQ(std::count(mended.begin(), mended.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
    const Read read = ReadDrawing(text, true);
    EXPECT_TRUE(read.ok);
    // The lines stand in a later section, so losing the table's name must not cost them.
    EXPECT_EQ(read.sink.polylines, 2);
}

}  // namespace dxfLongLines_test
