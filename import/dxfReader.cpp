/*
 * Turns the bytes of a DXF drawing into lines, arcs, polylines and shells on a geometry sink, in
 * three passes. The Scanner splits the bytes into groups, checks or mends them and writes a
 * cleaned text; the dxflib parser then feeds that text to the Collector, which stores entities and
 * blocks; last, the Vectoriser walks the model space, expands block references through 3D
 * transforms and calls the sink. A strict read ends at the first fault by throwing ReadFault,
 * while a recover read notes it in the shared audit list and goes on. ReadBuffer runs the passes
 * in this order and turns a thrown fault into a reason.
 */
#include "import/dxfReader.h"

#include "import/dxfFitSpline.h"
#include "import/dxfLongLines.h"
#include "import/dxfTextOutlines.h"
#include "util/utStringConv.h"

#include <numbers>
#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {


std::wstring Wide(const std::string& s) { return utUtf8ToWide(s); }


// ---- affine transforms in 3D ---------------------------------------------------------------

struct Xf {
    // Three rows of a 4 by 4 matrix whose last row is always 0 0 0 1: columns 0 to 2 are the
    // images of the axes and column 3 is the shift. The default is the identity.
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    gePoint3 Apply(const gePoint3& p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    // Leaves out the shift of column 3, so it suits directions and radii but not positions.
    gePoint3 ApplyVector(const gePoint3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // The right-hand transform acts first: (a * b).Apply(p) equals a.Apply(b.Apply(p)). Swapping
    // the factors in a chain changes where things land.
    Xf operator*(const Xf& o) const
    {
        Xf r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                // Only the shift column picks up the left matrix's own shift, which stands for the
                // implied 1 at the foot of that column.
                double v = (j == 3) ? m[i][3] : 0.0;
                for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
    static Xf Translate(double x, double y, double z)
    {
        Xf r;
        r.m[0][3] = x;
        r.m[1][3] = y;
        r.m[2][3] = z;
        return r;
    }
    static Xf Scale(double x, double y, double z)
    {
        Xf r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    static Xf RotateZ(double a)
    {
        Xf r;
        double c = std::cos(a), s = std::sin(a);
        r.m[0][0] = c;
        r.m[0][1] = -s;
        r.m[1][0] = s;
        r.m[1][1] = c;
        return r;
    }
    // The object coordinate system of an extrusion direction (the arbitrary-axis rule).
    static Xf Ocs(const gePoint3& n0)
    {
        double len = std::sqrt(n0.x * n0.x + n0.y * n0.y + n0.z * n0.z);
        // A zero or NaN direction cannot be normalised and is treated as the world's own z axis,
        // giving the identity.
        if (!(len > 1e-12)) return {};
        gePoint3 n(n0.x / len, n0.y / len, n0.z / len);
        // The usual upward normal returns an exact identity, so flat drawings gain no rounding
        // here.
        if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0) return {};
        gePoint3 ax;
        // Near the world z axis the cross product with z would be almost zero, so y is used there.
        // For the normal (0, 0, -1) the x axis becomes (-1, 0, 0) and y stays (0, 1, 0), so the
        // point (3, 2) lands at (-3, 2): the plan is mirrored.
        if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
            ax = gePoint3(n.z, 0.0, -n.x);  // world y cross n
        else
            ax = gePoint3(-n.y, n.x, 0.0);  // world z cross n
        double l = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
        ax = gePoint3(ax.x / l, ax.y / l, ax.z / l);
        return Frame(ax, n);
    }
    // The frame whose x axis is ax and z axis n (both unit, at right angles), y completing it.
    static Xf Frame(const gePoint3& ax, const gePoint3& n)
    {
        // The cross product n x ax, which makes the frame right-handed.
        const gePoint3 ay(n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x);
        Xf r;
        const gePoint3 cols[3] = {ax, ay, n};
        for (int c = 0; c < 3; ++c) {
            r.m[0][c] = cols[c].x;
            r.m[1][c] = cols[c].y;
            r.m[2][c] = cols[c].z;
        }
        return r;
    }
    // The plan (x, y) part as a similarity: its scale and whether it mirrors; false when it
    // distorts circles into ellipses.
    bool PlanSimilarity(double& scale, bool& mirrored) const
    {
        // The columns (a, c) and (b, d) are the images of the x and y axes in the plan. Circles
        // stay circles only if both have the same length and stand at right angles, each tested
        // with a relative tolerance of 1e-9. A plane seen edge-on has a column of length zero and
        // fails.
        double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
        double l1 = std::hypot(a, c), l2 = std::hypot(b, d);
        double dot = a * b + c * d;
        if (!(l1 > 0) || std::fabs(l1 - l2) > 1e-9 * std::max(l1, l2) || std::fabs(dot) > 1e-9 * l1 * l2)
            return false;
        scale = l1;
        // A negative determinant means the turning sense is reversed, so callers must negate
        // sweeps and bulges.
        mirrored = (a * d - b * c) < 0;
        return true;
    }
    // The longest image of a unit axis. Callers use it to carry the allowed deviation between
    // entity units and job units, so the largest stretch decides how finely curves are cut.
    double MaxScale() const
    {
        double s = 0;
        for (int c = 0; c < 3; ++c) s = std::max(s, std::hypot(m[0][c], m[1][c], m[2][c]));
        return s;
    }
};

// Thrown to end a read from any depth and caught in ReadBuffer, which copies the three fields into
// the reader's state.
struct ReadFault {
    std::wstring reason;
    bool cancelled = false;
    // A lenient read would fare no better.
    bool final = false;
};

const wchar_t* const kCancelledText = L"The import was cancelled.";

// Reports the share done to the caller's progress callback; a cancel ends the read.
void Progress(const dxfReadOptions& options, double share)
{
    // The share is clamped and cut down to a whole percent, so 0.756 is reported as 75. The
    // exception unwinds through whatever is running, including the parser's callbacks.
    if (options.progress && !options.progress(static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0)))
        throw ReadFault{kCancelledText, true};
}

// ---- the group stream: checked and, in a recover read, mended before the parser sees it -----

struct Group {
    int code;
    // A view into the scanned bytes, a string literal or an entry of Scanner::m_fixed; whatever it
    // points into must outlive the group.
    std::string_view value;
    // The line of the group code, counted from 1. Groups added to close a cut drawing carry 0.
    std::size_t line;
};

// Group codes whose values are read as real numbers. Check demands a finite value for each of
// them, because a NaN or infinity would otherwise travel on into the geometry.
bool IsRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 1010 && code <= 1059);
}

// Counts the parser uses to size its arrays, per entity type, with the group code of the items.
int CountedItemCode(std::string_view entity, int code)
{
    // For example, a 90 in an LWPOLYLINE announces how many 10 groups, the x values of its
    // vertices, will follow. Codes that announce nothing give 0, which Check takes as no count.
    if (entity == "LWPOLYLINE" && code == 90) return 10;
    if (entity == "SPLINE") {
        if (code == 72) return 40;
        if (code == 73) return 10;
        if (code == 74) return 11;
    }
    if (entity == "LEADER" && code == 76) return 10;
    if (entity == "HATCH" && (code == 91 || code == 93)) return 10;
    return 0;
}

// Objects that hold the file's structure together. They are never dropped as damaged, since losing
// one would leave a section, block or table open, and they are not tallied as entities.
bool IsStructural(std::string_view type)
{
    return type == "SECTION" || type == "ENDSEC" || type == "BLOCK" || type == "ENDBLK" || type == "TABLE" ||
           type == "ENDTAB" || type == "EOF" || type == "SEQEND";
}

// The entity types that become geometry; everything else is left out.
bool IsTaken(std::string_view type)
{
    // This list also decides what is reported as left out: a type that Vectoriser::Emit learns to
    // draw must be added here too, or it is still counted as missing.
    static constexpr std::string_view taken[] = {"LINE",   "CIRCLE", "ARC",    "ELLIPSE", "LWPOLYLINE", "POLYLINE",
                                                 "SPLINE", "INSERT", "3DFACE", "SOLID",   "TRACE",      "TEXT",
                                                 "MTEXT",  "ATTRIB", "DIMENSION"};
    return std::find(std::begin(taken), std::end(taken), type) != std::end(taken);
}

// The entities of the model space by type, and per block what of its content is left out.
struct Tally {
    // Every tallied model space type is counted here, taken or not, whereas the block tallies
    // below hold only what is left out.
    std::map<std::string, std::size_t> model;
    std::map<std::string, std::map<std::string, std::size_t>> blockLeftOut;
};

