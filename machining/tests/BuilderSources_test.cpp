// The builders keep their one shape in their sources: a request holds its settings by value and
// lends or hands over what it holds by type (Borrowed, OwnedContours), never by a raw pointer
// whose comment says who owns it; and a builder names the strings it tells from
// machining/BuilderMessages.h, never by an id of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace BuilderSources_test {

namespace {
namespace fs = std::filesystem;

struct Source {
    std::string name;
    std::string text;
};

// The program sources of folder (its tests aside).
std::vector<Source> Sources(const fs::path& folder)
{
    std::vector<Source> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        sources.push_back({path.filename().string(), text.str()});
    }
    return sources;
}

// The members of each request that hold a raw pointer, as "File.h: Request::member".
std::vector<std::string> RawPointersInRequests(const std::vector<Source>& sources)
{
    const std::regex request(R"re(struct (\w+Request) \{([\s\S]*?)\n\};)re");
    const std::regex pointer(R"re(\n\s*[\w:<> ]+\*\s*(\w+)\s*(=[^;]*)?(\{\})?;)re");
    std::vector<std::string> found;
    for (const Source& source : sources)
        for (std::sregex_iterator r(source.text.begin(), source.text.end(), request), end; r != end; ++r) {
            const std::string body = (*r)[2].str();
            for (std::sregex_iterator m(body.begin(), body.end(), pointer); m != end; ++m)
                found.push_back(source.name + ": " + (*r)[1].str() + "::" + (*m)[1].str());
        }
    return found;
}

// The places that name a string by a number of their own, as "File: text".
std::vector<std::string> OwnStringIds(const std::vector<Source>& sources)
{
    const std::regex own(
        R"re(constexpr unsigned \w+ = \d+|(utGetString|utLoadString|NoticeOf|FormatTwoTexts|utLoadFormatString)\(\s*\d+)re");
    std::vector<std::string> found;
    for (const Source& source : sources) {
        if (source.name == "BuilderMessages.h")
            continue;
        for (std::sregex_iterator m(source.text.begin(), source.text.end(), own), end; m != end; ++m)
            found.push_back(source.name + ": " + m->str());
    }
    return found;
}

TEST(BuilderSources, RequestsHoldNoRawPointer)
{
    const std::vector<Source> sources = Sources(ZENTU_MACHINING_DIR);
    EXPECT_EQ(RawPointersInRequests(sources), std::vector<std::string>{});
    // The check finds one.
    const std::vector<Source> bad{
        {"NewBuilder.h",
         "struct NewRequest {\n    MachiningContext job{};\n    vdContourGroup* contours = nullptr;  "
         "// taken over\n    Borrowed<const mcTool> tool{};\n};"}};
    // The requests the builders declare are all read.
    const std::regex request(R"re(struct \w+Request \{)re");
    int requests = 0;
    for (const Source& source : sources)
        requests +=
            static_cast<int>(std::distance(std::sregex_iterator(source.text.begin(), source.text.end(), request), {}));
    EXPECT_EQ(requests, 5) << "profile, pocket, two-tool pocket, drilling, quick engrave";
    EXPECT_EQ(RawPointersInRequests(bad), std::vector<std::string>{"NewBuilder.h: NewRequest::contours"});
}

TEST(BuilderSources, StringsAreNamedFromTheOneTable)
{
    EXPECT_EQ(OwnStringIds(Sources(ZENTU_MACHINING_DIR)), std::vector<std::string>{});
    const std::vector<Source> bad{{"NewBuilder.h", "constexpr unsigned IdsNewNothingSelected = 102;"},
                                  {"NewBuilder.cpp", "notices.push_back(NoticeOf(435, true));"}};
    EXPECT_EQ(OwnStringIds(bad),
              (std::vector<std::string>{"NewBuilder.h: constexpr unsigned IdsNewNothingSelected = 102",
                                        "NewBuilder.cpp: NoticeOf(435"}));
}

}  // namespace

}  // namespace BuilderSources_test
