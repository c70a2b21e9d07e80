// Reading a ".pp" definition file into a post-processor.
#include <cstring>

#include "post/mcConfigPostProcessor.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utStringConv.h"
#include "util/utTokenFile.h"

namespace {
using P = mcConfigPostProcessor;

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return mcPP_EqualNoCase(a, b);
}


// Digits only, within an int.
bool ParseUnsigned(std::string_view text, int& value)
{
    // Nine digits at most keep the sum within an int, since 999999999 is below 2147483647. Longer
    // text is refused even when its extra digits are leading zeros. A refusal leaves value as it
    // was.
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The trimmed text of line number n as the token reader counted it (4095 bytes at most per line).
std::string RawLine(const std::string& path, int n)
{
    // The file is read a second time, just to quote the line in a message. When it cannot be
    // opened the message goes out without the quoted text.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string line;
    int number = 0;
    int c = std::getc(f);
    while (c != EOF) {
        line.clear();
        while (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            // The rest of a longer line counts as a further line. A line of 5000 bytes takes two
            // numbers, the first for 4095 bytes and the second for the remaining 905.
            if (line.size() == static_cast<size_t>(utTokenFile::kLineBytes - 1)) break;
            c = std::getc(f);
        }
        // Leaving the loop here keeps the line that was asked for. Any other line is cleared
        // before the next one is read, so a number past the end of the file gives an empty text.
        if (++number == n) break;
        c = std::getc(f);
        line.clear();
    }
    std::fclose(f);
    size_t first = 0, last = line.size();
    while (first < last && IsSpace(line[first])) ++first;
    while (last > first && IsSpace(line[last - 1])) --last;
    return line.substr(first, last - first);
}
}  // namespace

// Builds one message from the heading, the message, the line number, the file path and the line
// itself, which RawLine fetches from the file. Without a reader the number is 0 and the path is
// empty. At the end of the file no line is quoted, because the complaint is then about the whole
// file.
void mcConfigPostProcessor::ShowReaderMessage(std::string_view heading, std::string_view message,
                                              const utTokenFile* reader)
{
    std::string lineText;
    int lineNumber = 0;
    std::wstring file;
    if (reader) {
        lineNumber = reader->GetLineNumber();
        file = utWidePath(reader->GetPath());
        if (reader->GetStatus() != utTokenFile::statusEndOfFile && lineNumber > 0)
            lineText = RawLine(reader->GetPath(), lineNumber);
    }
    if (lineText.size() > 256) lineText = "Text on line is too long - is file in correct format?";
    std::wstring text = utNarrowToWide(heading) + L"\n" + utNarrowToWide(message) + L"\nOn line " +
                        std::to_wstring(lineNumber) + L" of file\n" + file + L"\n" +
                        utNarrowToWide(lineText);
    if (text.size() >= 1001) text = L"Error message too long";
    utMessageBox(text, MB_OK | MB_ICONERROR);
}

