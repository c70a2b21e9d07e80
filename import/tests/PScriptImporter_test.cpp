/*
 * Tests the import of PostScript, EPS, AI and PDF drawings as contours, from the tagged text in
 * the middle of the path to whole conversions. Some tests hand tagged text straight to the parser,
 * some run the translator between two string streams, and the rest let the importer's constructor
 * run pstoedit and Ghostscript. That constructor returns when the conversion has ended, so status,
 * error text and contours can be read right after it. Limits and program paths are settings shared
 * by the whole process, and a test that changes one removes it again. Tests of failed or stopped
 * conversions also check that no temporary files or converter processes stay behind.
 */
#include "import/PScriptImporter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/PScriptConverter.h"
#include "platform/ProcessTable.h"
#include "platform/Sanitizers.h"
#include "post/mcTempFile.h"
#include "util/utConsolePipe.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
namespace fs = std::filesystem;

// Gives each test a folder of its own for input files, with the process id in its name so that two
// test programs running at once do not share it. The PSInclude folder inside is where the importer
// looks for procedure sets when it is given ProgramFolder().
class PScriptTest : public ::testing::Test {
protected:
    PScriptTest()
    {
        folder = fs::temp_directory_path() / ("zentu_pscript_" + std::to_string(::getpid()));
        fs::create_directories(folder / "PSInclude");
    }
    ~PScriptTest() override
    {
        // The error code overload is used because remove_all would otherwise throw on failure, and
        // an exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::wstring Write(const std::string& name, const std::string& text)
    {
        const fs::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Writing in binary keeps carriage returns and zero bytes as
        // the tests give them.
        std::ofstream(path, std::ios::binary) << text;
        return utWidePath(path.string());
    }
    std::wstring ProgramFolder() const { return utWidePath(folder.string() + "/"); }
    // The pointers are borrowed from the group, so the group must outlive the list. A null group,
    // which a failed import gives, yields an empty list.
    static std::vector<vdContour*> Contours(vdContourGroup* group)
    {
        std::vector<vdContour*> all;
        if (group)
            all.assign(group->GetContours().begin(), group->GetContours().end());
        return all;
    }
    // The "BPS" files in the program's private temporary folder.
    static int TempFileCount()
    {
        // rfind with position 0 can match only at the start of the name, so this adds 1 for each
        // name beginning with "BPS". If the folder does not exist, the error code form gives an
        // empty loop and the count is 0.
        int n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(utNativePath(mcPrivateTempFolder()), ec))
            n += entry.path().filename().string().rfind("BPS", 0) == 0;
        return n;
    }
    fs::path folder;
};

geBox2 Extents(vdContourGroup& group)
{
    geBox2 box;
    group.AddExtentsTo(box);
    return box;
}

// ---------------------------------------------------------------------------------------------
// The parse of the tagged text

struct ParseCase {
    // One tagged text and what the parse must make of it. Where contours is 0 there is no first
    // contour, and the last three fields are not compared.
    const char* name;
    const char* text;
    int contours;
    int spans;     // of the first contour
    bool closed;   // of the first contour
    int id;        // of the first contour
};