// Block names are matched without regard to case.
std::string Upper(std::string s)
{
    // The detour through unsigned char matters, as toupper is undefined for negative char values.
    // Only single bytes are changed, so every lookup must go through this same function to match.
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Owns the group list and edits it in place through a fixed series of passes. Apart from the
// mended counts it copies no values: they stay views into the input, so the bytes must outlive the
// scanner.
class Scanner {
public:
    Scanner(std::string_view bytes, bool recover, std::vector<dxfAuditReport>& audit)
        : m_bytes(bytes), m_recover(recover), m_audit(audit)
    {
    }

    // The mended group stream as text for the parser.
    std::string Run()
    {
        // The order matters. Check removes groups and so shifts the indices, and only then may
        // Count record positions in m_flatPolyline. ReadStyles likewise sees only what was kept.
        Tokenise();
        Check();
        Count();
        ReadStyles();
        std::string out;
        out.reserve(m_bytes.size() + 64);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            if (m_flatPolyline[i]) {
                // The call answers the index after the polyline's sequence end, and the loop adds
                // one again, hence the minus one.
                i = AppendAsLightWeight(out, i) - 1;
                continue;
            }
            Append(out, m_groups[i].code, m_groups[i].value);
        }
        return out;
    }

private:
    static void Append(std::string& out, int code, std::string_view value)
    {
        out += std::to_string(code);
        out += '\n';
        out.append(value.data(), value.size());
        out += '\n';
    }

    // A flat old-style polyline from its header at i to its sequence end, written as the
    // light-weight polyline it amounts to: the parser reads that form far faster, and takes the
    // header's elevation (its 30) only there. Answers the index after what was written.
    std::size_t AppendAsLightWeight(std::string& out, std::size_t i) const
    {
        // Header and vertices are gathered apart because the vertex count, known only after the
        // walk, has to be written before the first vertex.
        std::string head = "0\nLWPOLYLINE\n", vertices;
        std::size_t k = i + 1, count = 0;
        for (; k < m_groups.size() && m_groups[k].code != 0; ++k) {
            const Group& g = m_groups[k];
            // The header's elevation moves from group 30 to 38, the code the light-weight form
            // uses. Flags are masked to the bits 1 and 128, so a spline-fit closed polyline with
            // 70 = 5 is written with 70 = 1.
            if (g.code == 30) Append(head, 38, g.value);
            else if (g.code == 70) Append(head, 70, std::to_string(std::atoi(std::string(g.value).c_str()) & (1 | 128)));
            else if (g.code == 8 || g.code == 5 || g.code == 62 || g.code == 39 || (g.code >= 210 && g.code <= 230))
                Append(head, g.code, g.value);
        }
        // Takes only x, y and bulge from each vertex. Control frame vertices are already gone,
        // because Check ran DropSplineFrames before.
        while (k < m_groups.size() && m_groups[k].code == 0 && m_groups[k].value == "VERTEX") {
            ++count;
            for (++k; k < m_groups.size() && m_groups[k].code != 0; ++k)
                if (m_groups[k].code == 10 || m_groups[k].code == 20 || m_groups[k].code == 42)
                    Append(vertices, m_groups[k].code, m_groups[k].value);
        }
        // The sequence end and its own groups are swallowed, since the light-weight form has none.
        // If it is absent, the walk stops at the next object, which is then written as usual.
        if (k < m_groups.size() && m_groups[k].code == 0 && m_groups[k].value == "SEQEND")
            for (++k; k < m_groups.size() && m_groups[k].code != 0;) ++k;
        out += head;
        // Must come before the vertices, as the parser sizes its vertex array from this count.
        Append(out, 90, std::to_string(count));
        out += vertices;
        return k;
    }

    // Strict and recover reads part here: a strict read never returns from this call, so code
    // after it is the mending done for a recover read.
    void Error(const std::wstring& name, const std::wstring& value, const std::wstring& validation,
               const std::wstring& replaced)
    {
        if (!m_recover) throw ReadFault{name + L" (" + validation + L")"};
        m_audit.push_back({true, name, value, validation, replaced});
    }

    void Tokenise()
    {
        // Lines may end in LF or CRLF, since Trim removes the carriage return. A last line without
        // a line break is still delivered.
        std::size_t pos = 0, line = 0;
        auto next = [&](std::string_view& out) {
            if (pos >= m_bytes.size()) return false;
            std::size_t e = m_bytes.find('\n', pos);
            if (e == std::string_view::npos) e = m_bytes.size();
            out = Trim(m_bytes.substr(pos, e - pos));
            pos = e + 1;
            ++line;
            return true;
        };
        // Marked final, because a recover read would find just as little.
        if (m_bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            throw ReadFault{L"The file is empty.", false, true};
        std::string_view codeText, value;
        bool sawEof = false;
        while (next(codeText)) {
            // A blank last line is the end of the data and not a bad group code.
            if (codeText.empty() && pos >= m_bytes.size()) break;
            std::size_t codeLine = line;
            int code = 0;
            std::string c(codeText);
            char* end = nullptr;
            long v = std::strtol(c.c_str(), &end, 10);
            // A group code must be a whole number from 0 to 1071 with nothing after it. Checking
            // where strtol stopped refuses text such as "10x".
            bool codeOk = !c.empty() && end && *end == '\0' && v >= 0 && v <= 1071;
            // After a bad code, or a code without its value line, it is no longer known which
            // lines are codes and which are values, so scanning stops and the rest counts as cut
            // off.
            if (!codeOk || !next(value)) {
                m_cutAt = codeLine;
                break;
            }
            code = static_cast<int>(v);
            m_groups.push_back({code, value, codeLine});
            // Kept in step with m_groups, one entry for each group. The min is needed because pos
            // ends one past the data when the last line has no line break.
            m_remainingAt.push_back(m_bytes.size() - std::min(pos, m_bytes.size()));
            if (code == 0 && value == "EOF") {
                sawEof = true;
                break;
            }
        }
        if (!sawEof) {
            // Still 0 when the lines simply ran out, in which case the last line read is the place
            // to report.
            if (m_cutAt == 0) m_cutAt = line;
            std::wstring where = L"line " + std::to_wstring(m_cutAt);
            if (!m_recover) throw ReadFault{L"The drawing is cut short at " + where + L"."};
            // Drop the last, possibly incomplete, object and close what is open.
            std::size_t lastStart = m_groups.size();
            // Searches backwards for the start of the last object, as its remaining groups may be
            // the ones that were cut off.
            for (std::size_t i = m_groups.size(); i-- > 0;)
                if (m_groups[i].code == 0) {
                    lastStart = i;
                    break;
                }
            std::wstring lost;
            // A structural object is kept even when it comes last, so that the closing marks below
            // still match what is open.
            if (lastStart < m_groups.size() && !IsStructural(m_groups[lastStart].value)) {
                lost = Wide(std::string(m_groups[lastStart].value));
                m_groups.resize(lastStart);
            }
            // Replays the structure to learn what is still open at the cut. The end of a section
            // also closes any block or table left open inside it.
            bool inSection = false, inBlock = false, inTable = false;
            for (const auto& g : m_groups) {
                if (g.code != 0) continue;
                if (g.value == "SECTION") inSection = true;
                else if (g.value == "ENDSEC") inSection = inBlock = inTable = false;
                else if (g.value == "BLOCK") inBlock = true;
                else if (g.value == "ENDBLK") inBlock = false;
                else if (g.value == "TABLE") inTable = true;
                else if (g.value == "ENDTAB") inTable = false;
            }
            // Closed from the inside out. A cut within a block, for example, adds ENDBLK, ENDSEC
            // and EOF.
            if (inTable) m_groups.push_back({0, "ENDTAB", 0});
            if (inBlock) m_groups.push_back({0, "ENDBLK", 0});
            if (inSection) m_groups.push_back({0, "ENDSEC", 0});
            m_groups.push_back({0, "EOF", 0});
            // Restores one entry for each group after the list was shortened and extended; Check
            // reads this list by group index.
            m_remainingAt.resize(m_groups.size(), 0);
            m_audit.push_back({true, L"The drawing is cut short at " + where,
                               lost.empty() ? L"" : lost, L"end of file marker", L"entity dropped"});
        }
    }

    // Finds broken numbers and impossible counts, then drops paper space and spline frames, and
    // compacts the list once at the end. Until that compaction the indices match m_remainingAt;
    // afterwards they do not.
    void Check()
    {
        std::vector<Group> kept;
        kept.reserve(m_groups.size());
        std::size_t objStart = 0;
        std::string_view type;
        // Marks by index and not by erasing, so that the passes below can all use the same
        // positions.
        std::vector<bool> drop(m_groups.size(), false);
        // Item counts of each object, for checking the counts it declares.
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            if (g.code == 0) {
                objStart = i;
                type = g.value;
                continue;
            }
            if (IsRealCode(g.code)) {
                std::string v(g.value);
                double d = std::strtod(v.c_str(), nullptr);
                if (!std::isfinite(d)) {
                    Error(L"A coordinate is not a finite number at line " + std::to_wstring(g.line),
                          Wide(v), L"finite number", IsStructural(type) ? L"0" : L"entity dropped");
                    // Structure must survive, so its bad number becomes 0, as does one before any
                    // object has started. An entity with a bad coordinate is marked whole, from
                    // its 0 group up to the next.
                    if (IsStructural(type) || objStart == 0) g.value = "0";
                    else
                        for (std::size_t k = objStart; k < m_groups.size() && (k == objStart || m_groups[k].code != 0);
                             ++k)
                            drop[k] = true;
                }
            }
            if (int item = CountedItemCode(type, g.code)) {
                std::string v(g.value);
                long long n = std::strtoll(v.c_str(), nullptr, 10);
                // Every item takes at least two short lines of the file.
                long long room = static_cast<long long>(m_remainingAt[i] / 4);
                // With 400 bytes left there is room for at most 100 items of 4 bytes each. A
                // larger or negative count is replaced by the number of matching groups actually
                // found, so the parser never sizes an array from it.
                if (n < 0 || n > room) {
                    std::size_t actual = 0;
                    for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
                        if (m_groups[k].code == item) ++actual;
                    Error(L"A count is larger than the data that follows at line " + std::to_wstring(g.line),
                          Wide(v), L"at most " + std::to_wstring(room), std::to_wstring(actual));
                    // The group keeps only a view of the new text. A std::list never moves its
                    // elements, so views of earlier entries stay valid as more are added.
                    m_fixed.push_back(std::to_string(actual));
                    g.value = m_fixed.back();
                }
            }
        }
        DropPaperSpace(drop);
        DropSplineFrames(drop);
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            if (!drop[i]) kept.push_back(m_groups[i]);
        // From here on m_groups holds only what the parser will see.
        m_groups.swap(kept);
    }

    // Tallies the entities by type (the parts of old-style polylines and block attributes' definitions
    // aside), and reads MINSERT, which the parser does not know, as the INSERT it extends.
    void Count()
    {
        std::string section, block;
        std::string_view object;
        // Sized for the compacted list, so it must not be filled before Check has run.
        m_flatPolyline.assign(m_groups.size(), false);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            // The name follows its 0 group, which is why the current object is remembered. The
            // block name is put in upper case to match the key that Vectoriser::Insert looks up.
            if (g.code == 2 && object == "SECTION") section = g.value;
            else if (g.code == 2 && object == "BLOCK") block = Upper(std::string(g.value));
            if (g.code == 0) object = g.value;
            if (g.code != 0 || (section != "ENTITIES" && section != "BLOCKS")) continue;
            // Done before the tally, for polylines in the model space and in blocks alike.
            if (g.value == "POLYLINE") MarkFlatPolyline(i);
            // Rewritten in the group itself, so both the tally and the text for the parser say
            // INSERT.
            if (g.value == "MINSERT") g.value = "INSERT";
            const std::string_view type = g.value;
            // Vertices belong to the polyline already counted and must not appear as entities of
            // their own.
            if (IsStructural(type) || type == "VERTEX" || type == "ATTDEF") continue;
            std::string name(type);
            // Flag 16 or 64 in the header marks a mesh. The changed name is not among the taken
            // types, so meshes are reported as left out while ordinary polylines are not.
            if (type == "POLYLINE")
                for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
                    if (m_groups[k].code == 70 && (std::atoi(std::string(m_groups[k].value).c_str()) & (16 | 64)))
                        name = "POLYLINE mesh";
            // A dimension's definition points are never drawn: nothing of what the drawing shows is lost.
            if (name == "POINT" && IsOnDefpoints(i)) continue;
            const bool taken = IsTaken(name);
            // Block content is stored by block and added later, once for each reference drawn,
            // since a block that is never inserted loses nothing.
            if (section == "ENTITIES") ++m_tally.model[name];
            else if (!taken) ++m_tally.blockLeftOut[block][name];
        }
    }

    // Looks at the object's own groups only, stopping at the next 0 group. An object that names no
    // layer answers false.
    bool IsOnDefpoints(std::size_t i) const
    {
        for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
            if (m_groups[k].code == 8) return Upper(std::string(Trim(m_groups[k].value))) == "DEFPOINTS";
        return false;
    }

    // The text styles of the STYLE table by upper-case name: the TrueType family and its weight and
    // slant come from the style's extended data, when the drawing program wrote them.
    void ReadStyles()
    {
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            if (m_groups[i].code != 0 || m_groups[i].value != "STYLE") continue;
            std::string name;
            dxfTextStyle style;
            for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k) {
                const Group& g = m_groups[k];
                const std::string v(Trim(g.value));
                if (g.code == 2) name = Upper(v);
                else if (g.code == 3) style.fontFile = v;
                else if (g.code == 41) style.widthFactor = std::strtod(v.c_str(), nullptr);
                else if (g.code == 50) style.oblique = std::strtod(v.c_str(), nullptr);
                else if (g.code == 1000 && style.family.empty()) style.family = dxfTextOutlines::Decode(v);
                else if (g.code == 1071) {
                    // The flags are single bits: 16777216 alone means italic, 33554432 alone bold,
                    // and 50331648, their sum, both.
                    const long flags = std::strtol(v.c_str(), nullptr, 10);
                    style.italic = (flags & 0x01000000) != 0;
                    style.bold = (flags & 0x02000000) != 0;
                }
            }
            // A style without a name could never be looked up. If a name occurs twice, the later
            // style replaces the earlier.
            if (!name.empty()) m_styles[name] = style;
        }
    }

    // A polyline header at i that is neither 3D nor a mesh.
    void MarkFlatPolyline(std::size_t i)
    {
        // Bit 8 means 3D, and 16 and 64 mean meshes. A header without a 70 group has none of them
        // and counts as flat.
        for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
            if (m_groups[k].code == 70 && (std::atoi(std::string(m_groups[k].value).c_str()) & (8 | 16 | 64))) return;
        m_flatPolyline[i] = true;
    }

    // The control frame of a spline-fit polyline (vertices flagged 16) is not drawn: the fit
    // vertices are its curve.
    void DropSplineFrames(std::vector<bool>& drop) const
    {
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            if (m_groups[i].code != 0 || m_groups[i].value != "VERTEX") continue;
            std::size_t end = i + 1;
            bool frame = false;
            for (; end < m_groups.size() && m_groups[end].code != 0; ++end)
                if (m_groups[end].code == 70) frame = (std::atoi(std::string(m_groups[end].value).c_str()) & 16) != 0;
            // Marks the vertex from its 0 group up to, but not including, the next object.
            if (frame) std::fill(drop.begin() + static_cast<std::ptrdiff_t>(i), drop.begin() + static_cast<std::ptrdiff_t>(end), true);
        }
    }

    // Only the model space is imported: the entities of the ENTITIES section that belong to paper
    // space (group 67 set) are left out.
    void DropPaperSpace(std::vector<bool>& drop) const
    {
        // Needed because group 67 is judged only inside ENTITIES; elsewhere it is left alone.
        bool inEntities = false;
        std::size_t start = 0;
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const Group& g = m_groups[i];
            if (g.code == 0) {
                start = i;
                if (g.value == "ENDSEC") inEntities = false;
            } else if (g.code == 2 && i > 0 && m_groups[i - 1].code == 0 && m_groups[i - 1].value == "SECTION") {
                inEntities = g.value == "ENTITIES";
            } else if (inEntities && g.code == 67 && Trim(g.value) == "1") {
                // Goes back to the object's start, as group 67 comes after groups that have
                // already been passed.
                for (std::size_t k = start; k < m_groups.size() && (k == start || m_groups[k].code != 0); ++k)
                    drop[k] = true;
            }
        }
    }

    std::string_view m_bytes;
    bool m_recover;
    std::vector<dxfAuditReport>& m_audit;
    std::vector<Group> m_groups;
    // For each group, how many bytes of the file follow it. Valid only until Check compacts the
    // groups.
    std::vector<std::size_t> m_remainingAt;
    // 0 as long as no bad group has stopped the scan.
    std::size_t m_cutAt = 0;
    // Texts of corrected counts, held here because groups only view their values.
    std::list<std::string> m_fixed;
    Tally m_tally;
    std::vector<bool> m_flatPolyline;  // headers of polylines handed over in the light-weight form
    std::map<std::string, dxfTextStyle> m_styles;

