// Texts the program names by number (message texts, progress captions, unit labels) come from
// the string table of the loaded language bundle. Until a bundle is loaded there are no strings.
#pragma once
#include <map>
#include <memory>
#include <string>

class utStringSource {
public:
    virtual ~utStringSource() = default;
    // True and the text when the table holds the id.
    virtual bool Find(unsigned id, std::wstring& text) const = 0;
};

// Installs the table the program looks strings up in (null: none). Called at start-up, before
// other threads run; look-ups may then come from any thread.
void utSetStringSource(std::shared_ptr<const utStringSource> source);
std::shared_ptr<const utStringSource> utGetStringSource();

// The text of id; false (and text left empty) when no loaded table holds it.
bool utLoadString(unsigned id, std::wstring& text);
// The text of id, or the empty text when it is missing.
std::wstring utGetString(unsigned id);

// The conversions of a printf-style format, in order, each as "%" plus its length modifier and
// conversion letter ("Tried %d times on %-8.3ls" gives "%d%ls"); "%%" is no conversion. A width or
// precision taken from the arguments ("*") shows as "%*".
std::string utFormatConversions(const std::wstring& format);
// The text of id when its conversions are exactly the expected ones (the bundle is data: a
// changed format must not make the program read arguments it did not pass). False otherwise.
bool utLoadFormatString(unsigned id, const char* expected, std::wstring& format);

// What is shown in place of a string that no table holds.
extern const wchar_t* const utUnknownStringText;  // "UNKNOWN STRING REQUESTED"

// Parses a string table's text, UTF-8 "id=text" lines ("\n", "\t" and "\\" escaped; '#' starts a
// comment line); a malformed line is skipped and counted in badLines.
std::map<unsigned, std::wstring> utParseStringTable(const std::string& utf8, int* badLines = nullptr);