TEST_F(PScriptTest, TaggedTextGivesContoursOnlyForPaintedPaths)
{
    const ParseCase cases[] = {
        {"outside stroke and fill", "<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                                    "<Path Type=\"Lineto\" Value=\"10,10\">\n<Path Type=\"Close\">\n",
         0, 0, false, 0},
        {"closed triangle", "<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                            "<Path Type=\"Lineto\" Value=\"10,10\">\n<Path Type=\"Close\">\n</Fill>\n",
         1, 3, true, 0},
        // A fill closes its path, whether or not the converter wrote the closing line.
        {"ended by the fill", "<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                              "<Path Type=\"Lineto\" Value=\"10,10\">\n</Fill>\n",
         1, 3, true, 0},
        {"filled subpath ended by a move", "<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                                           "<Path Type=\"Curveto\" Value=\"12,5,12,8,10,10\">\n"
                                           "<Path Type=\"Moveto\" Value=\"50,50\">\n<Path Type=\"Lineto\" Value=\"60,50\">\n"
                                           "<Path Type=\"Lineto\" Value=\"55,60\">\n</Fill>\n",
         2, 3, true, 0},
        {"filled path back at its start", "<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                                          "<Path Type=\"Lineto\" Value=\"10,10\">\n<Path Type=\"Lineto\" Value=\"0,0\">\n</Fill>\n",
         1, 3, true, 0},
        {"stroke stays open", "<Stroke>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                              "<Path Type=\"Lineto\" Value=\"10,10\">\n</Stroke>\n",
         1, 2, false, 0},
        {"lone move", "<Stroke>\n<Path Type=\"Moveto\" Value=\"5,5\">\n</Stroke>\n", 0, 0, false, 0},
        {"page number and job info", "<ExtraJobInfo PageSize=\"612,792\">\n<Page Number=\"3\">\n<Stroke>\n"
                                     "<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Curveto\" Value=\"1,1,2,1,3,0\">\n"
                                     "</Stroke>\n",
         1, 1, false, 3},
        {"case and a new move flush", "<stroke>\n<PATH TYPE=\"moveto\" VALUE=\"0,0\">\n<Path Type=\"Lineto\" Value=\"1,0\">\n"
                                      "<Path Type=\"Moveto\" Value=\"5,5\">\n<Path Type=\"Lineto\" Value=\"6,5\">\n</Stroke>\n",
         2, 1, false, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        utScopedMessageResponder boxes;
        PScriptImporter importer(PScriptImporter::FromTaggedText{}, Write("tagged.txt", c.text));
        EXPECT_EQ(importer.GetStatus(), 0);
        EXPECT_TRUE(boxes.Shown().empty());
        std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
        const std::vector<vdContour*> contours = Contours(group.get());
        // This has to be an ASSERT: the checks below index the first contour, and a wrong count
        // would make them read past the list.
        ASSERT_EQ(static_cast<int>(contours.size()), c.contours);
        if (contours.empty())
            continue;
        // The line that closes a path counts as a span: two lines and the closing one make 3 for
        // "closed triangle". In "filled path back at its start" the third line already ends at
        // 0,0, so closing adds nothing and the count is again 3. An open stroke with two lines
        // stays at 2.
        EXPECT_EQ(contours[0]->GetSpanCount(), c.spans);
        EXPECT_EQ(contours[0]->IsClosed(), c.closed);
        EXPECT_EQ(contours[0]->GetId(), c.id);
    }
}

TEST_F(PScriptTest, AnUnknownMoveTypeIsReportedWithItsLineAndKeepsTheContoursBefore)
{
    utScopedMessageResponder boxes;
    PScriptImporter importer(PScriptImporter::FromTaggedText{},
                             Write("tagged.txt", "<Stroke>\n<Path Type=\"Moveto\" Value=\"0,0\">\n"
                                                 "<Path Type=\"Lineto\" Value=\"10,0\">\n</Stroke>\n<Stroke>\n"
                                                 "<Path Type=\"Moveto\" Value=\"0,0\">\n"
                                                 "<Path Type=\"Arcto\" Value=\"1,2,3\">\n</Stroke>\n"));
    const auto shown = boxes.Shown();
    ASSERT_FALSE(shown.empty());
    const std::wstring& text = shown.front().text;
    EXPECT_EQ(text.rfind(L"Unknown move type\nOn line 7 of file\n", 0), 0u) << text;
    EXPECT_NE(text.find(L"<Path Type=\"Arcto\" Value=\"1,2,3\">"), std::wstring::npos);
    // The group is a temporary that lives to the end of this statement, which is long enough
    // because only the number of contours is used.
    EXPECT_EQ(Contours(importer.DetachContours(true).get()).size(), 1u);
}

TEST_F(PScriptTest, MalformedNumbersAndAnOpenQuoteFailTheParse)
{
    for (const char* text : {"<Stroke>\n<Path Type=\"Moveto\" Value=\"1;2\">\n",
                             "<Stroke>\n<Path Type=\"Lineto\" Value=\"1,2\">\n",
                             "<Stroke>\n<Path Type=\"Moveto\" Value=\"1,2>\n"}) {
        SCOPED_TRACE(text);
        utScopedMessageResponder boxes;
        PScriptImporter importer(PScriptImporter::FromTaggedText{}, Write("bad.txt", text));
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_NE(boxes.Shown().back().text.find(L"On line 2 of file"), std::wstring::npos);
        EXPECT_EQ(importer.DetachContours(true), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The translator of pstoedit's flattened PostScript

TEST(PScriptTranslate, PagesAreCountedByShowpageAndTaggedOnlyWithPaths)
{
    // The first showpage ends a page without paths, so the fill belongs to page 2 although its
    // comment says "1 1" again. The third page has no path and gets no tag. After closepath the
    // current point is back at 1.5,2, so a curve that follows without a move of its own needs that
    // Moveto written before it.
    std::istringstream in(
        "%!PS-Adobe-3.0\n%%Page: 1 1\n612 792 setPageSize\n() p2esetcolorname\nshowpage\n%%Page: 1 1\n"
        "[ ] 0.0 setdash\nnewpath\n 1.5 2 moveto\n 3 4 lineto\n closepath\n 5 6 7 8 9 10 curveto\nfill\n"
        "showpage\n%%Page: 2 2\nshowpage\n");
    std::ostringstream out;
    PScriptConverter::Translate(in, out);
    EXPECT_EQ(out.str(),
              "<ExtraJobInfo PageSize=\"612,792\">\n<Page Number=\"2\">\n<Fill>\n"
              "<Path Type=\"Moveto\" Value=\"1.5,2\">\n<Path Type=\"Lineto\" Value=\"3,4\">\n<Path Type=\"Close\">\n"
              "<Path Type=\"Moveto\" Value=\"1.5,2\">\n<Path Type=\"Curveto\" Value=\"5,6,7,8,9,10\">\n</Fill>\n");
}

TEST(PScriptTranslate, AParenthesisOutsideAStringEndsNeitherTheLineNorTheTranslation)
{
    // pstoedit writes a spot colour's name into a string as it stands: "Spot)Colour" leaves a
    // ")" outside any string.
    for (const char* colour : {"(Spot)Colour) p2esetcolorname\n", ") p2esetcolorname\n"}) {
        // In the first text the string ends at the first ")", which leaves "Colour)" outside it.
        // The second has a closing parenthesis with no string at all. In both, the path on the
        // following lines must still come through.
        SCOPED_TRACE(colour);
        std::istringstream in(std::string("%!PS-Adobe-3.0\n") + colour +
                              "newpath\n 1 2 moveto\n 3 4 lineto\nstroke\nshowpage\n");
        std::ostringstream out;
        PScriptConverter::Translate(in, out);
        EXPECT_EQ(out.str(), "<Page Number=\"1\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"1,2\">\n"
                             "<Path Type=\"Lineto\" Value=\"3,4\">\n</Stroke>\n");
    }
}

// ---------------------------------------------------------------------------------------------
// Through the real converter (pstoedit and Ghostscript)

const char* const kTwoPages =
    "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n"
    "%%Page: 1 1\nnewpath 10 10 moveto 100 10 lineto 100 100 lineto closepath stroke\nshowpage\n"
    "%%Page: 2 2\nnewpath 20 20 moveto 60 20 lineto 60 60 lineto 20 60 lineto closepath fill\nshowpage\n";

TEST_F(PScriptTest, TwoPagesGiveContoursNumberedByPage)
{
    utScopedMessageResponder boxes;
    PScriptImporter importer(Write("two.ps", kTwoPages), ProgramFolder());
    ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
    // The page number is that of the last page with paths, while each contour keeps the number of
    // its own page as its id.
    EXPECT_EQ(importer.GetPageNumber(), 2);
    std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
    const std::vector<vdContour*> contours = Contours(group.get());
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0]->GetId(), 1);
    EXPECT_EQ(contours[1]->GetId(), 2);
    EXPECT_TRUE(contours[0]->IsClosed());
    // No bounding box: placed as drawn, points to millimetres.
    const geBox2 box = Extents(*group);
    // One point is 1/72 inch, so 10 points are 10 * 25.4 / 72 = 3.53 mm. The smallest x comes from
    // the first page and so does the largest y, 100 points, since the square on the second page
    // reaches only 60.
    EXPECT_NEAR(box.minX, 10 * 25.4 / 72, 1e-6);
    EXPECT_NEAR(box.maxY, 100 * 25.4 / 72, 1e-6);
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PScriptTest, TheBoundingBoxPlacesTheArtworkInMillimetresAndInches)
{
    // The path is drawn from 0,0 but the box begins at 100,200, so the artwork's lower left corner
    // must move there: 100 * 25.4 / 72 = 35.28 mm and 200 * 25.4 / 72 = 70.56 mm, or 1.389 and
    // 2.778 inches.
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 300 400\n%%EndComments\n"
        "newpath 0 0 moveto 50 0 lineto 50 50 lineto closepath fill\n";
    for (const bool metric : {true, false}) {
        SCOPED_TRACE(metric);
        // Detaching hands the group over to the caller, so each unit needs an importer of its own.
        PScriptImporter importer(Write("placed.eps", eps), ProgramFolder());
        ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
        std::unique_ptr<vdContourGroup> group = importer.DetachContours(metric);
        ASSERT_NE(group, nullptr);
        const geBox2 box = Extents(*group);
        if (metric) {
            EXPECT_NEAR(box.minX, 35.277777777, 1e-6);
            EXPECT_NEAR(box.minY, 70.555555555, 1e-6);
            EXPECT_NEAR(group->GetFirstContour()->GetTolerance(), 0.01, 1e-12);
        } else {
            EXPECT_NEAR(box.minX, 1.38889, 1e-5);
            EXPECT_NEAR(box.minY, 2.77778, 1e-5);
        }
    }
}

// A one-page PDF with one filled square, its cross-reference table counted here.
std::string OnePagePdf()
{
    // The closing newline is part of the string and therefore of the stream's Length, so the
    // "endstream" that follows begins exactly where the counted bytes end.
    const std::string content = "20 30 m 80 30 l 80 90 l 20 90 l h f\n";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position at which each object begins, so the
        // length so far is noted before the object is appended.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // "0 5" announces five entries beginning with object 0: the free entry that a PDF table starts
    // with, and then the four objects above.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, "n", and a
        // two-byte line end, here a space and a newline. The buffer of 32 leaves room for the
        // terminating zero.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

TEST_F(PScriptTest, APdfPageIsConvertedUntranslated)
{
    PScriptImporter importer(Write("square.pdf", OnePagePdf()), ProgramFolder());
    ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
    EXPECT_EQ(importer.GetPageNumber(), 1);
    std::unique_ptr<vdContourGroup> group = importer.DetachContours(false);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_TRUE(group->GetFirstContour()->IsClosed());
    const geBox2 box = Extents(*group);
    // The square keeps its place on the page: its corner at 20,30 points comes out at 0.278 and
    // 0.417 inches. It is not moved to the corner of the page's box, as an EPS drawing would be.
    EXPECT_NEAR(box.minX, 20.0 / 72, 1e-4);
    EXPECT_NEAR(box.minY, 30.0 / 72, 1e-4);
    EXPECT_NEAR(box.maxX, 80.0 / 72, 1e-4);
    EXPECT_NEAR(box.maxY, 90.0 / 72, 1e-4);
}

TEST_F(PScriptTest, TextInABaseFontComesBackAsClosedLetterOutlines)
{
    // "O" in Times-Roman: an outer and an inner outline, both closed, inside the glyph's box.
    PScriptImporter importer(Write("Zeichnung-äöü.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n"
                                                        "/Times-Roman findfont 100 scalefont setfont\n"
                                                        "20 20 moveto (O) show\nshowpage\n"),
                             ProgramFolder());
    // The umlauts in the file name also take a path that is not plain ASCII through the whole
    // conversion.
    ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
    std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
    const std::vector<vdContour*> contours = Contours(group.get());
    ASSERT_EQ(contours.size(), 2u);
    for (vdContour* c : contours)
        EXPECT_TRUE(c->IsClosed());
    const geBox2 box = Extents(*group);
    // Placed on the box's corner; a 100-point O is about 70 points high.
    EXPECT_NEAR(box.minX, 0.0, 1e-9);
    // The letter must come out between 60 and 80 points high, that is between 21.2 and 28.2 mm.
    // The range leaves room for small differences between fonts that stand in for Times-Roman.
    EXPECT_GT(box.GetHeight(), 60 * 25.4 / 72);
    EXPECT_LT(box.GetHeight(), 80 * 25.4 / 72);
}

TEST_F(PScriptTest, AMissingOrRefusedProcedureSetImportsNothingAndSaysWhich)
{
    const std::string body = "newpath 0 0 moveto 50 0 lineto 50 50 lineto closepath fill\n";
    {
        PScriptImporter importer(
            Write("needs.ai", "%!PS-Adobe-3.0\n%%DocumentProcSets: Adobe_Illustrator_AI5 1.0 0\n" + body),
            ProgramFolder());
        // A procedure set that cannot be found leaves the status at 0. A caller that looks at the
        // status alone would take this for success, so the null group and the error text have to
        // be looked at as well.
        EXPECT_EQ(importer.GetStatus(), 0);
        EXPECT_EQ(importer.DetachContours(true), nullptr);
        EXPECT_NE(importer.GetErrorText().find(L"\"Adobe_Illustrator_AI5\""), std::wstring::npos)
            << importer.GetErrorText();
    }
    {
        PScriptImporter importer(Write("evil.ai", "%!PS-Adobe-3.0\n%%IncludeResource: procset ../../x 1 0\n" + body),
                                 ProgramFolder());
        // A name that holds a path is turned down as a name, with a message of its own, instead of
        // being looked up below the PSInclude folder.
        EXPECT_EQ(importer.DetachContours(true), nullptr);
        EXPECT_NE(importer.GetErrorText().find(L"\"../../x\", which is refused"), std::wstring::npos)
            << importer.GetErrorText();
    }
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PScriptTest, APresentProcedureSetIsInsertedAfterTheFirstLine)
{
    // The set defines the procedure the artwork calls; without it the conversion would fail.
    std::ofstream(folder / "PSInclude" / "Box_Set.ps_inc") << "/drawbox { newpath 0 0 moveto 40 0 lineto\n"
                                                              "40 40 lineto closepath fill } def\n";
    // The drawing asks for "Adobe_Box_Set" while the file is called "Box_Set.ps_inc", so the
    // lookup has to work without the "Adobe_" in front. The lines end in carriage return and
    // newline, which must not become part of the name.
    PScriptImporter importer(Write("uses.eps", "%!PS-Adobe-2.0 EPSF-2.0\r\n%%IncludeResource: procset Adobe_Box_Set\r\n"
                                               "drawbox\r\nshowpage\r\n"),
                             ProgramFolder());
    ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
    std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 1);
}

TEST_F(PScriptTest, AFailedConversionSaysWhyInOneLineNamingTheFile)
{
    const std::wstring path = Write("broken.ps", "%!PS\nnewpath 0 0 moveto nosuchoperator\nshowpage\n");
    PScriptImporter importer(path, ProgramFolder());
    // The message must carry the interpreter's reason and the full path of the drawing, stay on
    // one line, and not show where the converter's programs are installed.
    EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusConversionFailed);
    const std::wstring& text = importer.GetErrorText();
    EXPECT_NE(text.find(L"nosuchoperator"), std::wstring::npos) << text;
    EXPECT_NE(text.find(path), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L'\n'), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"/usr/bin/"), std::wstring::npos) << text;
    EXPECT_EQ(importer.DetachContours(true), nullptr);
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PScriptTest, AFileThatIsNotWhatItsNameSaysIsRefusedBeforeConversion)
{
    // The bytes are a std::string because one case contains zeros, which would cut a plain C
    // string short. "says" is null for the accepted cases, where the loop goes on before using it.
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
        const wchar_t* says;
    } cases[] = {
        {"art.pdf", "%!PS-Adobe-3.0\n0 0 moveto 10 0 lineto stroke\n", true, L"is not a PDF file"},
        {"art.PDF", "<html>not a drawing</html>\n", true, L"is not a PDF file"},
        {"art.eps", "GIF89a and some more bytes\n", true, L"is not a PostScript or EPS file"},
        {"art.ai", "", true, L"is not a PostScript or EPS file"},
        {"art.ps", std::string("\xC5\xD0\xD3\xC6", 4) + std::string(40, '\0'), false, nullptr},
        {"art.ai", OnePagePdf(), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utScopedMessageResponder boxes;
        const std::wstring path = Write(c.name, c.bytes);
        PScriptImporter importer(path, ProgramFolder());
        if (!c.refused) {
            // Accepted means only that the check of the first bytes lets the file through. The
            // conversion may still fail, as the case made mostly of zeros gives it little to draw,
            // so the status is not compared with 0.
            EXPECT_NE(importer.GetStatus(), PScriptImporter::StatusNotThisKind) << importer.GetErrorText();
            continue;
        }
        EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusNotThisKind);
        EXPECT_NE(importer.GetErrorText().find(L"\"" + path + L"\""), std::wstring::npos) << importer.GetErrorText();
        EXPECT_NE(importer.GetErrorText().find(c.says), std::wstring::npos) << importer.GetErrorText();
        EXPECT_EQ(importer.DetachContours(true), nullptr);
    }
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PScriptTest, AFilledShapeFromAPdfComesInClosed)
{
    // Ghostscript's PDF of a filled triangle: the converter flattens it into moves and lines with
    // no closing line.
    const std::wstring eps = Write("triangle.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 300 30 380 100\n"
                                                   "320 40 moveto 370 40 lineto 345 90 lineto closepath fill\n"
                                                   "showpage\n");
    const std::string pdf = (folder / "triangle.pdf").string();
    utCollectingPipe gs;
    // -dEPSCrop makes the PDF page as large as the bounding box, and -dSAFER limits the files
    // Ghostscript may touch. The arguments are passed as a list, so the paths need no quoting.
    ASSERT_EQ(gs.Start({"/usr/bin/gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dEPSCrop",
                        "-sOutputFile=" + pdf, utNativePath(eps)}),
              utConsolePipe::Started);
    int status = -1;
    // First the end of the output is awaited, for at most 30 seconds, and then the exit status is
    // fetched. Without a status of 0 there is no usable PDF, and the importer's result would say
    // nothing about closing.
    ASSERT_TRUE(gs.GetSignal()->WaitForEnd(30000));
    ASSERT_TRUE(gs.WaitForExit(5000, status));
    ASSERT_EQ(status, 0) << gs.GetSignal()->GetText();

    PScriptImporter importer(utWidePath(pdf), ProgramFolder());
    ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
    std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_TRUE(group->GetFirstContour()->IsClosed());
    EXPECT_EQ(group->GetFirstContour()->GetSpanCount(), 3);
    const geBox2 box = Extents(*group);
    // The triangle runs from 320 to 370 and from 40 to 90, so both sides are 50 points or 17.64
    // mm. Size is compared and not position, with a wide tolerance because the coordinates are
    // rounded on the way through the PDF.
    EXPECT_NEAR(box.GetWidth(), 50 * 25.4 / 72, 0.05);
    EXPECT_NEAR(box.GetHeight(), 50 * 25.4 / 72, 0.05);
}