public:
    const Tally& GetTally() const { return m_tally; }
    const std::map<std::string, dxfTextStyle>& GetStyles() const { return m_styles; }
};

}  // namespace

// ---- the drawing as the parser hands it over --------------------------------------------------

namespace {

enum class Kind { Line, Pline, Pline3d, Circle, Arc, Ellipse, Spline, Insert, Face, Text, MText, Dimension };

// What a text entity says and how it is placed (TEXT and block attributes in the entity's plane,
// MTEXT in world coordinates with its own direction).
struct TextData {
    std::vector<std::wstring> lines;
    std::string style;
    double height = 1.0;
    double widthFactor = 0.0;   // 0: the style's
    std::optional<double> oblique;  // degrees; absent: the style's
    double rotation = 0.0;      // degrees
    int horizontal = 0;
    int vertical = 0;
    gePoint3 second;
    bool backwards = false;
    bool upsideDown = false;
    gePoint3 direction;         // MTEXT: the x direction in world coordinates, or zero
    double lineSpacing = 0.0;
    double wrapWidth = 0.0;
};

// One record for every kind, so the meaning of the shared fields depends on the kind. Angles are
// stored in radians except within TextData. Points are as the file gives them; the normal says
// which plane they lie in and is set to z for kinds given in world coordinates.
struct Entity {
    Kind kind = Kind::Line;
    const char* type = "";  // the DXF name, for messages
    std::wstring layer;
    gePoint3 normal{0, 0, 1};
    std::vector<gePoint3> points;   // vertices, control points, face corners
    // For a spline this holds the knots, followed by the weights if it is rational; nKnots marks
    // the border. For a polyline it holds one bulge for each vertex and must stay as long as
    // points.
    std::vector<double> values;     // bulges, knots, weights (after the knots)
    // An ellipse also borrows this list for its extrusion direction, as its only entry.
    std::vector<gePoint3> fit;      // fit points of a spline
    std::optional<gePoint3> startTangent, endTangent;
    bool closed = false;
    double elevation = 0.0;
    // Circles and arcs keep the radius in a, and arcs their start and end angles in b and c.
    // Ellipses keep the axis ratio in a and the parameter range in b and c. Splines keep the
    // degree in d.
    double a = 0, b = 0, c = 0, d = 0;  // radius and angles, ratio, degree...
    // Insert.
    std::string block;
    double sx = 1, sy = 1, sz = 1, angle = 0, colSp = 0, rowSp = 0;
    int cols = 1, rows = 1;
    std::size_t nKnots = 0;
    std::shared_ptr<const TextData> text;
};

struct Block {
    gePoint3 base;
    std::vector<Entity> entities;
};

// Receives the parser's callbacks and stores what they say without drawing. New entities go to
// m_target, which is the model or the block being defined. A polyline or spline arrives in pieces,
// so it stays open while its vertices, knots and control points come in, and Finish completes it.
// Finish must run once more after the parse, to close the last one.
class Collector : public DL_CreationAdapter {
public:
    std::vector<std::pair<std::wstring, uint32_t>> layers;
    std::map<std::string, Block> blocks;
    std::vector<Entity> model;
    // Called as each entity starts.
    std::function<void()> onEntity;
    // The drawing units of the header ($INSUNITS); 0 when it names none.
    int units = 0;