// Reads the file line by line: settings go to ReadStatement, "begin" opens a section, and the
// lines after it go to ParseTemplateLine for that section. The first failure shows its message and
// ends the read, with what was read before it still in place. The required entries are checked
// after the last line, so they may come in any order among the settings.
bool mcConfigPostProcessor::ReadConfigFile(const std::wstring& path)
{
    utTokenFile reader(path.c_str(), "|+#");
    if (reader.GetStatus() != utTokenFile::statusOk) {
        ShowReaderMessage("Configurable PP", "Failed to open file", &reader);
        return false;
    }
    m_seenUnits = m_seenPostName = m_seenExtension = false;
    // Once a section is open this never becomes null again, so all settings have to stand before
    // the first "begin".
    mcPP_Paragraph* current = nullptr;
    std::vector<std::string> tokens;
    for (;;) {
        const int status = reader.ReadTokens(true, true);
        if (status == utTokenFile::statusEndOfFile) break;
        if (status != utTokenFile::statusOk) {
            ShowReaderMessage("Config File", utTokenFile::StatusMessage(status), &reader);
            return false;
        }
        tokens.clear();
        for (int i = 0; i < reader.GetTokenCount(); ++i) tokens.emplace_back(reader.GetToken(i));
        if (tokens.empty()) continue;
        if (current) {
            // Inside a section a line of one token is a template line. A line of several tokens
            // can only be the next "begin", so a setting such as UNITS = MM is refused here.
            if (tokens.size() == 1) {
                if (!ParseTemplateLine(current, tokens[0], &reader)) return false;
                continue;
            }
            if (!EqualNoCase(tokens[0], "begin")) {
                ShowReaderMessage("begin", "Expected 'begin SECTION' to terminate current section", &reader);
                return false;
            }
        }
        if (EqualNoCase(tokens[0], "begin")) {
            if (tokens.size() != 2) {
                ShowReaderMessage("BEGIN", "Wrong number of tokens", &reader);
                return false;
            }
            int found = -1;
            for (int s = 0; s < sectionCount; ++s)
                if (EqualNoCase(tokens[1], kSectionNames[s])) found = s;
            if (found < 0) {
                ShowReaderMessage("begin", "Unknown section name for begin", &reader);
                return false;
            }
            // A section that appears twice keeps its last text: the new paragraph replaces the
            // earlier one, and current is moved to it at once, before anything can use the old
            // pointer.
            m_sections[found] = std::make_unique<mcPP_Paragraph>(kSectionNames[found]);
            current = m_sections[found].get();
            continue;
        }
        if (!ReadStatement(reader, tokens)) return false;
    }

    // Only the first missing entry is reported. The feed section is required because WriteFeedMove
    // ends there, and rapid, plunge and retract moves without sections of their own fall back to
    // it.
    const char* missing = nullptr;
    if (!m_seenUnits) missing = "No UNITS = directive found in file";
    else if (!m_seenPostName) missing = "No POST_NAME = directive found in file";
    else if (!m_seenExtension) missing = "No FILE_EXTENSION = directive found in file";
    else if (!m_sections[secFeed]) missing = "No FEED_MOVE section found in file";
    if (missing) {
        ShowReaderMessage("Config File", missing, &reader);
        return false;
    }
    // Done after the whole file is read, so it makes no difference whether a ROTARY_WRAP statement
    // stands before or after the VAR statements for the same axis.
    ApplyWrapAxisText();
    return true;
}

