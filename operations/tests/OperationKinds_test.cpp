// The table of operation kinds is whole: every kind reopens in its form and, when Recalculate
// rebuilds it, has its rebuilder with the toolpath manager; every kind a job file names has its
// builder; and every form name the program stores on a toolpath comes from the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "jobfile/JobKinds.h"
#include "operations/OperationKindsWindow.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utStringConv.h"

namespace OperationKinds_test {

namespace {
namespace fs = std::filesystem;

TEST(OperationKinds, EachKindHasItsEditorRebuilderAndBuilder)
{
    for (const mcOperationKindEntry& kind : mcOperationKinds) {
        const std::string form = utWideToUtf8(kind.formName);
        SCOPED_TRACE(form);
        const uiOperationKindWindow& window = uiOperationKindsWindow()[static_cast<size_t>(kind.kind)];
        EXPECT_EQ(window.kind, kind.kind);
        EXPECT_TRUE(window.edit) << "no editor in operations/OperationKindsWindow.cpp";
        EXPECT_TRUE(mcToolpathManager::HasEditor(kind.formName));
        EXPECT_EQ(window.rebuild != nullptr, kind.rebuilt) << "a rebuilt kind needs its rebuilder, only it";
        EXPECT_EQ(mcToolpathManager::HasRebuilder(kind.formName), kind.rebuilt);
        // The kinds a person makes anew have a command and propose names counted per job.
        EXPECT_EQ(window.commandId != 0, window.resetNameCounter != nullptr);
        const jobfile::JobKind& job = jobfile::JobKindOf(kind.kind);
        EXPECT_EQ(job.kind, kind.kind);
        EXPECT_EQ(kind.section != nullptr, job.build != nullptr) << "a job-file section needs its builder, only it";
        EXPECT_EQ(mcFindOperationKind(kind.formName), &kind);
        if (kind.section) {
            EXPECT_EQ(mcFindOperationKindBySection(kind.section), &kind);
        }
    }
}

// Every form name the program writes onto a toolpath comes from toolpath/mcOperationKinds.h
// (mcFormNameOf, or a form passed over there), so a new operation cannot store a name that Edit
// would call "Unknown toolpath type": no source writes the key with a name of its own. The tests'
// own sources, which store unknown names on purpose, aside.
std::vector<std::string> LiteralFormNameWriters(const fs::path& root)
{
    const std::regex literal(R"re(SetString\(\s*(L"EditingDialog"|mcFormNameKey)\s*,\s*L")re");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        const std::string text = "/" + fs::relative(path, root).generic_string();
        if (text.find("/build") != std::string::npos || text.find("/.git") != std::string::npos ||
            text.find("/tests/") != std::string::npos ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        std::ifstream in(path);
        std::stringstream source;
        source << in.rdbuf();
        const std::string code = source.str();
        if (std::regex_search(code, literal))
            found.push_back(text.substr(1));
    }
    return found;
}

TEST(OperationKinds, NoSourceWritesAFormNameOfItsOwn)
{
    EXPECT_EQ(LiteralFormNameWriters(ZENTU_SOURCE_DIR), std::vector<std::string>{});
    // The check finds a writer of its own name.
    const fs::path tree = fs::temp_directory_path() / ("zentu-form-names-" + std::to_string(::getpid()));
    fs::create_directories(tree / "machining");
    std::ofstream(tree / "machining" / "NewBuilder.cpp") << "void Write(mcToolpath* t)\n{\n"
                                                          << "    t->SetString(L\"EditingDialog\", L\"uiNewForm\");\n}\n";
    EXPECT_EQ(LiteralFormNameWriters(tree), std::vector<std::string>{"machining/NewBuilder.cpp"});
    fs::remove_all(tree);
}

}  // namespace

}  // namespace OperationKinds_test