    void addLayer(const DL_LayerData& data) override
    {
        Finish();
        DL_Attributes at = getAttributes();
        uint32_t colour;
        int rgb = at.getColor24();
        // The parser gives 0xRRGGBB while layers hold red in the lowest byte, so red and blue
        // change places: 0xFF8000 becomes 0x0080FF. A negative value means no true colour was
        // given, and the index applies.
        if (rgb >= 0)
            colour = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        else
            colour = dxfReader::AciToRgb(std::abs(at.getColor()));
        // White is stored as black, which covers colour index 7 as well as indexes that AciToRgb
        // does not know.
        if (colour == 0xFFFFFF) colour = 0;
        layers.emplace_back(Wide(data.name), colour);
    }
    void addBlock(const DL_BlockData& data) override
    {
        Finish();
        // A block defined twice keeps its last definition, because its entities are cleared. The
        // pointer taken below stays valid as more blocks are added, since std::map does not move
        // its values.
        Block& b = blocks[Upper(data.name)];
        b.base = gePoint3(data.bpx, data.bpy, data.bpz);
        b.entities.clear();
        m_target = &b.entities;
    }
    void endBlock() override
    {
        Finish();
        // Without this, the entities of the model space would be added to the last block.
        m_target = &model;
    }
    // The parser calls this after every object, not only at the end of a section, so also between
    // an old-style polyline's header and its vertices: such a polyline stays open until its
    // sequence ends or the next entity starts.
    void endSection() override
    {
        if (!m_open || m_target->empty() || !IsPolyline(m_target->back().kind)) Finish();
    }
    void endEntity() override {}
    void endSequence() override { Finish(); }

    void addLine(const DL_LineData& d) override
    {
        Entity& e = Start(Kind::Line, "LINE");
        e.points = {gePoint3(d.x1, d.y1, d.z1), gePoint3(d.x2, d.y2, d.z2)};
        // Start has set the normal from the extrusion; it is overridden because Emit would
        // otherwise turn points that are already in world coordinates.
        e.normal = gePoint3(0, 0, 1);  // world coordinates
    }
    void addCircle(const DL_CircleData& d) override
    {
        Entity& e = Start(Kind::Circle, "CIRCLE");
        e.points = {gePoint3(d.cx, d.cy, d.cz)};
        e.a = d.radius;
    }
    void addArc(const DL_ArcData& d) override
    {
        Entity& e = Start(Kind::Arc, "ARC");
        e.points = {gePoint3(d.cx, d.cy, d.cz)};
        e.a = d.radius;
        e.b = d.angle1 * std::numbers::pi / 180;
        e.c = d.angle2 * std::numbers::pi / 180;
    }
    void addEllipse(const DL_EllipseData& d) override
    {
        Entity& e = Start(Kind::Ellipse, "ELLIPSE");
        // The second point is the end of the major axis relative to the centre, so it is a vector
        // and not a position.
        e.points = {gePoint3(d.cx, d.cy, d.cz), gePoint3(d.mx, d.my, d.mz)};
        e.normal = gePoint3(0, 0, 1);  // world coordinates; the extrusion gives the minor axis side
        const double* n = getExtrusion()->getDirection();
        e.fit = {gePoint3(n[0], n[1], n[2])};
        e.a = d.ratio;
        e.b = d.angle1;
        e.c = d.angle2;
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        if (d.flags & (16 | 64)) {  // meshes: not taken
            Finish();
            // The vertices of a mesh still arrive one by one. Without this flag they would be
            // offered to the entity before it.
            m_skipVertices = true;
            return;
        }
        Entity& e = Start((d.flags & 8) ? Kind::Pline3d : Kind::Pline, "POLYLINE");
        if (e.kind == Kind::Pline3d) e.normal = gePoint3(0, 0, 1);
        e.closed = (d.flags & 1) != 0;
        // addVertex stores each vertex's own z; this value is used later for vertices whose z is
        // 0.
        e.elevation = d.elevation;
        m_open = true;
    }
    void addVertex(const DL_VertexData& d) override
    {
        // A vertex is accepted only while a polyline is open, so strays cannot lengthen an entity
        // that is already complete.
        if (m_skipVertices || !m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        if (!IsPolyline(e.kind)) return;
        e.points.emplace_back(d.x, d.y, d.z);
        e.values.push_back(d.bulge);
    }
    void addSpline(const DL_SplineData& d) override
    {
        Entity& e = Start(Kind::Spline, "SPLINE");
        e.normal = gePoint3(0, 0, 1);
        e.d = d.degree;
        e.closed = (d.flags & 1) != 0;
        // Absent tangents read as zero.
        const gePoint3 start(d.tangentStartX, d.tangentStartY, d.tangentStartZ);
        const gePoint3 end(d.tangentEndX, d.tangentEndY, d.tangentEndZ);
        if (start.Length() > 0) e.startTangent = start;
        if (end.Length() > 0) e.endTangent = end;
        // Keeps the spline open for the knots, control points and fit points, which arrive in
        // calls of their own.
        m_open = true;
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        if (!m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        e.points.emplace_back(d.x, d.y, d.z);
        // Weights wait here, as the knots go into the same values list and must come first. Finish
        // joins them.
        m_weights.push_back(d.w);
    }
    void addKnot(const DL_KnotData& d) override
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().values.push_back(d.k);
    }
    void addFitPoint(const DL_FitPointData& d) override
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().fit.emplace_back(d.x, d.y, d.z);
    }
    void addInsert(const DL_InsertData& d) override
    {
        Entity& e = Start(Kind::Insert, "INSERT");
        e.block = Upper(d.name);
        e.points = {gePoint3(d.ipx, d.ipy, d.ipz)};
        e.sx = d.sx;
        e.sy = d.sy;
        e.sz = d.sz;
        e.angle = d.angle * std::numbers::pi / 180;
        // An array has at least one row and one column, so missing or negative numbers still draw
        // the block once.
        e.cols = std::max(1, d.cols);
        e.rows = std::max(1, d.rows);
        e.colSp = d.colSp;
        e.rowSp = d.rowSp;
    }
    void add3dFace(const DL_3dFaceData& d) override { Face(d, true, "3DFACE"); }
    void addSolid(const DL_SolidData& d) override { Face(d, false, "SOLID"); }
    void addTrace(const DL_TraceData& d) override { Face(d, false, "TRACE"); }
    void addText(const DL_TextData& d) override { Text(d, "TEXT"); }
    void addAttribute(const DL_AttributeData& d) override
    {
        // Invisible attributes are not shown.
        if (dxf && (dxf->getIntValue(70, 0) & 1)) {
            // Closes whatever is open before returning, as Start would have done for a visible
            // attribute.
            Finish();
            return;
        }
        Text(d, "ATTRIB");
    }
    void addMTextChunk(const std::string& chunk) override { m_chunks += chunk; }
    void addMText(const DL_MTextData& d) override
    {
        // Long text arrives as chunks first and its last piece in the entity itself. The store is
        // emptied at once, so the next MTEXT does not begin with this one's words.
        std::string all = m_chunks + d.text;
        m_chunks.clear();
        Entity& e = Start(Kind::MText, "MTEXT");
        auto data = std::make_shared<TextData>();
        data->lines = dxfTextOutlines::MTextLines(dxfTextOutlines::Decode(all));
        data->style = Upper(d.style);
        data->height = d.height;
        data->rotation = dxf ? dxf->getRealValue(50, 0.0) : 0.0;
        // Taken only when the file really gives a direction; the zero vector tells
        // Vectoriser::Text to work from the rotation instead.
        data->direction = dxf && (dxf->hasValue(11) || dxf->hasValue(21)) ? gePoint3(d.dirx, d.diry, d.dirz) : gePoint3(0, 0, 0);
        const int attach = std::clamp(d.attachmentPoint, 1, 9);
        // Attachment points run 1 to 9 in rows from the top left. Point 5 gives horizontal 1 and
        // vertical 2, the middle; point 7 gives 0 and 1, the bottom left.
        data->horizontal = (attach - 1) % 3;
        data->vertical = 3 - (attach - 1) / 3;
        // Lines are five thirds of the text height apart, times the factor: height 3 gives 5. A
        // missing or negative factor counts as 1.
        data->lineSpacing = d.height * 5.0 / 3.0 * (d.lineSpacingFactor > 0 ? d.lineSpacingFactor : 1.0);
        data->wrapWidth = d.width > 0 ? d.width : 0.0;
        // Set to 1 and not 0, so the width factor of the style is not applied to MTEXT.
        data->widthFactor = 1.0;
        e.points = {gePoint3(d.ipx, d.ipy, d.ipz)};
        e.text = std::move(data);
    }
    void addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData&) override { Dimension(d); }
    void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData&) override { Dimension(d); }
    void addDimRadial(const DL_DimensionData& d, const DL_DimRadialData&) override { Dimension(d); }
    void addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData&) override { Dimension(d); }
    void addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData&) override { Dimension(d); }
    void addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData&) override { Dimension(d); }
    void addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData&) override { Dimension(d); }
    void setVariableInt(const std::string& key, int value, int) override
    {
        if (key == "$INSUNITS") units = value;
    }

    // Completes the open polyline or spline and resets the state that gathers its pieces. Calling
    // it with nothing open does no harm, which is why every callback that starts something new may
    // call it first.
    void Finish()
    {
        if (m_open && !m_target->empty()) {
            Entity& e = m_target->back();
            if (e.kind == Kind::Spline) {
                e.nKnots = e.values.size();
                bool rational = false;
                for (double w : m_weights) rational = rational || w != 1.0;
                // Weights are kept only when one differs from 1 and there is one for each control
                // point. A cubic with 4 points and 8 knots then has 12 values instead of 8, and
                // that length is how Vectoriser::Spline recognises a rational curve.
                if (rational && m_weights.size() == e.points.size())
                    e.values.insert(e.values.end(), m_weights.begin(), m_weights.end());
            }
        }
        m_weights.clear();
        m_open = false;
        m_skipVertices = false;
    }

    // The parser, for the groups its entity records leave out (oblique angle, a dimension's block).
    DL_Dxf* dxf = nullptr;