TEST_F(PScriptTest, ANonNumberInTheBoundingBoxLeavesTheBoxOut)
{
    // The C library's number parsing accepts "nan" and "inf" as numbers, so a box read that way
    // would pass as four values and spoil the placing. The words stand in different positions to
    // show that each value is looked at.
    for (const char* box : {"nan 0 10 10", "0 0 inf 10", "0 -nan 10 10"}) {
        SCOPED_TRACE(box);
        PScriptImporter importer(Write("odd.eps", std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: ") + box +
                                                      "\nnewpath 20 30 moveto 50 30 lineto 50 60 lineto closepath fill\n"
                                                      "showpage\n"),
                                 ProgramFolder());
        ASSERT_EQ(importer.GetStatus(), 0) << importer.GetErrorText();
        EXPECT_TRUE(importer.GetBoundingBox().IsEmpty());
        std::unique_ptr<vdContourGroup> group = importer.DetachContours(true);
        ASSERT_NE(group, nullptr);
        const geBox2 extents = Extents(*group);
        // Placed as drawn.
        EXPECT_NEAR(extents.minX, 20 * 25.4 / 72, 1e-6);
        EXPECT_NEAR(extents.maxY, 60 * 25.4 / 72, 1e-6);
    }
}

// The processes (not ended ones) whose command line holds marker. Any of them may end while the
// table is read: it is then no longer counted.
std::vector<pid_t> ProcessesNaming(const std::string& marker)
{
    std::vector<pid_t> found;
    for (const int pid : RunningProcessIds()) {
        // A process that ended since the list was made has no command line to read and is skipped.
        // The match is a plain search, so a program that was itself started with the marker among
        // its arguments would be counted too.
        const std::optional<std::string> line = ReadProcessCommandLine(pid);
        if (!line || line->find(marker) == std::string::npos)
            continue;
        const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
        // A killed process stays in the table until its parent has waited for it. Such a process
        // does no more work and must not count as left over.
        if (status && !status->HasEnded())
            found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

// The processes whose command line names the program's private temporary folder: the converter
// and Ghostscript at work on a conversion's files.
int ConverterProcesses()
{
    return static_cast<int>(ProcessesNaming(utNativePath(mcPrivateTempFolder())).size());
}

// Killed processes take a moment to go: true once none is left, within two seconds.
bool ConverterProcessesGone()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ConverterProcesses() != 0) {
        // The time is looked at only after a count that was not 0, so the processes are counted at
        // least once and an early end returns at once.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The empty loop neither ends nor writes anything, so only a cancel, a limit or a kill can stop
// its conversion.
const char* const kLoop = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n{ } loop\nshowpage\n";

TEST_F(PScriptTest, CancelEndsALoopingConversionAtOnceAndLeavesNothing)
{
    const auto start = std::chrono::steady_clock::now();
    auto cancelledAt = start;
    // The conversion runs inside the constructor, which calls this function again and again: true
    // lets it go on, false cancels it. For the first 1.5 seconds it returns true, so that the
    // converter and Ghostscript are running by the time they have to be ended.
    PScriptImporter importer(Write("loop.eps", kLoop), ProgramFolder(), [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - start < std::chrono::milliseconds(1500))
            return true;
        cancelledAt = now;
        return false;
    });
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusCancelled);
    // Measured from the moment the function first said no, so the 1.5 seconds of waiting are not
    // counted against the importer.
    EXPECT_LT(ended - cancelledAt, std::chrono::seconds(2));
    EXPECT_EQ(importer.DetachContours(true), nullptr);
    EXPECT_TRUE(ConverterProcessesGone());
    EXPECT_EQ(TempFileCount(), 0);
}

