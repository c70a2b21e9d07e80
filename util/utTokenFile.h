// A line reader for narrow text files that splits each line into blank-separated tokens, with
// quoted tokens ("a b"), bracketed tokens ([a b]) and comment lines. The post-processor reader and
// the reader of the PostScript converter's output are built on it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class utTokenFile {
public:
    enum Status {
        statusOk = 0,
        statusNoPath = 1,
        statusCannotOpen = 2,
        statusEndOfFile = 3,
        statusOpenQuote = 4,    // a quoted token without its closing double quote
        statusOpenBracket = 5,  // a bracketed token without its closing ']'
        statusTooManyTokens = 6 // more than kMaxTokens tokens on one line
    };
    static constexpr int kLineBytes = 4096;  // a longer line is read as several lines
    static constexpr int kMaxTokens = 98;

    // path may be null (status 1); comment may be null (no comment lines).
    utTokenFile(const wchar_t* path, const char* comment);
    ~utTokenFile();
    utTokenFile(const utTokenFile&) = delete;
    utTokenFile& operator=(const utTokenFile&) = delete;

    // The user's words for a status ("No closing quote found on line").
    static const char* StatusMessage(int status);

    // Reads lines until one is accepted and splits it; answers the status (also in m_status).
    int ReadTokens(bool skipEmpty, bool skipComments);
    // The token's text, valid until the next read; an empty text for an index out of range.
    const char* GetToken(int index) const;
    // Closes the file early; reading afterwards answers end of file.
    void Close();

    int GetStatus() const { return m_status; }
    int GetTokenCount() const { return m_tokenCount; }
    int GetLineNumber() const { return m_lineNumber; }
    const std::string& GetPath() const { return m_path; }
    // The last line read, without its surrounding blanks.
    const std::string& GetLineText() const { return m_line; }

    int m_status = statusOk;
    int m_lineNumber = 0;
    int m_tokenCount = 0;

private:
    bool ReadLine();
    int SplitLine();

    FILE* m_file = nullptr;
    std::string m_line;
    std::vector<std::string> m_tokens;
    std::string m_comment;
    bool m_hasComment = false;
    std::string m_path;
};
