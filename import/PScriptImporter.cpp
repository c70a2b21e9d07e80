/*
 * Imports a PostScript, EPS, AI or PDF drawing as a group of contours. The constructor checks the
 * file's first bytes, inserts the procedure sets its header names into a copy, runs
 * PScriptConverter and parses the tagged text that comes back. Path lines gather in m_moves until
 * FlushPath turns them into one contour of m_group, with m_inFill and m_page carrying the
 * surrounding tags to it. DetachContours then hands the group over, shifted to the file's bounding
 * box and scaled from points to millimetres or inches.
 */
#include "import/PScriptImporter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/PScriptConverter.h"
#include "post/mcTempFile.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utTokenFile.h"

namespace {
constexpr double kPointsPerInch = 72.0;
// In PostScript points, since contours are built before DetachContours scales them.
constexpr double kContourTolerance = 0.001;

bool EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// One finite number in the C locale, whatever the user's locale; null when none starts the text
// ("nan" and "inf" are no coordinates).
const char* ReadNumber(const char* p, double& value)
{
    // from_chars accepts a minus but no plus.
    if (*p == '+')
        ++p;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), value);
    // The pointer just behind the number lets the caller read on: for "10,20" it points at the
    // comma.
    return error == std::errc() && std::isfinite(value) ? end : nullptr;
}

bool HasExtension(const std::wstring& path, const wchar_t* extension)
{
    // Only the path is lowered, so the extension must be given in lower case: L".pdf" also matches
    // "A.PDF", but L".PDF" would match nothing.
    const size_t n = std::wcslen(extension);
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<wchar_t>(std::towlower(path[path.size() - n + i])) != extension[i])
            return false;
    return true;
}

// Reads count numbers "a,b,..." after "Value=\"" in the C locale; the closing quote and tag may follow.
bool ReadValues(const char* token, int count, double* values)
{
    if (!StartsWithNoCase(token, "Value=\""))
        return false;
    // Skips the seven characters of Value=" that were just matched.
    const char* p = token + 7;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ',')
                return false;
            ++p;
        }
        p = ReadNumber(p, values[i]);
        if (!p)
            return false;
    }
    // The list must end here: "1,2,3" read with a count of 2 stops at the second comma and is
    // refused, not cut short.
    return *p == '"' || *p == '\0';
}

// Takes the first word: " Adobe_set 1.0 0" gives "Adobe_set", dropping the version numbers behind
// the name. A rest of blanks gives an empty string, which the callers skip.
std::string FirstName(const std::string& rest)
{
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    size_t end = i;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\r' && rest[end] != '\n')
        ++end;
    return rest.substr(i, end - i);
}
}  // namespace

// Builds one contour from a chain of moves, each starting where the one before ended. Returns null
// without moves or when a segment is refused; otherwise the caller owns the contour.
vdContour* MovesToContour(const PS_Move* moves, int count, double tolerance, int id)
{
    if (count < 1)
        return nullptr;
    auto contour = std::make_unique<vdContour>(id, tolerance);
    // The first move gives nothing but the starting point; its kind is not looked at.
    const gePoint2 first = moves[0].points[0];
    gePoint2 current = first;
    for (int i = 1; i < count; ++i) {
        const PS_Move& m = moves[i];
        bool added = false;
        gePoint2 reached = m.points[0];
        switch (m.kind) {
        case 1:
        case 2: added = contour->AddLine(current, reached); break;
        // The end point comes first and the two control points after it, the order in which
        // ParsePathLine stores a curve.
        case 3: added = contour->AddBezier(current, reached, m.points[1], m.points[2]); break;
        case 4:
            // A closing move carries no point of its own, so the end is taken from the first move.
            reached = first;
            added = contour->AddLine(current, first);
            break;
        default: added = false;
        }
        // The half-built contour is freed by its unique_ptr.
        if (!added)
            return nullptr;
        current = reached;
    }
    return contour.release();
}

