/*
 * Turns a PostScript or PDF drawing into tagged path text by running external programs and
 * translating what they leave behind. Convert resolves both programs, makes a work folder, puts
 * the drawing there as source.ps (through Ghostscript for a PDF, by a plain copy otherwise), lets
 * pstoedit flatten it and hands the result to Translate. Both children go through RunChild, which
 * polls for their end, a cancel and the limits, and leaves its findings in m_output, m_error and
 * m_details. The total time counts from m_started, which Convert resets once, so the two children
 * of a PDF share one budget.
 */
#include "import/PScriptConverter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "post/mcProcessRunner.h"
#include "post/mcTempFile.h"
#include "util/utConsolePipe.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"

namespace {
// RunChild walks the watched folder once a round, so a smaller value notices a cancel or a passed
// limit sooner at the price of more directory reads.
constexpr int kPollMs = 100;
// How much of one output line the details keep.
constexpr size_t kDetailLineLength = 200;

// The children get a small environment of ours: nothing of the caller's (GS_OPTIONS, GS_LIB, a
// changed PATH) can change what they run or read, and their own temporary files go into the
// program's private folder.
std::vector<std::string> ChildEnvironment(const std::string& temp)
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    if (const char* home = std::getenv("HOME"))
        env.push_back(std::string("HOME=") + home);
    // temp is empty when RunChild is called without Convert before it; the program's private
    // folder then stands in, and TMPDIR is left out if that has no path either.
    const std::string folder = temp.empty() ? utNativePath(mcPrivateTempFolder()) : temp;
    if (!folder.empty())
        env.push_back("TMPDIR=" + folder);
    return env;
}

// What the children have written into a folder so far: a digest of the names, sizes and times of
// its files (any change counts as output) and their size in all.
struct FolderState {
    // Compared for equality and nothing else, so the wrap-around of the unsigned arithmetic does
    // no harm.
    uint64_t digest = 0;
    uint64_t bytes = 0;
};

FolderState ReadFolder(const std::string& folder)
{
    FolderState state;
    if (folder.empty())
        return state;
    std::error_code ec;
    // The child goes on creating and deleting files during this walk. The error_code forms turn a
    // vanished entry into an error value instead of an exception, and an error of the walk itself
    // ends it with what was gathered so far.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        const auto size = it->is_regular_file(fileError) ? it->file_size(fileError) : 0;
        const auto time = it->last_write_time(fileError).time_since_epoch().count();
        if (!fileError) {
            // A rolling sum: starting from 0, a file of size 10 with time 5 gives 15, and the line
            // below makes that 15 * 31 plus the hash of the name.
            state.digest = state.digest * 31 + size + static_cast<uint64_t>(time);
            state.bytes += size;
        }
        // The name is mixed in even when size or time could not be read, so a file that has just
        // appeared still changes the digest.
        state.digest = state.digest * 31 + std::hash<std::string>()(it->path().filename().string());
    }
    return state;
}