// Handles one setting line, already split into tokens with the keyword first. The keyword is
// matched without regard to case, the token count is checked before a value is indexed, and false
// means that a message has been shown and the read must stop.
bool mcConfigPostProcessor::ReadStatement(utTokenFile& reader, std::vector<std::string>& t)
{
    const std::string& keyword = t[0];
    const size_t n = t.size();
    // Returns false so that a caller can show the message and fail in one return statement.
    auto message = [&](const char* heading, const char* text) {
        ShowReaderMessage(heading, text, &reader);
        return false;
    };
    // The count, then the "=" in second place.
    auto form = [&](const char* heading, size_t count, const char* exampleHeading = nullptr,
                    const char* example = nullptr) {
        // The count includes the keyword and the "=", so a setting with one value has 3 tokens and
        // SPINDLE_SPEED_RANGE with four values has 6. It must be tested first, because the lines
        // after it index the tokens.
        if (n != count) {
            ShowReaderMessage(heading, "Wrong number of tokens", &reader);
            if (exampleHeading) ShowReaderMessage(exampleHeading, example, &reader);
            return false;
        }
        if (t[1] != "=") return message(heading, "No = sign in correct position");
        return true;
    };
    auto yesNo = [&](const char* heading, const char* error, bool& value) {
        if (!form(heading, 3)) return false;
        if (EqualNoCase(t[2], "YES")) value = true;
        else if (EqualNoCase(t[2], "NO")) value = false;
        else return message(heading, error);
        return true;
    };
    // Takes digits alone, so a sign is refused while 0 is accepted.
    auto lineSetting = [&](const char* heading, int& value) {
        if (!form(heading, 3)) return false;
        if (!ParseUnsigned(t[2], value)) return message(heading, "Invalid integer");
        return true;
    };

    if (EqualNoCase(keyword, "POST_NAME")) {
        if (!form("POST_NAME", 3)) return false;
        m_postName = t[2];
        m_string[sPostName]->SetText(m_postName);
        m_seenPostName = true;
        return true;
    }
    if (EqualNoCase(keyword, "FILE_EXTENSION")) {
        if (!form("FILE_EXTENSION", 3)) return false;
        m_fileExtension = t[2];
        m_seenExtension = true;
        return true;
    }
    if (EqualNoCase(keyword, "ENCODING")) {
        if (!form("ENCODING", 3)) return false;
        std::string probe;
        // A trial conversion shows that the encoding is known before its name is stored, so a bad
        // name is reported here with its line and not in the middle of writing a machine file.
        if (!utRecodeCp1252("", t[2], probe)) return message("ENCODING", "Unknown character encoding");
        m_encoding = t[2];
        return true;
    }
    if (EqualNoCase(keyword, "UNITS")) {
        if (!form("UNITS", 3)) return false;
        if (EqualNoCase(t[2], "MM")) m_outputMetric = true;
        else if (EqualNoCase(t[2], "INCHES")) m_outputMetric = false;
        else return message("UNITS", "Units must be either MM or INCHES");
        m_string[sUnits]->SetText(m_outputMetric ? "MM" : "INCHES");
        m_seenUnits = true;
        return true;
    }
    if (EqualNoCase(keyword, "LINE_ENDING")) {
        if (!form("LINE_ENDING", 3)) return false;
        m_lineEnding = t[2];
        // Rendered without a line ending of its own.
        mcPP_Paragraph terminator("LineTerminator");
        // The setting is parsed as a template line, and its rendered text becomes the line ending
        // variable, while m_lineEnding keeps the text as written in the file. Passing false stops
        // the parser from appending a line ending to the line ending.
        if (ParseTemplateLine(&terminator, m_lineEnding, nullptr, false) && terminator.GetLineCount()) {
            char text[100];
            terminator.GetLine(0)->Render(text, sizeof text, false, 0);
            m_string[sLineEnding]->SetText(text);
        }
        return true;
    }
    if (EqualNoCase(keyword, "LINE_NUMBER_START")) return lineSetting("LINE_NUMBER_START", m_lineNumberStart);
    if (EqualNoCase(keyword, "LINE_NUMBER_INCREMENT"))
        return lineSetting("LINE_NUMBER_INCREMENT", m_lineNumberIncrement);
    if (EqualNoCase(keyword, "LINE_NUMBER_MAXIMUM"))
        return lineSetting("LINE_NUMBER_MAXIMUM", m_lineNumberMaximum);
    if (EqualNoCase(keyword, "VAR")) {
        // The "=" comes third here, after the variable name, as in VAR name = format, so the
        // shared form check does not fit.
        if (n != 4) return message("VAR", "Wrong number of tokens");
        if (t[2] != "=") return message("var", "No = sign in correct position");
        mcPP_MasterVariable* v = m_table.FindByName(t[1]);
        if (!v) return message("var =", "Unknown variable name specified");
        if (!v->IsFormatAllowed()) return message("var =", "Format can not be specified for this variable");
        // ParseFormat returns null when it accepts the format and otherwise the text of the error.
        if (const char* error = v->ParseFormat(t[3])) return message("var =", error);
        return true;
    }
    // A definition file that holds this statement is refused as a whole.
    if (EqualNoCase(keyword, "SCRIPT"))
        return message("Script", "Embeded script not supported in this version of the program");
    if (EqualNoCase(keyword, "PRINT_DIRECT"))
        return yesNo("PRINT_DIRECT", "PRINT_DIRECT must be either YES or NO", m_printDirect);
    if (EqualNoCase(keyword, "RAPID_PLUNGE_TO_STARTZ"))
        return yesNo("RAPID_PLUNGE_TO_STARTZ", "RAPID_PLUNGE_TO_STARTZ must be either YES or NO",
                     m_rapidPlungeToStartZ);
    if (EqualNoCase(keyword, "ROTARY_SUPPORT"))
        return yesNo("ROTARY_SUPPORT", "ROTARY_SUPPORT must be either YES or NO", m_rotarySupport);
    if (EqualNoCase(keyword, "SPINDLE_SPEED_RANGE")) {
        if (!form("SPINDLE_SPEED_RANGE", 6, "SPINDLE_SPEED_RANGE must be 4 integers seperated by spaces",
                  "\ne.g.\n\n   SPINDLE_SPEED_RANGE = min_output_value max_output_value min_real_rpm max_real_rpm\n"))
            return false;
        m_spindleMinOutput = mcPP_PlainInt(t[2]);
        m_spindleMaxOutput = mcPP_PlainInt(t[3]);
        m_spindleMinRpm = mcPP_PlainInt(t[4]);
        m_spindleMaxRpm = mcPP_PlainInt(t[5]);
        // Strictly greater, not equal: MapSpindleSpeed divides by the width of the rpm range,
        // which would be zero for equal limits. The range is switched on after both tests have
        // passed.
        if (m_spindleMinOutput >= m_spindleMaxOutput)
            return message("SPINDLE_SPEED_RANGE", "Max output value must be greater than min output value");
        if (m_spindleMinRpm >= m_spindleMaxRpm)
            return message("SPINDLE_SPEED_RANGE", "Max real rpm must be greater than min real rpm");
        m_spindleRangeOn = true;
        return true;
    }
    if (EqualNoCase(keyword, "ROTARY_WRAP_X") || EqualNoCase(keyword, "ROTARY_WRAP_Y")) {
        const bool x = EqualNoCase(keyword, "ROTARY_WRAP_X");
        const char* heading = x ? "ROTARY_WRAP_X" : "ROTARY_WRAP_Y";
        if (!form(heading, 3)) return false;
        // NO changes nothing, so it does not undo a wrap axis set by an earlier statement.
        if (EqualNoCase(t[2], "NO")) return true;
        if (m_wrapAxis != 0)
            ShowReaderMessage(heading, x ? "ROTARY_WRAP_X must be specified alone" : "ROTARY_WRAP_Y must be specified alone",
                              &reader);
        m_wrapAxis = x ? 1 : 2;
        // YES keeps the axis's own prefix. Any other text is stored for ApplyWrapAxisText, which
        // uses it as the new prefix, with an optional sign in front.
        m_wrapAxisText = EqualNoCase(t[2], "YES") ? std::string() : t[2];
        return true;
    }
    if (EqualNoCase(keyword, "DIRECT_OUTPUT")) {
        if (!form("DIRECT_OUTPUT", 3)) return false;
        m_directOutput = utNarrowToWide(t[2]);
        return true;
    }
    if (EqualNoCase(keyword, "RUN_EXE_AFTER")) {
        if (!form("RUN_EXE_AFTER", 3)) return false;
        m_runExeAfter = utNarrowToWide(t[2]);
        return true;
    }
    if (EqualNoCase(keyword, "RUN_SCRIPT_AFTER")) {
        if (!form("RUN_SCRIPT_AFTER", 3, "RUN_SCRIPT_AFTER must be a single string specifying the script name",
                  "\ne.g.\n\n   RUN_SCRIPT_AFTER = \"CreateFileList.Lua\"\n"))
            return false;
        m_runScriptAfter = t[2];
        return true;
    }
    if (EqualNoCase(keyword, "TAPE_SPLITTING")) {
        const char* h = "TAPE_SPLITTING";
        if (!form(h, 7, "TAPE_SPLITTING must be 2 integers seperated by spaces then a string, an integer and YES/NO",
                  "\ne.g.\n\n   TAPE_SPLITTING = MAX_NUM_LINES LINE_TOL FILENAME_FORMAT START_INDEX INDEX_ON_FIRST_FILE\n"))
            return false;
        // The values are held in locals and reach the members after all the tests, so a refused
        // statement leaves the splitting settings unchanged.
        const int maxLines = mcPP_PlainInt(t[2]);
        const int tolerance = mcPP_PlainInt(t[3]);
        if (tolerance > maxLines / 2) return message(h, "Max number of lines must be more than 2 * line tolerance");
        const int formatCheck = CheckSplitFormat(t[4]);
        if (formatCheck == 4) return message(h, "Filename Format fields does not contain %s for filename");
        if (formatCheck == 5) return message(h, "Filename Format fields does not contain %d for file number");
        const int start = mcPP_PlainInt(t[5]);
        if (start < 0 || start > 999) return message(h, "Invalid index for first file index");
        bool indexFirst = false;
        if (EqualNoCase(t[6], "YES")) indexFirst = true;
        else if (!EqualNoCase(t[6], "NO")) return message(h, "INDEX_ON_FIRST_FILE field must be either YES or NO");
        // OutputMove may start a new file at a rapid once the line count passes maxLines -
        // tolerance, so that difference is held to 600 too. A limit of 1000 with a tolerance of
        // 400 passes, while 1000 with 500 passes the half test above but leaves 500 and is refused
        // here.
        if (maxLines < 600 || maxLines - tolerance < 600)
            return message(h, "Minimum nunber of lines supported before spliting is 600");
        m_tapeMaxLines = maxLines;
        m_tapeTolerance = tolerance;
        m_splitFormat = t[4];
        m_splitStartIndex = start;
        m_indexOnFirstFile = indexFirst;
        return true;
    }
    if (EqualNoCase(keyword, "SUBSTITUTE")) {
        if (!form("SUBSTITUTE", 3)) return false;
        m_translation = t[2];
        mcPP_Paragraph translations("Translations");
        // The text is rendered as a template line first, so the test for pairs below counts the
        // characters that result and not those typed in the file.
        if (ParseTemplateLine(&translations, m_translation, nullptr, false) && translations.GetLineCount()) {
            char text[100];
            translations.GetLine(0)->Render(text, sizeof text, false, 0);
            m_translation = text;
        }
        // An odd length leaves a character without a partner. The string, its flag and its
        // variable are cleared together so that they keep agreeing.
        if (m_translation.size() % 2 != 0) {
            m_translation.clear();
            m_hasTranslation = false;
            m_string[sSubstitute]->SetText("");
            return message("TRANSLATION", "the translation string must consist of pairs of characters");
        }
        m_string[sSubstitute]->SetText(m_translation);
        m_hasTranslation = !m_translation.empty();
        return true;
    }
    // A misspelt keyword ends up here and fails the whole file.
    return message("Config File", "Unknown statement found in file");
}