private:
    static bool IsPolyline(Kind kind) { return kind == Kind::Pline || kind == Kind::Pline3d; }

    void Text(const DL_TextData& d, const char* type)
    {
        Entity& e = Start(Kind::Text, type);
        auto data = std::make_shared<TextData>();
        data->lines = {dxfTextOutlines::PlainText(dxfTextOutlines::Decode(d.text))};
        data->style = Upper(d.style);
        data->height = d.height;
        data->widthFactor = d.xScaleFactor;
        // Left unset when the group is missing, so that an explicit 0 can override a slant in the
        // style.
        if (dxf && dxf->hasValue(51)) data->oblique = dxf->getRealValue(51, 0.0);
        data->rotation = dxf ? dxf->getRealValue(50, 0.0) : 0.0;
        data->horizontal = d.hJustification;
        data->vertical = d.vJustification;
        data->backwards = (d.textGenerationFlags & 2) != 0;
        data->upsideDown = (d.textGenerationFlags & 4) != 0;
        // Justified text is placed by its second point; the first is only where the drawing
        // program last put it.
        const bool justified = d.hJustification != 0 || d.vJustification != 0;
        // Horizontal modes 3 and 5 stretch the text between both points, so the first point stays
        // the anchor and the second is passed along as well.
        const bool between = d.hJustification == 3 || d.hJustification == 5;
        gePoint3 first(d.ipx, d.ipy, d.ipz), second(d.apx, d.apy, d.apz);
        e.points = {justified && !between ? second : first};
        data->second = second;
        e.text = std::move(data);
    }

    void Dimension(const DL_DimensionData&)
    {
        Entity& e = Start(Kind::Dimension, "DIMENSION");
        // Its picture is the anonymous block it names, in world coordinates.
        e.block = dxf ? Upper(dxf->getStringValue(2, "")) : std::string();
        e.normal = gePoint3(0, 0, 1);
        // At the origin, with the default scale and angle, so the block's picture keeps the
        // coordinates it was drawn in.
        e.points = {gePoint3(0, 0, 0)};
    }

    Entity& Start(Kind kind, const char* type)
    {
        // Called before anything is added, since the callback may throw to cancel the read.
        if (onEntity) onEntity();
        Finish();
        // The reference returned stays valid only until the next entity is added, because the
        // vector may then move its contents.
        m_target->emplace_back();
        Entity& e = m_target->back();
        e.kind = kind;
        e.type = type;
        const std::string& layer = attributes.getLayer();
        // Neighbouring entities often share a layer, so the conversion to wide text is repeated
        // only when the name changes.
        if (layer != m_lastLayer) {
            m_lastLayer = layer;
            m_lastLayerWide = Wide(layer);
        }
        e.layer = m_lastLayerWide;
        const double* n = getExtrusion()->getDirection();
        e.normal = gePoint3(n[0], n[1], n[2]);
        return e;
    }
    void Face(const DL_TraceData& d, bool face, const char* type)
    {
        Entity& e = Start(Kind::Face, type);
        if (face) e.normal = gePoint3(0, 0, 1);
        // A solid's corners run 1, 2, 4, 3 around its outline.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            int k = face ? i : order[i];
            gePoint3 p(d.x[k], d.y[k], d.z[k]);
            // A corner equal to the one before it is skipped, so a triangle written with its last
            // corner repeated ends up with three points.
            if (!e.points.empty() && p.x == e.points.back().x && p.y == e.points.back().y &&
                p.z == e.points.back().z)
                continue;
            e.points.push_back(p);
        }
    }

    // Never null: it points to the model, or to the entities of the block between addBlock and
    // endBlock.
    std::vector<Entity>* m_target = &model;
    std::vector<double> m_weights;
    std::string m_chunks;  // the MTEXT value's leading pieces
    std::string m_lastLayer;
    std::wstring m_lastLayerWide;
    bool m_open = false;
    bool m_skipVertices = false;
};

}  // namespace

// ---- the vectoriser: entities with their block references into primitives --------------------

namespace {

// Walks the collected entities and draws each through a transform that combines its own plane, the
// block references around it and the unit scale. Circles, arcs and bulged polylines are passed on
// exactly while the transform keeps circles round, and are cut into chords otherwise. Splines and
// distorted curves become polylines within the allowed deviation, and text becomes outlines.
class Vectoriser {
public:
    Vectoriser(const Collector& drawing, const Tally& tally, const std::map<std::string, dxfTextStyle>& styles,
               dxfGeometrySink& sink, const dxfReadOptions& options, std::vector<dxfAuditReport>& audit,
               std::size_t& count)
        : m_drawing(drawing), m_tally(tally), m_styles(styles), m_sink(sink), m_options(options), m_audit(audit),
          m_count(count)
    {
        // Starts with what the model space itself leaves out. Insert adds block content as
        // references are met.
        for (const auto& [type, n] : tally.model)
            if (!IsTaken(type)) m_leftOut[type] += n;
    }

    // scale takes the drawing units into the job's.
    void Run(double scale)
    {
        const Xf root = Xf::Scale(scale, scale, scale);
        const std::size_t n = m_drawing.model.size();
        for (std::size_t i = 0; i < n; ++i) {
            // This pass is the second half of the read: entity 2 of 4 reports 75 percent.
            if (m_options.progress) Progress(m_options, 0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(n));
            Emit(m_drawing.model[i], root, std::wstring(), 0);
        }
    }

    // What was left out by type, block content once per reference.
    const std::map<std::string, std::size_t>& LeftOut() const { return m_leftOut; }

private:
    // A strict read throws here; a recover read returns, and the caller must then abandon the
    // entity, as the audit entry says it was dropped.
    void Fault(const std::wstring& name, const std::wstring& value, const std::wstring& validation)
    {
        if (!m_options.recover) throw ReadFault{name};
        m_audit.push_back({true, name, value, validation, L"entity dropped"});
    }

    void Count()
    {
        // Counts calls to the sink and not points. The limit holds in recover reads too, because
        // nested block arrays can multiply a small file enormously.
        if (++m_count > m_options.maxPrimitives)
            throw ReadFault{L"The drawing holds more than " + std::to_wstring(m_options.maxPrimitives) +
                            L" pieces of geometry."};
    }

    void Layer(const std::wstring& name)
    {
        // The flag tells "no layer set yet" from a layer with an empty name, so the first call
        // always reaches the sink.
        if (m_hasLayer && name == m_layer) return;
        m_hasLayer = true;
        m_layer = name;
        m_sink.SetCurrentLayer(name);
    }