// For display only: parts are joined by blanks without quoting, while the child itself receives
// the vector.
std::string JoinCommand(const std::vector<std::string>& command)
{
    std::string text;
    for (const std::string& part : command)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

std::string Narrow(const std::wstring& text)
{
    return utNativePath(text);
}

// The whole token must be a number: "-.5" gives -0.5, but "12pt" and "16#FF" stop early and are
// refused. from_chars ignores the locale and takes a leading minus but no plus, hence the skip.
bool ParseNumber(const std::string& token, double& value)
{
    if (token.empty())
        return false;
    const char* first = token.data();
    const char* last = first + token.size();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

// to_chars writes the shortest text that reads back as the same double, with a point in any
// locale. That is at most 24 characters, so the buffer is large enough; no terminator is written,
// so the string is built from the range.
std::string FormatNumber(double value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Splits a line of PostScript into tokens: strings in parentheses (nesting and escapes kept
// together), hex strings, procedure braces and array brackets each count as one token that is not
// a number or an operator we act on. A comment ends the line.
void SplitPostScriptLine(const std::string& line, std::vector<std::string>& tokens)
{
    tokens.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++i;
        } else if (c == '%') {
            return;
        } else if (c == '(') {
            // Counts nested parentheses: in "(a(b)c)" the depth runs 1, 2, 1, 0, and the token
            // ends behind the last one.
            int depth = 0;
            while (i < n) {
                if (line[i] == '\\') {
                    // An escaped parenthesis must not change the depth, so the character after the
                    // backslash is skipped too. A backslash at the very end puts i one past n,
                    // which the i < n tests still catch.
                    i += 2;
                    continue;
                }
                if (line[i] == '(')
                    ++depth;
                else if (line[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.emplace_back("()");
        } else if (c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}') {
            // A ")" outside any string (the converter writes a name holding one as it stands) is
            // a token of its own: the loop below would not move past it.
            tokens.emplace_back(1, c);
            ++i;
        } else {
            // The slash is not among the delimiters, so a literal name such as "/stroke" keeps it
            // and does not compare equal to the operator.
            const size_t start = i;
            while (i < n && std::string(" \t\r\f%()<>[]{}").find(line[i]) == std::string::npos)
                ++i;
            tokens.push_back(line.substr(start, i - start));
        }
    }
}
}  // namespace

// An empty path means that no file was made. A failed removal is ignored, as a destructor has
// nobody to tell.
PScriptTempFile::~PScriptTempFile()
{
    if (!path.empty())
        std::remove(path.c_str());
}

// The path stays empty when no folder could be made; Convert tests for that before using it.
PScriptTempFolder::PScriptTempFolder() : path(utNativePath(mcCreateTempFolder(L"BPS"))) {}

PScriptTempFolder::~PScriptTempFolder()
{
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the program.
    std::error_code ec;
    if (!path.empty())
        std::filesystem::remove_all(path, ec);
}

PScriptConverter::PScriptConverter(std::function<bool()> keepGoing) : m_keepGoing(std::move(keepGoing))
{
    const int seconds = utGetProfileInt(SettingsSection, IdleEntry, DefaultIdleSeconds);
    // Clamped before the multiplication, so a huge setting cannot overflow: the upper bound of
    // 86,400 seconds gives 86,400,000 ms, which fits an int.
    m_idleLimitMs = std::clamp(seconds, 1, 24 * 3600) * 1000;
    const int total = utGetProfileInt(SettingsSection, TotalEntry, DefaultTotalSeconds);
    m_totalLimitMs = int64_t(std::clamp(total, 1, 7 * 24 * 3600)) * 1000;
    const int megabytes = utGetProfileInt(SettingsSection, FolderEntry, DefaultFolderMegabytes);
    // The shift by 20 turns megabytes into bytes: 512 becomes 536,870,912. The value is widened
    // first because the upper bound comes to 2^40, too large for 32 bits.
    m_folderLimitBytes = uint64_t(std::clamp(megabytes, 1, 1024 * 1024)) << 20;
    // Gives the total limit a starting point for callers that use RunChild without Convert.
    m_started = std::chrono::steady_clock::now();
}

std::string PScriptConverter::ProgramFromSettings(const wchar_t* entry, const wchar_t* fallback)
{
    const std::string program = Narrow(utGetProfileString(SettingsSection, entry, fallback));
    if (mcIsExecutableProgram(program))
        return program;
    // The empty return is the failure sign callers test for; the reason waits in m_error, which
    // the font check also reads through GetErrorText.
    m_error = "The program \"" + program + "\" (setting \"" + Narrow(entry) +
              "\") cannot be run: it must be an absolute path to an executable file.";
    return {};
}

bool PScriptConverter::IsPdfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    // The count is checked because a shorter file leaves zeros in head. A file that cannot be
    // opened reads 0 bytes and counts as no PDF, so Convert's copying branch reports it.
    return in.gcount() == 5 && std::string(head, 5) == "%PDF-";
}

int PScriptConverter::RunChild(const std::vector<std::string>& command, const std::string& watched)
{
    m_output.clear();
    utCollectingPipe pipe;
    if (pipe.Start(command, ChildEnvironment(m_childTemp)) != utConsolePipe::Started) {
        m_error = "The program \"" + command.front() + "\" could not be started.";
        m_details = JoinCommand(command);
        return Failed;
    }
    // A child that reads its standard input should meet the end of it rather than wait for text
    // nobody will type.
    pipe.CloseInput();
    const auto signal = pipe.GetSignal();
    int status = -1;
    uint64_t outputSeen = 0;
    // The state before the child has done any work: files already there, such as source.ps on
    // pstoedit's run, do not count as its progress.
    FolderState folderSeen = ReadFolder(watched);
    auto lastActivity = std::chrono::steady_clock::now();
    // The common way out for a child that is ended early. m_output must be filled before
    // OutputLines, which reads it. A cancel takes no details, since nothing went wrong.
    const auto stop = [&](int result, const std::string& why) {
        pipe.Stop();
        m_output = signal->GetText();
        m_error = why;
        if (result != Cancelled)
            TakeDetails(command, OutputLines());
        return result;
    };
    const std::string loop = ": the drawing may never end (a loop in its program).";
    for (;;) {
        // Both must hold: the output has ended and the exit status is there. A child that has
        // closed its output but still runs stays under the limits below.
        if (signal->WaitForEnd(kPollMs) && pipe.WaitForExit(0, status))
            break;
        if (m_keepGoing && !m_keepGoing())
            return stop(Cancelled, "Cancelled.");
        // Capped so that endless printing stops counting: at 70,000 bytes the value is 65,536, the
        // same as in the next round, and the idle clock is no longer restarted.
        const uint64_t output = std::min(signal->GetSize(), ChatterBytes);
        const FolderState folder = ReadFolder(watched);
        const auto now = std::chrono::steady_clock::now();
        // The size limit is tested before the times, so a drawing that fills the folder is
        // reported as such even when the time has run out in the same round.
        if (folder.bytes > m_folderLimitBytes)
            return stop(OverLimit, "The converter's files grew past " + std::to_string(m_folderLimitBytes >> 20) +
                                       " MB and it was stopped" + loop);
        if (now - m_started >= std::chrono::milliseconds(m_totalLimitMs))
            return stop(OverLimit, "The conversion took longer than " + std::to_string((m_totalLimitMs + 999) / 1000) +
                                       " seconds and was stopped: the drawing may be too large, or never end (a "
                                       "loop in its program).");
        if (output != outputSeen || folder.digest != folderSeen.digest) {
            outputSeen = output;
            folderSeen = folder;
            lastActivity = now;
        } else if (now - lastActivity >= std::chrono::milliseconds(m_idleLimitMs)) {
            // Rounded up, because SetIdleLimitMs may give less than a second: 250 ms is shown as
            // (250 + 999) / 1000 = 1, not 0.
            const std::string seconds = std::to_string((m_idleLimitMs + 999) / 1000);
            return stop(Stalled, signal->GetSize() > ChatterBytes
                                     ? "The converter did nothing but print text for " + seconds +
                                           " seconds and was stopped" + loop
                                     : "The converter wrote nothing for " + seconds + " seconds and was stopped" + loop);
        }
    }
    // A child that ended within the first wait was never asked about: a Cancel given meanwhile
    // still holds.
    if (m_keepGoing && !m_keepGoing())
        return stop(Cancelled, "Cancelled.");
    pipe.Stop();
    m_output = signal->GetText();
    // The output is kept for a success too; an error text is derived from it only for a failing
    // status.
    if (status != 0) {
        TakeErrorLines(command);
        return Failed;
    }
    return Converted;
}

std::vector<std::string> PScriptConverter::OutputLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(m_output);
    std::string line;
    while (std::getline(in, line)) {
        // Trimmed before the tests below, so that a heading ending in "stack:" is still recognised
        // when a carriage return or blanks follow it. The size test there keeps size() - 6 from
        // wrapping on short lines.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // Ghostscript's stack dumps say nothing to a user; its "Error:" line and the verdicts do.
        const bool dump = line.empty() || line[0] == ' ' || line[0] == '\t' || line.rfind("Current ", 0) == 0 ||
                          (line.size() >= 6 && line.compare(line.size() - 6, 6, "stack:") == 0);
        if (!dump)
            lines.push_back(line);
    }
    return lines;
}

void PScriptConverter::TakeDetails(const std::vector<std::string>& command, const std::vector<std::string>& lines)
{
    m_details = JoinCommand(command);
    const size_t first = lines.size() > static_cast<size_t>(ErrorLines) ? lines.size() - ErrorLines : 0;
    for (size_t i = first; i < lines.size(); ++i)
        m_details += "\n" + (lines[i].size() > kDetailLineLength ? lines[i].substr(0, kDetailLineLength) + "..." : lines[i]);
}

void PScriptConverter::TakeErrorLines(const std::vector<std::string>& command)
{
    const std::vector<std::string> lines = OutputLines();
    TakeDetails(command, lines);
    // One line for the user: Ghostscript's own error when it gave one, else the last verdict.
    std::string reason;
    // The first "Error:" line wins; later ones are not looked at.
    for (const std::string& l : lines)
        if (l.rfind("Error:", 0) == 0) {
            reason = l;
            break;
        }
    if (reason.empty() && !lines.empty())
        reason = lines.back();
    if (reason.size() > 200)
        reason = reason.substr(0, 200) + "...";
    m_error = reason.empty() ? "The converter could not read the drawing."
                             : "The converter could not read the drawing (" + reason + ").";
}

int PScriptConverter::Convert(const std::string& input, const std::string& output)
{
    // Cleared here so that one converter can be used again without showing the failure of an
    // earlier run.
    m_error.clear();
    m_details.clear();
    m_started = std::chrono::steady_clock::now();
    // Both programs are resolved before any folder or file is made, even though a child for
    // Ghostscript itself is started here only for a PDF: pstoedit gets its path through -gs.
    const std::string pstoedit = ProgramFromSettings(PstoeditEntry, DefaultPstoedit);
    if (pstoedit.empty())
        return Failed;
    const std::string gs = ProgramFromSettings(GhostscriptEntry, DefaultGhostscript);
    if (gs.empty())
        return Failed;

    // Everything of this conversion, the children's own temporary files too, goes into one folder
    // that leaves with it. pstoedit reads a file of ours: its name goes into the PostScript it
    // runs, so no character of the user's file name may reach that text.
    PScriptTempFolder work;
    if (work.path.empty()) {
        m_error = "No temporary folder could be made.";
        return Failed;
    }
    // Must be set before the first RunChild, which builds the children's environment from it.
    m_childTemp = work.path;
    const std::string source = work.path + "/source.ps";
    const std::string flattened = work.path + "/flattened.ps";
    if (IsPdfFile(input)) {
        // Watching the work folder makes a growing source.ps count as progress, and also against
        // the folder limit.
        const int result = RunChild({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ps2write",
                                     "-sOutputFile=" + source, input},
                                    work.path);
        // Passed on unchanged, so the caller can tell a cancel from a stall or a failure.
        if (result != Converted)
            return result;
    } else {
        std::ifstream in(input, std::ios::binary);
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        // Inserting a stream buffer that yields no characters sets the fail state of out, so an
        // empty drawing ends at the test of out below.
        out << in.rdbuf();
        if (!in.good() && !in.eof()) {
            m_error = "The file could not be read.";
            return Failed;
        }
        // Closing flushes the last buffered bytes, so a full disk may show only now; pstoedit also
        // needs the complete file on disk.
        out.close();
        if (!out) {
            m_error = "The file could not be copied for the converter.";
            return Failed;
        }
    }
    // pstoedit runs Ghostscript with DELAYSAFER and switches SAFER on itself before the file runs.
    const int result = RunChild({pstoedit, "-q", "-gs", gs, "-dt", "-f", "ps", source, flattened}, work.path);
    if (result != Converted)
        return result;
    std::ifstream in(flattened, std::ios::binary);
    // Opened, and thereby emptied, only after the children have succeeded: an earlier failure
    // leaves the output file as it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        m_error = "The converter's output could not be read.";
        return Failed;
    }
    Translate(in, out);
    out.close();
    if (!out) {
        m_error = "The converter's output could not be written.";
        return Failed;
    }
    return Converted;
}

