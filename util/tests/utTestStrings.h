// String tables for tests: a table from a map, installed for a test's lifetime, and the shipped
// English table read from the source tree.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "util/utStringTable.h"

class utMapStrings : public utStringSource {
public:
    explicit utMapStrings(std::map<unsigned, std::wstring> strings) : m_strings(std::move(strings)) {}
    bool Find(unsigned id, std::wstring& text) const override
    {
        auto it = m_strings.find(id);
        if (it == m_strings.end())
            return false;
        text = it->second;
        return true;
    }

private:
    std::map<unsigned, std::wstring> m_strings;
};

// Installs a table for its lifetime (an empty one: no strings at all), then none.
struct utScopedStrings {
    explicit utScopedStrings(std::map<unsigned, std::wstring> table = {})
    {
        utSetStringSource(std::make_shared<utMapStrings>(std::move(table)));
    }
    ~utScopedStrings() { utSetStringSource(nullptr); }
    utScopedStrings(const utScopedStrings&) = delete;
    utScopedStrings& operator=(const utScopedStrings&) = delete;
};

// The English texts the program ships, found upwards from the test's data folder, however deep
// its folder lies (the tests run with ZENTU_TEST_DATA set; __FILE__ may be relative to the build
// folder). Empty when not found.
inline std::map<unsigned, std::wstring> utShippedEnglishStrings()
{
    const char* data = std::getenv("ZENTU_TEST_DATA");
    if (!data)
        return {};
    std::ifstream in;
    for (auto folder = std::filesystem::path(data).lexically_normal(); !in.is_open();
         folder = folder.parent_path()) {
        in.open(folder / "resources/Language/ENU/strings.txt", std::ios::binary);
        if (folder == folder.parent_path())
            break;
    }
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return utParseStringTable(text.str());
}