    // Parameter steps for a curve of the given radius (in drawing units, before the transform).
    int Steps(double sweep, double radius, const Xf& t) const
    {
        double r = radius * t.MaxScale();
        double dev = m_options.deviation;
        // A curve no larger than the deviation needs no accuracy, so a quarter turn per step is
        // enough. The negated test also catches NaN, for which the acos below would have no
        // meaning.
        if (!(r > dev)) return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))));
        // The angle whose chord strays from the arc by exactly the deviation. With radius 10 and
        // deviation 0.01 this is about 0.0894, so a full circle takes 71 steps.
        double step = 2.0 * std::acos(1.0 - dev / r);
        double n = std::ceil(std::fabs(sweep) / step);
        // The bounds give at least one step and keep the conversion to int within range.
        return static_cast<int>(std::clamp(n, 1.0, 1e6));
    }

    template <typename F>
    void Curve(F at, double t0, double t1, double radius, const Xf& t, bool closed)
    {
        int n = Steps(t1 - t0, radius, t);
        std::vector<gePoint3> pts;
        pts.reserve(static_cast<std::size_t>(n) + 1);
        // The last step uses t1 itself, so rounding cannot move the end point.
        for (int i = 0; i <= n; ++i) pts.push_back(t.Apply(at(i == n ? t1 : t0 + (t1 - t0) * i / n)));
        // Start and end are made identical, as cos and sin of a full turn do not return exactly to
        // the start.
        if (closed) pts.back() = pts.front();
        Out(pts);
    }

    // Drops polylines with fewer than two points, and refuses the whole polyline as soon as one
    // point is out of range. It is counted only once it is sure to be drawn.
    void Out(const std::vector<gePoint3>& pts)
    {
        if (pts.size() < 2) return;
        for (const gePoint3& p : pts)
            if (!Within(p)) return;
        Count();
        m_sink.PolylineOut(pts);
    }

    // Whether everything within reach of p lies inside the range a job can hold; otherwise the
    // entity being drawn is refused like a damaged one. NaN fails too.
    bool Within(const gePoint3& p, double reach = 0.0)
    {
        const double limit = dxfReader::MaxCoordinate;
        // Written so that a comparison with NaN is false and falls through to the fault.
        if (std::fabs(p.x) + reach < limit && std::fabs(p.y) + reach < limit && std::fabs(p.z) + reach < limit)
            return true;
        char text[32];
        std::snprintf(text, sizeof text, "%g", std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) + reach);
        const std::wstring at = Wide(text), type = Wide(m_current->type);
        Fault((std::wcschr(L"AEIOU", type[0]) ? L"An " : L"A ") + type + L" reaches " + at +
                  L" from the origin, beyond the range a job can hold",
              at, L"less than " + Wide(std::to_string(static_cast<long>(limit))));
        return false;
    }

    // The same for the arc from a to b with a bulge: it keeps within its chord's half length of the
    // chord's middle when it is at most a half circle, else within its height.
    bool WithinArc(const gePoint3& a, const gePoint3& b, double bulge)
    {
        const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
        // With half a chord of 1, a bulge of 0.5 is checked within 1 of the middle, while a bulge
        // of 2, more than a half circle, is checked within 2, the height of its arc.
        return Within(gePoint3((a.x + b.x) / 2, (a.y + b.y) / 2, a.z), half * std::max(1.0, std::fabs(bulge)));
    }

    void Emit(const Entity& e, const Xf& parent, const std::wstring& insertLayer, int depth)
    {
        m_current = &e;
        // Inside a block, entities on layer "0" take the layer of the reference, and all others
        // keep their own. The resolved name is passed down, so it also carries through nested
        // blocks.
        std::wstring layer = (depth > 0 && e.layer == L"0" && !insertLayer.empty()) ? insertLayer : e.layer;
        // Entity coordinates go through the entity's own plane first and then the parent. For
        // kinds whose normal is z the second factor is the identity.
        Xf t = parent * Xf::Ocs(e.normal);
        double scale = 1.0;
        bool mirrored = false;
        bool similar = t.PlanSimilarity(scale, mirrored);
        switch (e.kind) {
        case Kind::Line:
            Layer(layer);
            Out({t.Apply(e.points[0]), t.Apply(e.points[1])});
            break;
        case Kind::Pline3d: {
            Layer(layer);
            std::vector<gePoint3> pts;
            for (const auto& p : e.points) pts.push_back(t.Apply(p));
            // The 3D form has no closed flag at the sink, so the first point is repeated.
            if (e.closed && !pts.empty()) pts.push_back(pts.front());
            Out(pts);
            break;
        }
        case Kind::Pline:
            Layer(layer);
            Polyline(e, t, similar, mirrored);
            break;
        case Kind::Circle: {
            Layer(layer);
            gePoint3 c = e.points[0];
            double r = e.a;
            if (similar) {
                // The centre plus the radius must stay in range, as checking the centre alone
                // would let a huge circle pass.
                if (!Within(t.Apply(c), r * scale)) break;
                Count();
                m_sink.CircleProc(t.Apply(c), r * scale, gePoint3(0, 0, 1));
            } else {
                Curve([&](double a) { return gePoint3(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z); }, 0,
                      2 * std::numbers::pi, r, t, true);
            }
            break;
        }
        case Kind::Arc: {
            Layer(layer);
            gePoint3 c = e.points[0];
            double r = e.a;
            // From 350 to 10 degrees the difference is -340, which becomes a sweep of 20.
            double sweep = std::fmod(e.c - e.b, 2 * std::numbers::pi);
            if (sweep < 0) sweep += 2 * std::numbers::pi;
            if (similar) {
                // The start direction carries the transform's scale, so it is not a unit vector,
                // and radial needs only the unscaled radius.
                gePoint3 v = t.ApplyVector(gePoint3(std::cos(e.b), std::sin(e.b), 0));
                const gePoint3 centre = t.Apply(c), radial = v * r;
                const double turn = mirrored ? -sweep : sweep;
                const gePoint3 end(centre.x + radial.x * std::cos(turn) - radial.y * std::sin(turn),
                                   centre.y + radial.x * std::sin(turn) + radial.y * std::cos(turn), centre.z);
                // An arc of at most a half circle is judged by its chord and bulge. A very flat
                // arc may have a centre far out of range while the arc itself lies well within it.
                const bool inRange = sweep > 0 && sweep <= std::numbers::pi
                                         ? WithinArc(centre + radial, end, std::tan(turn / 4))
                                         : Within(centre, r * scale);
                if (!inRange) break;
                Count();
                // A mirrored plan reverses the turning sense, so the sweep changes sign while the
                // start direction is already mirrored.
                m_sink.ArcProc(t.Apply(c), r * scale, gePoint3(0, 0, 1), v, mirrored ? -sweep : sweep);
            } else {
                if (sweep == 0) sweep = 2 * std::numbers::pi;
                Curve([&](double a) { return gePoint3(c.x + r * std::cos(a), c.y + r * std::sin(a), c.z); }, e.b,
                      e.b + sweep, r, t, sweep == 2 * std::numbers::pi);
            }
            break;
        }
        case Kind::Ellipse: {
            Layer(layer);
            gePoint3 c = e.points[0], m = e.points[1];
            gePoint3 n = e.fit.empty() ? gePoint3(0, 0, 1) : e.fit[0];
            double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (!(nl > 0)) n = gePoint3(0, 0, 1), nl = 1;
            n = gePoint3(n.x / nl, n.y / nl, n.z / nl);
            // The minor axis is the normal crossed with the major axis, times the ratio. A normal
            // pointing down therefore flips the side on which the parameter advances.
            gePoint3 minor(e.a * (n.y * m.z - n.z * m.y), e.a * (n.z * m.x - n.x * m.z), e.a * (n.x * m.y - n.y * m.x));
            double t0 = e.b, t1 = e.c;
            while (t1 <= t0) t1 += 2 * std::numbers::pi;
            // A range of a whole turn is closed exactly. The tolerance allows for an end parameter
            // written with rounded digits.
            bool full = std::fabs(t1 - t0 - 2 * std::numbers::pi) < 1e-9;
            double major = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
            Curve([&](double a) {
                double ca = std::cos(a), sa = std::sin(a);
                return gePoint3(c.x + m.x * ca + minor.x * sa, c.y + m.y * ca + minor.y * sa,
                                c.z + m.z * ca + minor.z * sa);
            }, t0, t1, major, t, full);
            break;
        }
        case Kind::Spline:
            Layer(layer);
            Spline(e, t);
            break;
        case Kind::Face: {
            Layer(layer);
            std::vector<gePoint3> pts;
            // The face list starts with its corner count, followed by the indices: a triangle
            // gives 3, 0, 1, 2.
            std::vector<int32_t> faces{static_cast<int32_t>(e.points.size())};
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                pts.push_back(t.Apply(e.points[i]));
                faces.push_back(static_cast<int32_t>(i));
            }
            // all_of stops at the first corner out of range, so a face is reported only once.
            if (!std::all_of(pts.begin(), pts.end(), [&](const gePoint3& p) { return Within(p); })) break;
            if (pts.size() >= 2) {
                Count();
                m_sink.ShellProc(pts, faces);
            }
            break;
        }
        case Kind::Insert:
            Insert(e, t, layer, depth);
            break;
        case Kind::Dimension:
            // A dimension without its picture block has nothing to draw.
            if (e.block.empty() || !m_drawing.blocks.count(e.block)) ++m_leftOut["DIMENSION"];
            else Insert(e, t, layer, depth);
            break;
        case Kind::Text:
        case Kind::MText:
            Layer(layer);
            // Gets both transforms, since TEXT is placed in the entity's plane and MTEXT in the
            // parent's coordinates.
            Text(e, parent, t);
            break;
        }
    }

    void Polyline(const Entity& e, const Xf& t, bool similar, bool mirrored)
    {
        if (e.points.empty()) return;
        auto ocs = [&](std::size_t i) {
            gePoint3 p = e.points[i];
            // The flat forms keep their height in the header; a vertex with a z of its own keeps
            // that instead.
            if (p.z == 0) p.z = e.elevation;
            return p;
        };
        if (similar) {
            std::vector<dxfVertex> v;
            v.reserve(e.points.size());
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                gePoint3 w = t.Apply(ocs(i));
                // The bulge is the tangent of a quarter of the sweep, positive when
                // counter-clockwise, so mirroring changes its sign.
                v.push_back({w.x, w.y, mirrored ? -e.values[i] : e.values[i]});
                if (!Within(w)) return;
            }
            const std::size_t n = v.size();
            // A closed polyline has one more segment, from the last vertex back to the first,
            // which the modulo below provides.
            for (std::size_t i = 0; i + 1 < n || (e.closed && i < n); ++i) {
                const dxfVertex &a = v[i], &b = v[(i + 1) % n];
                if (!WithinArc(gePoint3(a.x, a.y, 0), gePoint3(b.x, b.y, 0), a.bulge)) return;
            }
            Count();
            m_sink.PlineProc(v, e.closed, gePoint3(0, 0, 1), t.Apply(ocs(0)).z);
            return;
        }
        // A distorting transform: bulged segments become elliptical, so tessellate.
        std::vector<gePoint3> pts{t.Apply(ocs(0))};
        std::size_t n = e.points.size();
        // An open polyline with n vertices has n - 1 segments; n is at least 1 here.
        std::size_t segs = e.closed ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            gePoint3 a = ocs(i), b = ocs((i + 1) % n);
            double bulge = e.values[i];
            if (bulge == 0) {
                pts.push_back(t.Apply(b));
                continue;
            }
            double chord = std::hypot(b.x - a.x, b.y - a.y);
            // For a segment from (0, 0) to (2, 0) with bulge 0.5 the sweep is about 1.855 and the
            // radius 1.25. The offset below is 0.75, which puts the centre at (1, 0.75), at
            // distance 1.25 from both ends.
            double sweep = 4 * std::atan(bulge);
            double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
            double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
            // The signed distance of the centre from the chord's middle, to the left of the
            // direction of travel. It is 0 for a half circle and changes sides with the sign of
            // the bulge.
            double off = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
            double cx = (a.x + b.x) / 2 - uy * off, cy = (a.y + b.y) / 2 + ux * off;
            double a0 = std::atan2(a.y - cy, a.x - cx);
            int steps = Steps(sweep, r, t);
            for (int k = 1; k <= steps; ++k) {
                double ang = a0 + sweep * k / steps;
                // The last step takes the vertex itself, so the next segment starts exactly where
                // this one ends.
                pts.push_back(k == steps ? t.Apply(b) : t.Apply(gePoint3(cx + r * std::cos(ang), cy + r * std::sin(ang), a.z)));
            }
        }
        Out(pts);
    }

    // Evaluates the spline at u by de Boor's scheme. The caller must have checked that there are
    // as many knots as points plus degree plus one, since the indices are not checked here.
    static gePoint3 DeBoor(const Entity& e, int p, double u, bool rational)
    {
        const auto& k = e.values;
        int n = static_cast<int>(e.points.size());
        // Finds the knot span holding u, stopping at the last one, n - 1, so that a u at the end
        // of the range still has its p + 1 control points.
        int s = p;
        while (s < n - 1 && u >= k[static_cast<std::size_t>(s + 1)]) ++s;
        // Points are carried as x, y, z times weight plus the weight, so rational and plain curves
        // share one calculation and the division comes last.
        std::vector<std::array<double, 4>> d(static_cast<std::size_t>(p + 1));
        for (int j = 0; j <= p; ++j) {
            const gePoint3& q = e.points[static_cast<std::size_t>(j + s - p)];
            double w = rational ? e.values[e.nKnots + static_cast<std::size_t>(j + s - p)] : 1.0;
            d[static_cast<std::size_t>(j)] = {q.x * w, q.y * w, q.z * w, w};
        }
        // Each round blends neighbouring points, with j running downwards so that d[j - 1] still
        // holds the value of the round before.
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                double lo = k[static_cast<std::size_t>(j + s - p)], hi = k[static_cast<std::size_t>(j + 1 + s - r)];
                // Repeated knots give a span of zero width, for which the factor is set to 0 to
                // avoid a division by zero.
                double a = hi - lo != 0 ? (u - lo) / (hi - lo) : 0.0;
                for (int c = 0; c < 4; ++c)
                    d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                        (1 - a) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
                        a * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
            }
        const auto& r = d[static_cast<std::size_t>(p)];
        double w = r[3] != 0 ? r[3] : 1.0;
        return {r[0] / w, r[1] / w, r[2] / w};
    }

    // Subdivides [t0, t1] until the middle of every piece lies within the deviation of its chord.
    template <typename F>
    void Refine(F at, double t0, const gePoint3& p0, double t1, const gePoint3& p1, int depth, double dev,
                std::vector<gePoint3>& out)
    {
        double tm = (t0 + t1) / 2;
        gePoint3 pm = at(tm);
        double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        double len2 = dx * dx + dy * dy + dz * dz;
        double ex = pm.x - p0.x, ey = pm.y - p0.y, ez = pm.z - p0.z;
        double dist2;
        // The distance is measured at right angles to the chord. If both ends coincide there is no
        // chord, and the distance to that point is used instead.
        if (len2 > 0) {
            double f = (ex * dx + ey * dy + ez * dz) / len2;
            double qx = ex - f * dx, qy = ey - f * dy, qz = ez - f * dz;
            dist2 = qx * qx + qy * qy + qz * qz;
        } else {
            dist2 = ex * ex + ey * ey + ez * ez;
        }
        // The first three levels always split, giving at least 8 pieces, because the middle of an
        // S-shaped curve can lie right on its chord. Depth 18 bounds the work when the deviation
        // cannot be reached.
        if (depth < 18 && (depth < 3 || dist2 > dev * dev)) {
            Refine(at, t0, p0, tm, pm, depth + 1, dev, out);
            Refine(at, tm, pm, t1, p1, depth + 1, dev, out);
        } else {
            // Only the end of a piece is added, so the caller must have put in the very first
            // point.
            out.push_back(p1);
        }
    }

    void Spline(const Entity& e, const Xf& t)
    {
        // Checked before the subdivision, so a control or fit point out of range refuses the
        // spline without computing it.
        for (const auto* points : {&e.points, &e.fit})
            for (const gePoint3& p : *points)
                if (!Within(t.Apply(p))) return;
        // The subdivision runs in the spline's own units, so the deviation is scaled back: at a
        // scale of 25.4 a deviation of 0.01 becomes about 0.0004.
        double dev = m_options.deviation / std::max(1e-12, t.MaxScale());
        std::vector<gePoint3> pts;
        int p = static_cast<int>(e.d);
        std::size_t n = e.points.size();
        // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. If the numbers do not agree,
        // the fit points are tried, and only without those is the spline a fault.
        if (n >= 2 && p >= 1 && e.nKnots == n + static_cast<std::size_t>(p) + 1) {
            bool rational = e.values.size() == e.nKnots + n;
            auto at = [&](double u) { return DeBoor(e, p, u, rational); };
            const auto& k = e.values;
            // The curve is defined from knot p to knot n; the knots outside only shape its ends.
            double lo = k[static_cast<std::size_t>(p)], hi = k[n];
            gePoint3 prev = at(lo);
            pts.push_back(prev);
            for (std::size_t s = static_cast<std::size_t>(p); s < n; ++s) {
                double a = std::max(lo, k[s]), b = std::min(hi, k[s + 1]);
                // Repeated knots make empty spans, which add no points.
                if (!(b > a)) continue;
                gePoint3 end = at(b == hi ? std::nextafter(hi, lo) : b);
                if (b == hi) end = DeBoorEnd(e, p, rational);
                Refine(at, a, prev, b, end, 0, dev, pts);
                prev = end;
            }
        } else if (e.fit.size() >= 2) {
            const auto pieces = dxfFitSpline::Pieces(e.fit, e.closed, e.startTangent, e.endTangent);
            // The start has to be added here, as Refine gives only the ends of pieces.
            if (!pieces.empty()) pts.push_back(pieces.front()[0]);
            for (const auto& piece : pieces)
                Refine([&](double u) { return dxfFitSpline::PointAt(piece, u); }, 0.0, piece[0], 1.0, piece[3], 0, dev,
                       pts);
        } else {
            Fault(L"A spline has knots that do not match its control points", std::to_wstring(e.nKnots),
                  std::to_wstring(n + static_cast<std::size_t>(std::max(p, 0)) + 1));
            return;
        }
        // Transformed only after the subdivision, so all points come from the same untransformed
        // curve.
        for (auto& q : pts) q = t.Apply(q);
        Out(pts);
    }

    static gePoint3 DeBoorEnd(const Entity& e, int p, bool rational)
    {
        // A clamped spline ends at its last control point; otherwise evaluate just inside the end.
        const auto& k = e.values;
        std::size_t n = e.points.size();
        bool clamped = true;
        // Clamped means the last p + 1 knots, from n on, are all equal.
        for (int i = 0; i <= p; ++i) clamped = clamped && k[n + static_cast<std::size_t>(i)] == k[n];
        if (clamped) return e.points.back();
        return DeBoor(e, p, std::nextafter(k[n], k[static_cast<std::size_t>(p)]), rational);
    }

    // Draws a block reference by emitting the block's entities once for each cell of its row and
    // column array. Dimensions come here too, for their picture block. The checks come first, so
    // that m_stack holds only blocks really being drawn.
    void Insert(const Entity& e, const Xf& t, const std::wstring& layer, int depth)
    {
        std::wstring name = Wide(e.block);
        auto it = m_drawing.blocks.find(e.block);
        if (it == m_drawing.blocks.end()) {
            Fault(L"Block \"" + name + L"\" is not defined", name, L"defined block");
            return;
        }
        // The stack lists the blocks open around this reference. It catches direct and indirect
        // loops, such as A inserting B inserting A, which would otherwise recurse to the nesting
        // limit.
        if (std::find(m_stack.begin(), m_stack.end(), e.block) != m_stack.end()) {
            Fault(L"Block \"" + name + L"\" inserts itself", name, L"block not inserting itself");
            return;
        }
        if (depth >= dxfReader::MaxNesting) {
            Fault(L"Blocks are nested deeper than " + std::to_wstring(dxfReader::MaxNesting), name,
                  L"at most " + std::to_wstring(dxfReader::MaxNesting) + L" levels");
            return;
        }
        // A reference flattened to nothing draws nothing, and its content is not tallied as left
        // out.
        if (e.sx == 0 || e.sy == 0) return;
        // A block with 2 HATCH entities, inserted as 3 rows by 4 columns, adds 24 to the HATCH
        // tally.
        if (auto left = m_tally.blockLeftOut.find(e.block); left != m_tally.blockLeftOut.end())
            for (const auto& [type, n] : left->second) m_leftOut[type] += n * static_cast<std::size_t>(e.rows * e.cols);
        const Block& b = it->second;
        m_stack.push_back(e.block);
        const gePoint3& ip = e.points[0];
        Xf placed = t * Xf::Translate(ip.x, ip.y, ip.z) * Xf::RotateZ(e.angle);
        // Points are moved so that the base point is the origin, and then scaled. A z scale of 0
        // is taken as 1.
        Xf local = Xf::Scale(e.sx, e.sy, e.sz == 0 ? 1 : e.sz) * Xf::Translate(-b.base.x, -b.base.y, -b.base.z);
        for (int r = 0; r < e.rows; ++r)
            for (int c = 0; c < e.cols; ++c) {
                // With base (1, 0), scale 2, a quarter turn and insertion at (10, 0), the point
                // (2, 0) goes to (1, 0), (2, 0), (0, 2) and (10, 2). The cell shift comes between
                // scale and rotation, so the spacing turns with the reference but is not scaled by
                // it.
                Xf full = placed * Xf::Translate(c * e.colSp, r * e.rowSp, 0) * local;
                for (const Entity& child : b.entities) Emit(child, full, layer, depth + 1);
            }
        m_stack.pop_back();
    }

    // Text as the closed outlines of its glyphs, each a closed polyline.
    void Text(const Entity& e, const Xf& parent, const Xf& t)
    {
        const TextData& d = *e.text;
        const auto style = m_styles.find(d.style);
        // A style the drawing does not define falls back to default values instead of being a
        // fault.
        const dxfTextStyle fontStyle = style != m_styles.end() ? style->second : dxfTextStyle{};
        dxfTextPlacement p;
        p.lines = d.lines;
        p.height = d.height;
        // The entity's own factor wins, then the style's, then 1; zero or negative values count as
        // not given.
        p.widthFactor = d.widthFactor > 0 ? d.widthFactor : (fontStyle.widthFactor > 0 ? fontStyle.widthFactor : 1.0);
        p.oblique = d.oblique ? *d.oblique : fontStyle.oblique;
        p.horizontal = d.horizontal;
        p.vertical = d.vertical;
        p.backwards = d.backwards;
        p.upsideDown = d.upsideDown;
        p.lineSpacing = d.lineSpacing;
        p.wrapWidth = d.wrapWidth;
        const gePoint3& at = e.points[0];
        // TEXT lies in its entity's plane, where the anchor is; MTEXT is placed in world
        // coordinates along its own direction.
        Xf place = t;
        double z = at.z;
        if (e.kind == Kind::MText) {
            const Xf ocs = Xf::Ocs(e.normal);
            gePoint3 x = d.direction;
            // Without a usable direction, the rotation is applied within the plane of the text's
            // normal.
            if (!(x.Length() > 1e-12)) {
                const double a = d.rotation * std::numbers::pi / 180.0;
                x = ocs.ApplyVector(gePoint3(std::cos(a), std::sin(a), 0));
            }
            const gePoint3 n = ocs.ApplyVector(gePoint3(0, 0, 1));
            // Made a unit vector because Frame expects one; otherwise the length of the direction
            // would scale the text.
            x = x * (1.0 / x.Length());
            // Built from parent and not from t: the insertion point is in world coordinates
            // already, and the plane's turn is contained in the frame.
            place = parent * Xf::Translate(at.x, at.y, at.z) * Xf::Frame(x, n);
            // The height is already part of the translation and must not be added twice.
            z = 0.0;
        } else {
            p.anchor = gePoint2(at.x, at.y);
            p.second = gePoint2(d.second.x, d.second.y);
            p.rotation = d.rotation * std::numbers::pi / 180.0;
        }
        // Outlines are built in the text's own units, so the deviation is divided by the scale
        // still to come.
        const double tolerance = m_options.deviation / std::max(1e-12, place.MaxScale());
        for (const auto& outline : m_text.Build(fontStyle, p, tolerance)) {
            std::vector<dxfVertex> v;
            v.reserve(outline.size());
            double elevation = 0.0;
            for (const gePoint2& q : outline) {
                const gePoint3 w = place.Apply(gePoint3(q.x, q.y, z));
                if (!Within(w)) return;
                // A polyline at the sink has one elevation, taken from the first point of the
                // outline.
                if (v.empty()) elevation = w.z;
                v.push_back({w.x, w.y, 0.0});
            }
            Count();
            m_sink.PlineProc(v, true, gePoint3(0, 0, 1), elevation);
        }
    }

    const Collector& m_drawing;
    const Tally& m_tally;
    const std::map<std::string, dxfTextStyle>& m_styles;
    dxfTextOutlines m_text;
    std::map<std::string, std::size_t> m_leftOut;
    // The entity being drawn, set by Emit and read by Within to name the type in its message.
    const Entity* m_current = nullptr;
    dxfGeometrySink& m_sink;
    const dxfReadOptions& m_options;
    std::vector<dxfAuditReport>& m_audit;
    // Belongs to the reader, so the count can still be read there after a fault has ended the
    // pass.
    std::size_t& m_count;
    std::vector<std::string> m_stack;
    std::wstring m_layer;
    bool m_hasLayer = false;
};