TEST_F(PScriptTest, AConversionThatWritesNothingForTheIdleLimitIsStoppedNamingTheFile)
{
    utWriteProfileInt(PScriptConverter::SettingsSection, PScriptConverter::IdleEntry, 2);
    const std::wstring path = Write("loop.eps", kLoop);
    const auto start = std::chrono::steady_clock::now();
    PScriptImporter importer(path, ProgramFolder());
    const auto took = std::chrono::steady_clock::now() - start;
    // The constructor has finished, so the limit has done its work. It is removed before the
    // checks so that later tests get the default again.
    utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::IdleEntry, nullptr);
    EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusConversionFailed);
    EXPECT_NE(importer.GetErrorText().find(L"\"" + path + L"\""), std::wstring::npos) << importer.GetErrorText();
    EXPECT_NE(importer.GetErrorText().find(L"2 seconds"), std::wstring::npos) << importer.GetErrorText();
    // The lower bound shows that the conversion was stopped by the idle limit and did not simply
    // fail early. The upper one leaves time for starting and ending the programs.
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_TRUE(ConverterProcessesGone());
    EXPECT_EQ(TempFileCount(), 0);
}

TEST(PScriptConverter, TheLimitsComeFromTheSettings)
{
    // Without entries the limits are 60 seconds idle, 300 seconds in total and 512 MB for the
    // folder. A new converter is made for each question, so that it sees the settings as they are
    // at that moment.
    EXPECT_EQ(PScriptConverter().GetIdleLimitMs(), 60000);
    EXPECT_EQ(PScriptConverter().GetTotalLimitMs(), 300000);
    EXPECT_EQ(PScriptConverter().GetFolderLimitBytes(), 512u << 20);
    for (const wchar_t* entry :
         {PScriptConverter::IdleEntry, PScriptConverter::TotalEntry, PScriptConverter::FolderEntry})
        utWriteProfileInt(PScriptConverter::SettingsSection, entry, 0);
    // Zero does not switch a limit off but is raised to the smallest value, 1 second or 1 MB,
    // which is 1 << 20 = 1048576 bytes.
    EXPECT_EQ(PScriptConverter().GetIdleLimitMs(), 1000);
    EXPECT_EQ(PScriptConverter().GetTotalLimitMs(), 1000);
    EXPECT_EQ(PScriptConverter().GetFolderLimitBytes(), 1u << 20);
    for (const wchar_t* entry :
         {PScriptConverter::IdleEntry, PScriptConverter::TotalEntry, PScriptConverter::FolderEntry})
        utWriteProfileString(PScriptConverter::SettingsSection, entry, nullptr);
}