// Works like a small PostScript reader: numbers pile up until another token comes, an operator
// takes its operands from the end of the pile, and path lines are held back until a paint operator
// shows whether they are a stroke or a fill.
void PScriptConverter::Translate(std::istream& in, std::ostream& out)
{
    std::vector<std::string> path;  // the tagged lines of the path being built
    std::vector<double> numbers;
    int page = 1;
    bool pageTagged = false;
    bool subpathOpen = false;
    bool subpathClosed = false;
    double startX = 0.0, startY = 0.0;
    bool pageSizeWritten = false;
    std::string line;
    std::vector<std::string> tokens;
    const auto point = [&](size_t first, size_t count) {
        std::string text;
        for (size_t i = first; i < first + count; ++i) {
            if (i > first)
                text += ',';
            text += FormatNumber(numbers[i]);
        }
        return text;
    };
    while (std::getline(in, line)) {
        SplitPostScriptLine(line, tokens);
        for (const std::string& token : tokens) {
            double value = 0.0;
            if (ParseNumber(token, value)) {
                numbers.push_back(value);
                continue;
            }
            const size_t n = numbers.size();
            if (token == "newpath") {
                path.clear();
                subpathOpen = false;
            } else if (token == "moveto" && n >= 2) {
                // Remembered because closepath moves the current point back here, and a segment
                // may follow it without a moveto.
                startX = numbers[n - 2];
                startY = numbers[n - 1];
                path.push_back("<Path Type=\"Moveto\" Value=\"" + point(n - 2, 2) + "\">");
                subpathOpen = true;
                subpathClosed = false;
            } else if ((token == "lineto" && n >= 2) || (token == "curveto" && n >= 6)) {
                // A segment right after a closepath starts again from the closed subpath's start.
                if (subpathClosed)
                    path.push_back("<Path Type=\"Moveto\" Value=\"" + FormatNumber(startX) + "," +
                                   FormatNumber(startY) + "\">");
                subpathClosed = false;
                // A segment with no moveto before it has no starting point and is dropped; the
                // importer refuses a Lineto or Curveto that comes first.
                if (subpathOpen || !path.empty()) {
                    if (token == "lineto")
                        path.push_back("<Path Type=\"Lineto\" Value=\"" + point(n - 2, 2) + "\">");
                    else
                        path.push_back("<Path Type=\"Curveto\" Value=\"" + point(n - 6, 6) + "\">");
                }
            } else if (token == "closepath") {
                // A second closepath in a row adds nothing.
                if (subpathOpen && !subpathClosed) {
                    path.push_back("<Path Type=\"Close\">");
                    subpathClosed = true;
                }
            } else if (token == "stroke" || token == "fill" || token == "eofill") {
                if (!path.empty()) {
                    // The page tag waits for the first painted path, so a page without paths gets
                    // none: with paths on pages 1 and 3 the tags carry the numbers 1 and 3.
                    if (!pageTagged) {
                        out << "<Page Number=\"" << page << "\">\n";
                        pageTagged = true;
                    }
                    // fill and eofill give the same tag; the winding rule is not passed on.
                    const char* tag = token == "stroke" ? "Stroke" : "Fill";
                    out << '<' << tag << ">\n";
                    for (const std::string& move : path)
                        out << move << '\n';
                    out << "</" << tag << ">\n";
                }
                // Painting uses up the path, as in PostScript, so the next paint operator does not
                // write it again.
                path.clear();
                subpathOpen = subpathClosed = false;
            } else if (token == "showpage") {
                ++page;
                pageTagged = false;
                // A path that was built but not painted does not carry over to the next page.
                path.clear();
                subpathOpen = subpathClosed = false;
            } else if (token == "setPageSize" && n >= 2 && !pageSizeWritten) {
                // The first page size stands for the whole output; later ones are ignored.
                out << "<ExtraJobInfo PageSize=\"" << point(n - 2, 2) << "\">\n";
                pageSizeWritten = true;
            }
            // Any token that is not a number ends the operands, used or not: in "5 setlinewidth 10
            // 20 moveto" the 5 is gone before 10 and 20 arrive.
            numbers.clear();
        }
    }
}