PScriptImporter::PScriptImporter(const std::wstring& path, const std::wstring& programFolder,
                                 std::function<bool()> keepGoing)
    : m_shownPath(path)
{
    // Paths go to the converter unchanged (no short names, no code-page conversion), made absolute
    // so that no name can be taken for an option.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(utFsPath(path), ec);
    // If no absolute path can be formed, the path is used as it was given.
    std::string input = ec ? utNativePath(path) : absolute.string();
    // A file that is not what its name says goes no further: the converter's complaints about it
    // would tell the user nothing.
    if (!HasExpectedHeader(input, path, m_errorText)) {
        m_status = StatusNotThisKind;
        return;
    }

    // Lives until the constructor returns, so the file is still there when Parse reads it at the
    // end.
    PScriptTempFile output{utNativePath(mcCreateTempFile(L"BPS"))};
    // Stays without a path, and removes nothing, unless procedure sets have to be inserted.
    PScriptTempFile copy;
    if (output.path.empty()) {
        m_status = StatusConversionFailed;
        m_errorText = L"No temporary file could be made.";
        return;
    }
    std::vector<std::string> procsets;
    std::string lineEnding;
    // A false result is no error: a PDF, or PostScript without a structured header, goes to the
    // converter as it is. On the way m_box receives the bounding box that DetachContours uses.
    if (PreprocessFile(input, procsets, m_box, lineEnding) && !procsets.empty()) {
        copy.path = utNativePath(mcCreateTempFile(L"BPS"));
        if (copy.path.empty() ||
            !InsertProcsets(input, copy.path, procsets, lineEnding, utNativePath(programFolder), m_errorText))
            return;  // nothing imported; the caller shows why
        input = copy.path;
    }

    PScriptConverter converter(std::move(keepGoing));
    const int result = converter.Convert(input, output.path);
    if (result != PScriptConverter::Converted) {
        // A cancel gets a status of its own and no error text, since the user asked for it.
        m_status = result == PScriptConverter::Cancelled ? StatusCancelled : StatusConversionFailed;
        if (result != PScriptConverter::Cancelled) {
            m_errorText = L"\"" + path + L"\": " + utWidePath(converter.GetErrorText());
            // The command and the converter's own lines are for whoever looks into it, not the message.
            if (!converter.GetErrorDetails().empty())
                std::cerr << "PostScript import of " << utNativePath(path) << ":\n" << converter.GetErrorDetails()
                          << std::endl;
        }
        return;
    }
    Parse(utWidePath(output.path));
}

bool PScriptImporter::HasExpectedHeader(const std::string& file, const std::wstring& shownPath, std::wstring& error)
{
    const bool pdf = HasExtension(shownPath, L".pdf");
    const bool ai = HasExtension(shownPath, L".ai");
    const bool postScript = ai || HasExtension(shownPath, L".eps") || HasExtension(shownPath, L".ps");
    if (!pdf && !postScript)
        return true;  // no kind to check against
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    // Holds just the bytes that were read, so a file shorter than five bytes compares unequal and
    // fails the tests without stray zeros.
    const std::string bytes(head, static_cast<size_t>(in.gcount()));
    const bool isPdf = bytes == "%PDF-";
    const bool isPostScript = bytes.compare(0, 2, "%!") == 0 || bytes.compare(0, 4, "\xC5\xD0\xD3\xC6") == 0;
    // An Illustrator file is PostScript or, from later versions on, PDF.
    if (pdf ? isPdf : (isPostScript || (ai && isPdf)))
        return true;
    // A file that does not exist also reads as empty, and gets its own message instead of the one
    // about a wrong kind.
    if (!in && bytes.empty() && !std::filesystem::exists(file))
        error = L"The file \"" + shownPath + L"\" could not be opened.";
    else if (pdf)
        error = L"The file \"" + shownPath + L"\" is not a PDF file: it does not begin with \"%PDF-\".";
    else
        error = L"The file \"" + shownPath + L"\" is not a PostScript or EPS file: it does not begin with \"%!\".";
    return false;
}

PScriptImporter::PScriptImporter(FromTaggedText, const std::wstring& taggedPath) : m_shownPath(taggedPath)
{
    Parse(taggedPath);
}

PScriptImporter::~PScriptImporter() = default;

void PScriptImporter::Report(const char* message, const utTokenFile& file) const
{
    wchar_t number[16];
    // An int of 32 bits needs at most 11 characters and the terminator, so 16 hold any line
    // number.
    std::swprintf(number, 16, L"%d", file.GetLineNumber());
    utMessageBox(utWidePath(std::string(message)) + L"\nOn line " + number + L" of file\n" + m_shownPath + L"\n" +
                     utWidePath(file.GetLineText()),
                 MB_USERICON);
}

