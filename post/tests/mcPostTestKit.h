// Shared pieces of the post-processor tests: a definition file in a temporary folder, the messages
// it shows, and a header for a job.
#pragma once
#include <string>
#include <vector>

#include "post/mcConfigPostProcessor.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

// A small valid definition; statements go before the sections.
inline std::string MinimalDefinition(const std::string& statements = "", const std::string& sections = "")
{
    return "POST_NAME = \"Test post\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n" + statements +
           "begin FEED_MOVE\n\"G1X[X]Y[Y]Z[Z]\"\n" + sections;
}

struct PostFile {
    utTempFolder folder;
    utScopedMessageResponder messages;
    std::wstring path;

    std::unique_ptr<mcConfigPostProcessor> Read(const std::string& text, const std::string& name = "test.pp")
    {
        path = utWidePath(folder.Write(name, text));
        return std::make_unique<mcConfigPostProcessor>(path);
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : messages.Shown()) texts.push_back(r.text);
        return texts;
    }
    // The message part of the reader's layout (heading, message, line, file, line text).
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const std::wstring& t : Texts()) {
            const size_t a = t.find(L'\n');
            const size_t b = a == std::wstring::npos ? a : t.find(L'\n', a + 1);
            out.push_back(utWideToNarrow(a == std::wstring::npos ? t : t.substr(a + 1, b - a - 1)));
        }
        return out;
    }
};