// Gives the wrapped axis the prefix from the ROTARY_WRAP statement. With "-A" on the X axis the
// sign is cut off, X values print with the prefix "A", and their scale is negated.
void mcConfigPostProcessor::ApplyWrapAxisText()
{
    if (m_wrapAxis == 0 || m_wrapAxisText.empty()) return;
    std::string prefix = m_wrapAxisText;
    const bool negate = prefix[0] == '-';
    if (prefix[0] == '-' || prefix[0] == '+') prefix.erase(0, 1);
    const NumericVariable position = m_wrapAxis == 1 ? nX : nY;
    const NumericVariable home = m_wrapAxis == 1 ? nXHome : nYHome;
    // The home variable is changed along with the position, so that both print the same axis in
    // the same direction. Negating the present scale keeps its size.
    for (NumericVariable v : {position, home}) {
        m_numeric[v]->SetPrefix(prefix);
        if (negate) m_numeric[v]->SetScale(-m_numeric[v]->GetScale());
    }
}

// Walks the format and counts names, numbers and anything else that follows a "%". In "%s-%03d"
// the "%s" counts as a name, the "-" is passed over, and "%03d" counts as a number.
// MakeSplitFileName reads beyond each "%" without bounds tests and depends on a result of 0.
int mcConfigPostProcessor::CheckSplitFormat(std::string_view format)
{
    int names = 0, numbers = 0, others = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A "%" at the very end has nothing to belong to and makes the format wrong.
        if (i + 1 >= format.size()) {
            ++others;
            break;
        }
        const char next = format[i + 1];
        if (next == '%') {
            ++i;
            continue;
        }
        if (next == 's') {
            ++names;
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j < format.size() && format[j] == '0') ++j;
        // Two width digits are allowed after the optional zero. "%12d" passes, while "%100d" stops
        // at its third digit, counts as something else and gives 5.
        size_t digits = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 2) ++j, ++digits;
        if (j < format.size() && format[j] == 'd') {
            ++numbers;
            i = j;
        } else {
            ++others;
        }
    }
    // The name is judged first, so a format with both parts wrong reports 4. "%5s" also gives 4,
    // since a width is accepted just for the number.
    if (names != 1) return 4;
    if (numbers != 1 || others != 0) return 5;
    return 0;
}