void PScriptImporter::Parse(const std::wstring& taggedPath)
{
    utTokenFile file(taggedPath.c_str(), nullptr);
    if (file.GetStatus() != utTokenFile::statusOk) {
        Report("Failed to open file", file);
        m_status = StatusOutputNotOpened;
        return;
    }
    // Contours completed before the faulty line stay in m_group, and m_status is left as it was.
    if (!ParseConverterOutput(file))
        Report("Error processing file", file);
    file.Close();
}

bool PScriptImporter::PreprocessFile(const std::string& path, std::vector<std::string>& procsets, geBox2& box,
                                     std::string& lineEnding)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes(HeaderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was read, so that the searches below do not run into the zeros the string was
    // filled with.
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() < 20)
        return false;
    // A DOS EPS file has a binary header before the PostScript part.
    if (static_cast<unsigned char>(bytes[0]) == 0xC5 && static_cast<unsigned char>(bytes[1]) == 0xD0 &&
        static_cast<unsigned char>(bytes[2]) == 0xD3 && static_cast<unsigned char>(bytes[3]) == 0xC6) {
        const size_t percent = bytes.find('%');
        if (percent == std::string::npos)
            return false;
        // Drops the binary part, so the tests below see the PostScript header at position 0.
        bytes.erase(0, percent);
    }
    if (bytes.compare(0, 13, "%!PS-Adobe-3.") != 0 && bytes.compare(0, 13, "%!PS-Adobe-2.") != 0)
        return false;
    const size_t firstEnd = bytes.find_first_of("\r\n");
    if (firstEnd == std::string::npos)
        return false;
    // Taken from the first line alone; InsertProcsets ends the lines it inserts the same way.
    lineEnding = bytes[firstEnd] == '\r' && firstEnd + 1 < bytes.size() && bytes[firstEnd + 1] == '\n'
                     ? "\r\n"
                     : std::string(1, bytes[firstEnd]);
    size_t start = firstEnd + lineEnding.size();
    for (;;) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            break;  // only lines followed by a line ending within the bytes read
        const std::string line = bytes.substr(start, end - start);
        // With "\r\n" the next search starts on the "\n" and finds an empty line, which the "%%"
        // test skips, so the three kinds of line ending need no separate handling.
        start = end + 1;
        if (line.compare(0, 2, "%%") != 0)
            continue;
        if (line.compare(0, 14, "%%BoundingBox:") == 0) {
            double v[4];
            const char* p = line.c_str() + 14;
            int read = 0;
            for (; read < 4; ++read) {
                while (*p == ' ' || *p == '\t')
                    ++p;
                // A failed read makes p null, and the break leaves before it is used again.
                // "(atend)" fails on the first number, so read stays 0 and the box is untouched.
                if (!(p = ReadNumber(p, v[read])))
                    break;
            }
            if (read == 4) {
                // For "0 0 100 50" the corners (0, 0) and (100, 50) go in. A further BoundingBox
                // line would add its corners to the same box.
                box.AddXY(v[0], v[1]);
                box.AddXY(v[2], v[3]);
            }
        } else if (line.compare(0, 26, "%%IncludeResource: procset") == 0) {
            // 26 is the length of the matched keyword; only the first name behind it is taken.
            const std::string name = FirstName(line.substr(26));
            if (!name.empty())
                procsets.push_back(name);
        } else if (line.compare(0, 19, "%%DocumentProcSets:") == 0) {
            const std::string name = FirstName(line.substr(19));
            if (!name.empty())
                procsets.push_back(name);
        }
    }
    return true;
}

std::string PScriptImporter::ProcsetPath(const std::string& name, const std::string& programFolder,
                                         std::wstring& error)
{
    // The files are named without this prefix: "Adobe_set" is looked for as "set" plus the
    // extension.
    std::string file = name.compare(0, 6, "Adobe_") == 0 ? name.substr(6) : name;
    // The name comes from the drawing and becomes part of a path. With "/" outside the permitted
    // characters and ".." refused, it can only stand for an entry directly in the procedure set
    // folder.
    bool plain = !file.empty() && file.find("..") == std::string::npos;
    for (char c : file)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-');
    if (!plain) {
        error = L"The file names the procedure set \"" + utWidePath(name) +
                L"\", which is refused: a procedure set's name may hold only letters, digits, '_', '.' and '-'.";
        return {};
    }
    std::string folder = programFolder;
    // A slash is added only when one is needed; an empty program folder gives a path relative to
    // the current directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += ProcsetFolder;
    return folder + "/" + file + ProcsetExtension;
}