// The resident memory of this process, in megabytes.
long ResidentMegabytes()
{
    // The first two numbers in this file are the total and the resident size, counted in pages.
    // With pages of 4096 bytes, 25600 resident pages make 100 MB. If the file cannot be read, both
    // stay 0 and so does the result.
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Drawings that never end yet keep writing, each stopped by one of the limits with a message that
// names the file, in about that limit's time, with nothing left behind.
TEST_F(PScriptTest, AConversionThatKeepsWritingIsStoppedByItsLimits)
{
    struct Case {
        const char* name;
        const char* program;
        int idleSeconds, totalSeconds, folderMegabytes;
        const wchar_t* says;
        int atLeastSeconds, atMostSeconds;
    };
    // In each case one limit is set low and the others far away, so the message shows which one
    // took effect: "printing" has 2 seconds idle against 60 in total, "drawing" 4 MB against 60
    // seconds, and "drawing slowly" 3 seconds in total against 512 MB.
    const Case cases[] = {
        // Output that grows for ever: only the first bit of it counts as work.
        {"printing", "{ (xxxxxxxxxxxxxxxx) print } loop", 2, 60, 512, L"print text for 2 seconds", 2, 15},
        // pstoedit's dump of the drawing grows by megabytes a second.
        {"drawing", "{ newpath 10 10 moveto 100 100 lineto stroke } loop", 60, 60, 4, L"grew past 4 MB", 0, 30},
        {"drawing slowly", "{ newpath 10 10 moveto 100 100 lineto stroke } loop", 60, 3, 512,
         L"took longer than 3 seconds", 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utWriteProfileInt(PScriptConverter::SettingsSection, PScriptConverter::IdleEntry, c.idleSeconds);
        utWriteProfileInt(PScriptConverter::SettingsSection, PScriptConverter::TotalEntry, c.totalSeconds);
        utWriteProfileInt(PScriptConverter::SettingsSection, PScriptConverter::FolderEntry, c.folderMegabytes);
        const std::wstring path =
            Write("loop.eps", std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n") + c.program +
                                  "\nshowpage\n");
        const long memoryBefore = ResidentMegabytes();
        long memoryMost = memoryBefore;
        const auto start = std::chrono::steady_clock::now();
        // A backstop only, so that a conversion that no limit stops fails here instead of hanging.
        PScriptImporter importer(path, ProgramFolder(), [&] {
            // Memory is sampled whenever the importer asks whether to go on, and the highest value
            // is kept. A rise below 40 MB shows that the endless output is not being gathered in
            // this program's memory.
            memoryMost = std::max(memoryMost, ResidentMegabytes());
            return std::chrono::steady_clock::now() - start < std::chrono::seconds(90);
        });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusConversionFailed);
        EXPECT_NE(importer.GetErrorText().find(L"\"" + path + L"\""), std::wstring::npos) << importer.GetErrorText();
        EXPECT_NE(importer.GetErrorText().find(c.says), std::wstring::npos) << importer.GetErrorText();
        EXPECT_GE(took, std::chrono::seconds(c.atLeastSeconds));
        EXPECT_LT(took, std::chrono::seconds(c.atMostSeconds));
#if !ZENTU_ADDRESS_SANITIZER
        // (AddressSanitizer holds freed blocks back in its quarantine, up to 256 MB, so under it
        // the program's own memory is not what this measures.)
        EXPECT_LT(memoryMost - memoryBefore, 40) << "megabytes more while converting";
#endif
        EXPECT_TRUE(ConverterProcessesGone());
        EXPECT_EQ(TempFileCount(), 0);
    }
    for (const wchar_t* entry :
         {PScriptConverter::IdleEntry, PScriptConverter::TotalEntry, PScriptConverter::FolderEntry})
        utWriteProfileString(PScriptConverter::SettingsSection, entry, nullptr);
}

const char* const kDrawingLoop =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n{ newpath 10 10 moveto 100 100 lineto stroke } loop\n";

// Run by the next test in a process of its own, which that test kills during the conversion.
TEST_F(PScriptTest, DISABLED_ConvertsADrawingThatNeverEnds)
{
    // No function to cancel is passed, so the conversion goes on until a limit stops it or the
    // process is killed.
    PScriptImporter importer(Write("forever.eps", kDrawingLoop), ProgramFolder());
}

TEST_F(PScriptTest, AKilledProgramLeavesNoConverterRunning)
{
    // The killed process's temporary files go into a folder of ours: the converters' command lines
    // name it, and it goes when this test ends.
    const std::string marker = (folder / "killed-tmp").string();
    fs::create_directories(marker);
    // The folder is passed in the environment and not as an argument. The child's own command line
    // therefore does not hold the marker, and the counts below see just the programs it starts. An
    // inherited TMPDIR is left out so that the variable is not there twice.
    std::vector<std::string> env = {"TMPDIR=" + marker};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0)
            env.emplace_back(*e);
    // The pointers are taken only after the list is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling. posix_spawn needs a null pointer at the
    // end of both arrays.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PScriptTest.DISABLED_ConvertsADrawingThatNeverEnds";
    std::string all = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), filter.data(), all.data(), nullptr};
    pid_t program = -1;
    ASSERT_EQ(posix_spawn(&program, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // pstoedit and the Ghostscript it runs, both at work on the drawing.
    const auto start = std::chrono::steady_clock::now();
    // Both programs must be seen running before the kill, or the test would pass without having
    // shown anything. If they do not start within 30 seconds, the wait ends and the ASSERT below
    // reports it.
    while (ProcessesNaming(marker).size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t working = ProcessesNaming(marker).size();
    // SIGKILL cannot be caught, so the program has no chance to end its converters itself. The
    // kill and the waitpid come before the ASSERT, which leaves the test on failure and would
    // otherwise leave the child running.
    kill(program, SIGKILL);
    int raw = 0;
    waitpid(program, &raw, 0);
    ASSERT_GE(working, 2u) << "the conversion did not start";

    const auto killed = std::chrono::steady_clock::now();
    // The converters are not children of this test, so it cannot wait for them with waitpid and
    // looks through the process table for up to three seconds instead.
    std::vector<pid_t> left = ProcessesNaming(marker);
    while (!left.empty() && std::chrono::steady_clock::now() - killed < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = ProcessesNaming(marker);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " converters outlived the program";
    // Anything still alive has been reported above. It is ended here because the drawing loops for
    // ever and would keep the machine busy after the test.
    for (const pid_t pid : left)
        kill(pid, SIGKILL);
}

TEST_F(PScriptTest, TheConverterRunsOnlyByAnAbsolutePathFromTheSettings)
{
    utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::PstoeditEntry, L"pstoedit");
    PScriptImporter importer(Write("two.ps", kTwoPages), ProgramFolder());
    // The setting is needed only while the constructor runs, and is removed before the checks so
    // that the next test finds the default converter.
    utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::PstoeditEntry, nullptr);
    EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusConversionFailed);
    // A bare name would be searched for along PATH, so it is turned down, and the message names
    // the setting that has to be changed.
    EXPECT_NE(importer.GetErrorText().find(L"\"PstoeditProgram\""), std::wstring::npos) << importer.GetErrorText();
}

TEST_F(PScriptTest, ACancelledConversionImportsNothingAndLeavesNoTemporaryFile)
{
    // The function refuses from the first call on. The count shows that it was asked at least
    // once, even though this drawing is short and its conversion could be over quickly.
    int asked = 0;
    PScriptImporter importer(Write("two.ps", kTwoPages), ProgramFolder(), [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(importer.GetStatus(), PScriptImporter::StatusCancelled);
    EXPECT_EQ(importer.DetachContours(true), nullptr);
    EXPECT_GE(asked, 1);
    EXPECT_EQ(TempFileCount(), 0);
}

}  // namespace
