// The table of operation kinds is whole: every kind reopens in its form and, when Recalculate
// rebuilds it, has its rebuilder with the toolpath manager; every kind a job file names has its
// builder; and every form name the program stores on a toolpath is a kind or a family it passes
// over, so a new operation cannot store a name that Edit would call "Unknown toolpath type".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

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

// The form names the program writes onto toolpaths: SetString(L"EditingDialog", L"...") in the
// sources, the tests' own (which store unknown names on purpose) aside.
std::set<std::string> StoredFormNames()
{
    const std::regex written(R"re(SetString\(\s*L"EditingDialog"\s*,\s*L"([^"]+)")re");
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ZENTU_SOURCE_DIR)) {
        const fs::path& path = entry.path();
        const std::string text = path.string();
        if (text.find("/build") != std::string::npos || text.find("/.git") != std::string::npos ||
            text.find("/tests/") != std::string::npos ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        std::ifstream in(path);
        std::stringstream source;
        source << in.rdbuf();
        const std::string code = source.str();
        for (std::sregex_iterator it(code.begin(), code.end(), written), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

TEST(OperationKinds, EveryStoredFormNameHasAKind)
{
    const std::set<std::string> names = StoredFormNames();
    // The builders of the profile, pocket, drilling and quick engraving, and the imported form.
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        const std::wstring form = utUtf8ToWide(name);
        bool passedOver = false;
        for (const wchar_t* over : mcPassedOverForms)
            passedOver = passedOver || form == over;
        EXPECT_TRUE(mcFindOperationKind(form) || passedOver)
            << name << " is stored on toolpaths but is no kind of toolpath/mcOperationKinds.h";
    }
}

}  // namespace

}  // namespace OperationKinds_test