bool PScriptImporter::InsertProcsets(const std::string& source, const std::string& destination,
                                     const std::vector<std::string>& procsets, const std::string& lineEnding,
                                     const std::string& programFolder, std::wstring& error)
{
    // Every set is checked before anything is written.
    std::vector<std::string> files;
    for (const std::string& name : procsets) {
        const std::string file = ProcsetPath(name, programFolder, error);
        if (file.empty())
            return false;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = L"The file needs the procedure set \"" + utWidePath(name) + L"\", which is not in the folder \"" +
                    utWidePath(std::filesystem::path(file).parent_path().string()) + L"\".";
            return false;
        }
        files.push_back(file);
    }
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        error = L"The file could not be copied for the converter.";
        return false;
    }
    char head[4] = {};
    in.read(head, 4);
    if (in.gcount() != 4 || std::string(head, 4) != "%!PS")
        return false;
    out.write(head, 4);
    // The first line with its line ending.
    std::string first;
    // Reads to the last character of the line ending. For "\r\n" the "\r" stays in first and the
    // "\n" is put back below, so the line is copied byte for byte. The sets go behind it because
    // the header comment must stay the first line.
    std::getline(in, first, lineEnding.back());
    out << first << lineEnding.back();
    for (const std::string& file : files) {
        std::ifstream set(file);
        std::string piece;
        while (std::getline(set, piece)) {
            // A set may have its own kind of line ending; it is removed here and replaced by the
            // drawing's.
            if (!piece.empty() && piece.back() == '\r')
                piece.pop_back();
            out << piece << lineEnding;
        }
    }
    // The rest follows unchanged, behind the definitions it relies on.
    out << in.rdbuf();
    // Closed before the test, as writing the last buffered bytes may be what fails.
    out.close();
    if (!out) {
        error = L"The file could not be copied for the converter.";
        return false;
    }
    return true;
}

bool PScriptImporter::ParseConverterOutput(utTokenFile& file)
{
    bool inFill = false, inStroke = false;
    for (;;) {
        const int code = file.ReadTokens(true, false);
        if (code == utTokenFile::statusEndOfFile)
            return true;
        if (code != utTokenFile::statusOk) {
            Report(utTokenFile::StatusMessage(code), file);
            return false;
        }
        // Tags without a branch below, such as the ExtraJobInfo line that Translate writes, are
        // passed over.
        const char* first = file.GetToken(0);
        if (EqualNoCase(first, "<Stroke>")) {
            inStroke = true;
        } else if (EqualNoCase(first, "</Stroke>")) {
            inStroke = false;
            if (!FlushPath())
                return false;
        } else if (EqualNoCase(first, "<Fill>")) {
            inFill = m_inFill = true;
        } else if (EqualNoCase(first, "</Fill>")) {
            // Flushed before m_inFill is cleared: FlushPath closes an open path only while it is
            // set.
            if (!FlushPath())
                return false;
            inFill = m_inFill = false;
        } else if (EqualNoCase(first, "<Path")) {
            if (!ParsePathLine(file, inFill, inStroke))
                return false;
        } else if (EqualNoCase(first, "<Page")) {
            const char* second = file.GetToken(1);
            // The number starts behind the eight characters of Number=", and atoi stops at the
            // closing quote: Number="3"> gives 3. A token too short to hold one gives page 0.
            m_page = std::strlen(second) > 8 ? std::atoi(second + 8) : 0;
        }
    }
}