// HSV with hue in degrees, value and saturation from 0 to 1, as r + 256 g + 65536 b.
uint32_t Hsv(double hue, double sat, double val)
{
    double c = val * sat;
    double h = hue / 60.0;
    // The second strongest channel, which rises and falls between 0 and c within each pair of 60
    // degree sectors.
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    // Added to all three channels, so that the strongest one reaches val.
    double m = val - c;
    auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return q(r + m) | (q(g + m) << 8) | (q(b + m) << 16);
}

}  // namespace

uint32_t dxfReader::AciToRgb(int index)
{
    static const uint32_t base[10] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                      0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    // Index 0, negative indexes and those above 255 name no colour of their own and give white.
    if (index <= 0 || index > 255) return 0xFFFFFF;
    if (index < 10) return base[index];
    if (index >= 250) {
        static const uint32_t grey[6] = {51, 91, 132, 173, 214, 255};
        uint32_t g = grey[index - 250];
        return g | (g << 8) | (g << 16);
    }
    // From 10 on, each ten indexes share a hue, 15 degrees apart. Within them each pair steps down
    // in brightness, and odd ones have half the saturation. Index 52 gives hue 60, brightness 0.8
    // and full saturation, so red and green are 204 and blue is 0.
    int i = index - 10;
    double hue = (i / 10) * 15.0;
    static const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    double val = values[(i % 10) / 2];
    double sat = (i % 2) ? 0.5 : 1.0;
    return Hsv(hue, sat, val);
}

