/*
 * Reads a text file line by line and splits each accepted line into tokens that are held until the
 * next read. ReadTokens drives the work: ReadLine fetches the raw bytes, blanks are trimmed,
 * unwanted lines are skipped and SplitLine cuts up the rest. Check the status right after
 * construction, because ReadTokens on an unopened file replaces the open failure with end of file.
 */
#include "util/utTokenFile.h"

#include "util/utFilePaths.h"

namespace {
// Bytes above 127 are never white space, whatever the C library's locale says.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

utTokenFile::utTokenFile(const wchar_t* path, const char* comment)
{
    if (comment) {
        m_comment = comment;
        m_hasComment = true;
    }
    if (!path) {
        m_status = statusNoPath;
        return;
    }
    m_path = utNativePath(path);
    m_file = std::fopen(m_path.c_str(), "rb");
    m_status = m_file ? statusOk : statusCannotOpen;
}

utTokenFile::~utTokenFile()
{
    Close();
}

void utTokenFile::Close()
{
    if (m_file) {
        std::fclose(m_file);
        // The null pointer makes a second Close, such as the destructor's, do nothing and makes
        // ReadLine fail.
        m_file = nullptr;
    }
}

bool utTokenFile::ReadLine()
{
    m_line.clear();
    if (!m_file) return false;
    int c = std::getc(m_file);
    if (c == EOF) return false;
    while (c != EOF) {
        if (c == '\n') break;
        m_line += static_cast<char>(c);
        // A line of 5000 bytes comes back as 4095 and then 905 bytes, and m_lineNumber counts
        // both.
        if (static_cast<int>(m_line.size()) == kLineBytes - 1) break;  // the rest is the next line
        c = std::getc(m_file);
    }
    // A read error ends the file like its end does.
    if (c == EOF && std::ferror(m_file)) return !m_line.empty();
    return true;
}

int utTokenFile::ReadTokens(bool skipEmpty, bool skipComments)
{
    m_tokenCount = 0;
    m_tokens.clear();
    for (;;) {
        if (!ReadLine()) {
            m_status = statusEndOfFile;
            return m_status;
        }
        ++m_lineNumber;
        size_t first = 0;
        while (first < m_line.size() && IsSpace(m_line[first])) ++first;
        size_t last = m_line.size();
        while (last > first && IsSpace(m_line[last - 1])) --last;
        m_line = m_line.substr(first, last - first);
        if (skipEmpty && m_line.empty()) continue;
        // m_comment is a set of characters, not a prefix: with ";#" a line starting with either
        // one is skipped.
        if (skipComments && m_hasComment && !m_line.empty() && m_comment.find(m_line[0]) != std::string::npos)
            continue;
        m_status = SplitLine();
        return m_status;
    }
}

int utTokenFile::SplitLine()
{
    const std::string& s = m_line;
    const size_t n = s.size();
    size_t i = 0;
    for (;;) {
        while (i < n && IsSpace(s[i])) ++i;
        if (i >= n) return statusOk;
        // Stops when a 99th token begins; the first 98 stay readable, as do tokens split off
        // before an unclosed quote or bracket.
        if (static_cast<int>(m_tokens.size()) == kMaxTokens) return statusTooManyTokens;

        std::string token;
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string::npos) return statusOpenQuote;
            // The quotes are dropped, so "" gives an empty token that still counts.
            token = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (s[i] == '[') {
            size_t close = s.find(']', i + 1);
            if (close == std::string::npos) return statusOpenBracket;
            // Unlike quotes, the brackets stay in the token, so [a b] and "a b" remain
            // distinguishable.
            token = s.substr(i, close - i + 1);
            // The character right after the ']' belongs to the bracket: it is passed over.
            i = close + 2;
        } else {
            // Quotes inside a plain token shield blanks and stay in the text: N="a b" is one
            // token.
            bool quoted = false;
            size_t start = i;
            while (i < n && (quoted || !IsSpace(s[i]))) {
                if (s[i] == '"') quoted = !quoted;
                ++i;
            }
            token = s.substr(start, i - start);
        }
        m_tokens.push_back(std::move(token));
        m_tokenCount = static_cast<int>(m_tokens.size());
    }
}

const char* utTokenFile::StatusMessage(int status)
{
    switch (status) {
    case statusOk: return "No Error!";
    case statusNoPath: return "Invalid filename";
    case statusCannotOpen: return "Failed to open file";
    case statusEndOfFile: return "End Of File";
    case statusOpenQuote: return "No closing quote found on line";
    case statusOpenBracket: return "No closing bracket found on line";
    case statusTooManyTokens: return "Too many tokens on line";
    default: return "Unknown parsing error";
    }
}

const char* utTokenFile::GetToken(int index) const
{
    // Tested against the vector, since m_tokenCount is public and a caller could change it.
    if (index < 0 || index >= static_cast<int>(m_tokens.size())) return "";
    return m_tokens[static_cast<size_t>(index)].c_str();
}