bool PScriptImporter::ParsePathLine(utTokenFile& file, bool inFill, bool inStroke)
{
    // Path lines outside a Stroke or Fill block are ignored, not treated as errors.
    if (!inFill && !inStroke)
        return true;
    const char* type = file.GetToken(1);
    const char* values = file.GetToken(2);
    PS_Move move;
    double v[6];
    if (StartsWithNoCase(type, "Type=\"Moveto\"")) {
        // A new Moveto ends the path before it, so each subpath becomes a contour of its own: a
        // letter O gives two.
        if (!m_moves.empty() && !FlushPath())
            return false;
        if (!ReadValues(values, 2, v))
            return false;
        move.kind = 1;
        move.points[0] = {v[0], v[1]};
    } else if (StartsWithNoCase(type, "Type=\"Lineto\"")) {
        if (m_moves.empty() || !ReadValues(values, 2, v))
            return false;
        move.kind = 2;
        move.points[0] = {v[0], v[1]};
    } else if (StartsWithNoCase(type, "Type=\"Curveto\"")) {
        if (m_moves.empty() || !ReadValues(values, 6, v))
            return false;
        move.kind = 3;
        // The text lists both control points and then the end. The end is stored first, so that
        // points[0] is where the move arrives, as it is for a line.
        move.points[0] = {v[4], v[5]};
        move.points[1] = {v[0], v[1]};
        move.points[2] = {v[2], v[3]};
    } else if (StartsWithNoCase(type, "Type=\"Close\"") && type[std::strlen(type) - 1] == '>') {
        if (m_moves.empty())
            return true;  // nothing to close
        // The path is complete here and is flushed at once. Translate writes a new Moveto when
        // drawing goes on after a close, so the next segment finds its start.
        move.kind = 4;
        m_moves.push_back(move);
        return FlushPath();
    } else {
        Report("Unknown move type", file);
        return false;
    }
    m_moves.push_back(move);
    return true;
}

bool PScriptImporter::FlushPath()
{
    // A fill always closes its path: the converter's flattened output may leave the closing line
    // out. Closed here unless it already ends where it began, or holds no area at all.
    if (m_inFill && !m_moves.empty() && m_moves.back().kind != 4) {
        // A curve with its chord can hold an area with just two moves, while a single line cannot;
        // hence the separate test beside the count of three.
        const bool curved = std::any_of(m_moves.begin(), m_moves.end(), [](const PS_Move& m) { return m.kind == 3; });
        const gePoint2& start = m_moves.front().points[0];
        const gePoint2& end = m_moves.back().points[0];
        const bool ended = std::abs(start.x - end.x) <= kContourTolerance && std::abs(start.y - end.y) <= kContourTolerance;
        // For example, a Moveto to 0,0 with lines to 10,0 and 10,10 has three moves and ends away
        // from its start, so a closing move back to 0,0 is added.
        if (!ended && (m_moves.size() >= 3 || curved)) {
            PS_Move close;
            close.kind = 4;
            m_moves.push_back(close);
        }
    }
    // A lone Moveto draws nothing and is dropped.
    if (m_moves.size() >= 2) {
        vdContour* contour = MovesToContour(m_moves.data(), static_cast<int>(m_moves.size()), kContourTolerance, m_page);
        // Contours without any extent are freed here and do not reach the group.
        if (contour && (contour->IsEmpty() || contour->IsPoint())) {
            delete contour;
            contour = nullptr;
        }
        if (contour) {
            // Made with the first contour, so a null group means that nothing was imported;
            // DetachContours relies on that.
            if (!m_group)
                m_group = std::make_unique<vdContourGroup>(true);
            m_group->AddContour(contour);
        }
    }
    // Cleared whether or not a contour came out of it, so the next path starts empty. A path that
    // yields none is left out and does not stop the import.
    m_moves.clear();
    return true;
}

std::unique_ptr<vdContourGroup> PScriptImporter::DetachContours(bool metric)
{
    // Ownership moves to the caller, so a second call returns null.
    std::unique_ptr<vdContourGroup> group = std::move(m_group);
    if (!group)
        return nullptr;
    geBox2 extents;
    group->AddExtentsTo(extents);
    // Done before scaling, while both boxes are in points. With a bounding box starting at (100,
    // 200) and contours starting at (90, 195), everything moves by (10, 5). Without a bounding box
    // the contours stay where they are.
    if (!m_box.IsEmpty() && !extents.IsEmpty())
        group->Transform(geMatrix3::Translation(gePoint2(m_box.minX - extents.minX, m_box.minY - extents.minY)));
    // The same length in either unit: 0.01 mm divided by 25.4 is about 0.0003937 inch.
    group->SetTolerance(metric ? 0.01 : 0.00039370078740000005);
    // 72 points become 25.4 in metric units and 1 in inches.
    const double scale = metric ? 25.4 / kPointsPerInch : 1.0 / kPointsPerInch;
    group->Transform(geMatrix3::Scaling(gePoint2(scale, scale)));
    return group;
}