double dxfReader::MillimetresPerUnit(int units)
{
    // The drawing units of the header, in their order there; 0 is unitless.
    static constexpr double mm[] = {0,        25.4,    304.8,   1609344.0, 1.0,    10.0,    1000.0,
                                    1e6,      25.4e-6, 0.0254,  914.4,     1e-7,   1e-6,    1e-3,
                                    100.0,    1e4,     1e5,     1e12,      1.495978707e14, 9.4607304725808e18,
                                    3.0856775814913673e19, 1200.0 / 3937.0 * 1000.0};
    // Answers 0 for unitless and for numbers outside the table, which ReadBuffer takes as "do not
    // scale".
    return units > 0 && units < static_cast<int>(std::size(mm)) ? mm[units] : 0.0;
}

const wchar_t* dxfReader::UnitName(int units)
{
    static constexpr const wchar_t* names[] = {
        L"",           L"inches",      L"feet",        L"miles",       L"millimetres",       L"centimetres",
        L"metres",     L"kilometres",  L"microinches", L"mils",        L"yards",             L"angstroms",
        L"nanometres", L"micrometres", L"decimetres",  L"decametres",  L"hectometres",       L"gigametres",
        L"astronomical units",         L"light years", L"parsecs",     L"US survey feet"};
    // Runs parallel to the table in MillimetresPerUnit: both must keep the same order and length,
    // or a drawing is scaled by one unit and described by another.
    return units > 0 && units < static_cast<int>(std::size(names)) ? names[units] : L"";
}

bool dxfReader::IsDwg(std::string_view bytes)
{
    // A DWG file starts with the letters AC and four digits. A DXF text starts with a group code,
    // so the two cannot be confused.
    if (bytes.size() < 6 || bytes[0] != 'A' || bytes[1] != 'C') return false;
    for (std::size_t i = 2; i < 6; ++i)
        if (bytes[i] < '0' || bytes[i] > '9') return false;
    return true;
}

bool dxfReader::ReadBuffer(std::string_view bytes, dxfGeometrySink& sink, const dxfReadOptions& options)
{
    // All results of the previous read are cleared first, so the getters describe this read even
    // when it fails early.
    m_reason.clear();
    m_audit.clear();
    m_primitives = 0;
    m_cancelled = false;
    m_final = false;
    m_units = 0;
    m_unitScale = 1.0;
    m_found.clear();
    m_leftOut.clear();
    if (IsDwg(bytes)) {
        m_reason = L"DWG drawings cannot be read; save the drawing as DXF and import that.";
        // Final, because a recover read would meet the same format again.
        m_final = true;
        return false;
    }
    std::string screened;
    // A refusal here ends the read before the sink has received anything.
    if (auto refused = dxfScreenLongLines(bytes, options.recover, screened, m_audit)) {
        m_reason = *refused;
        return false;
    }
    try {
        Scanner scanner(bytes, options.recover, m_audit);
        std::string text = scanner.Run();
        Collector drawing;
        DL_Dxf dxf;
        drawing.dxf = &dxf;
        std::istringstream in(text);
        if (options.progress) {
            // The parse is the first half of the read, measured by how far into the text it is.
            // The size is kept by value: the parse runs after this block has ended.
            const double size = static_cast<double>(std::max<std::size_t>(text.size(), 1));
            drawing.onEntity = [&, size] {
                // At the end of the text tellg answers -1, which is reported as the whole first
                // half done.
                const std::streamoff at = in.tellg();
                Progress(options, at < 0 ? 0.5 : 0.5 * static_cast<double>(at) / size);
            };
        }
        if (!dxf.in(in, &drawing)) throw ReadFault{L"The file is not a DXF drawing."};
        // Completes a polyline or spline that is still open when the text ends; without this a
        // rational spline would lose its weights.
        drawing.Finish();
        m_units = drawing.units;
        const double unit = MillimetresPerUnit(m_units);
        // A drawing in feet is scaled by 304.8 for a metric job, and by 304.8 / 25.4 = 12 for one
        // in inches. Unknown or missing units leave the scale at 1.
        m_unitScale = unit > 0 ? unit / (options.metric ? 1.0 : 25.4) : 1.0;
        // Removes a rounding remainder, so that callers may compare with exactly 1.0.
        if (std::fabs(m_unitScale - 1.0) < 1e-12) m_unitScale = 1.0;
        // Layers come before all geometry, so those without entities reach the sink as well. A
        // fault in the pass below leaves the sink with what it has been given so far.
        for (const auto& [name, colour] : drawing.layers) sink.AddLayer(name, colour);
        Vectoriser vectoriser(drawing, scanner.GetTally(), scanner.GetStyles(), sink, options, m_audit, m_primitives);
        vectoriser.Run(m_unitScale);
        // Filled only when every pass has succeeded; after a failure both tallies stay empty.
        m_found = scanner.GetTally().model;
        m_leftOut = vectoriser.LeftOut();
    } catch (const ReadFault& fault) {
        m_reason = fault.reason;
        m_cancelled = fault.cancelled;
        m_final = fault.final;
        return false;
    } catch (const std::bad_alloc&) {
        m_reason = L"There is not enough memory to read the drawing.";
        return false;
    }
    return true;
}

bool dxfReader::ReadFile(const std::string& path, dxfGeometrySink& sink, const dxfReadOptions& options)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        m_reason = L"The file cannot be opened.";
        m_audit.clear();
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // The view points into the stream's own buffer, so the stream has to live until ReadBuffer
    // returns.
    return ReadBuffer(bytes.view(), sink, options);
}
