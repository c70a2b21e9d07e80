// The writer without a form: the bytes a file gets go into a stream when one is given, and no file
// is made; a post that does not read and a run without toolpaths write nothing.
#include "post/mcMachineFileWriter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "post/tests/mcSaverTestKit.h"
#include "util/utFilePaths.h"

namespace mcMachineFileWriter_test {

using namespace saver_test;

namespace {
TEST_F(SaverTest, AStreamGetsTheBytesTheFileGetsAndNoFileIsMade)
{
    UsePosts({{"plain.pp", PlainPost("Plain")}}, L"Plain");
    const mcPostPInfo post = mcGetPostList()[0];
    mcToolpath* first = Add(L"First", 1, 10);
    mcToolpath* second = Add(L"Second", 1, 60);

    mcMachineFileWriter::Request request;
    request.toolpaths = {first, second};
    request.path = utWidePath(out() / "both.tap");
    mcMachineFileWriter writer(post);
    ASSERT_EQ(writer.Write(request), mcMachineFileWriter::Result::Written);
    const std::string file = ReadFile(out() / "both.tap");
    EXPECT_NE(file.find("(start First)"), std::string::npos) << file;
    EXPECT_NE(file.find("G1X100.000Y20.000Z-1.000"), std::string::npos) << file;

    std::ostringstream stream;
    request.path = utWidePath(out() / "streamed.tap");
    request.stream = &stream;
    ASSERT_EQ(writer.Write(request), mcMachineFileWriter::Result::Written);
    EXPECT_EQ(stream.str(), file);
    EXPECT_FALSE(fs::exists(out() / "streamed.tap"));
}

TEST_F(SaverTest, NothingIsWrittenWithoutToolpathsOrThroughAPostThatDoesNotRead)
{
    UsePosts({{"plain.pp", PlainPost("Plain")}}, L"Plain");
    mcPostPInfo post = mcGetPostList()[0];
    mcMachineFileWriter::Request request;
    request.path = utWidePath(out() / "none.tap");
    EXPECT_EQ(mcMachineFileWriter(post).Write(request), mcMachineFileWriter::Result::Failed);
    request.toolpaths = {Add(L"Cut", 1, 10)};
    folder.Write("PostP/broken.pp", "POST_NAME = \"Broken\"\nbegin NOSUCHSECTION\n");
    post.path = utWidePath(posts() / "broken.pp");
    EXPECT_EQ(mcMachineFileWriter(post).Write(request), mcMachineFileWriter::Result::InvalidPost);
    EXPECT_FALSE(fs::exists(out() / "none.tap"));
}

// A toolpath name too long for a controller's line (LinuxCNC refuses one of more than 252 bytes
// before its line feed) is cut in the comment it is printed into, the comment still closed,
// measured in the bytes the file gets: a letter beyond ASCII is two or three bytes of UTF-8, and
// the cut falls between letters. The toolpath keeps its name, and LinuxCNC reads the file.
TEST_F(SaverTest, ANameTooLongForALineIsCutInItsCommentAtAWholeLetterAndKeptWhole)
{
    UsePosts({{"mm.pp", ReadFile(ShippedFolder() / "GCode_RS274_Arcs_mm.pp")}}, L"G-code RS274-NGC arcs (mm) (*.ngc)");
    const struct {
        std::wstring name;
        std::string letter;  // as UTF-8
    } cases[] = {{std::wstring(250, L'N'), "N"}, {std::wstring(200, L'\u00fc'), "\u00fc"}, {std::wstring(300, L'\u20ac'), "\u20ac"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        mcToolpath* toolpath = Add(c.name, 1, 10);
        mcMachineFileWriter::Request request;
        request.toolpaths = {toolpath};
        request.path = utWidePath(out() / "long.ngc");
        ASSERT_EQ(mcMachineFileWriter(mcGetPostList()[0]).Write(request), mcMachineFileWriter::Result::Written);
        const std::string bytes = ReadFile(out() / "long.ngc");
        std::istringstream lines(bytes);
        bool named = false;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 252u) << line;
            if (line.starts_with("(Toolpath " + c.letter)) {
                named = true;
                // As many whole letters as fit beside "(Toolpath " and ")".
                std::string letters;
                while (10 + letters.size() + c.letter.size() + 1 <= 252) letters += c.letter;
                EXPECT_EQ(line, "(Toolpath " + letters + ")");
            }
        }
        EXPECT_TRUE(named) << bytes;
        EXPECT_EQ(toolpath->GetName(), c.name);
        if (access(kRs274, X_OK) == 0) {
            const fs::path log = out() / "rs274.log";
            EXPECT_EQ(Rs274(out() / "long.ngc", log), 0) << ReadFile(log).substr(0, 1500);
        }
    }
}
}  // namespace

}  // namespace mcMachineFileWriter_test
