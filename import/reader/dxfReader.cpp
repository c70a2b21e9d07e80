#include "import/reader/dxfReader.h"

#include "import/reader/dxfFitSpline.h"
#include "import/reader/dxfLongLines.h"
#include "import/reader/dxfTextOutlines.h"
#include "util/utLargeAllocator.h"
#include "util/utStringConv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

namespace {


std::wstring Wide(const std::string& s) { return utUtf8ToWide(s); }


// ---- affine transforms in 3D ---------------------------------------------------------------

struct Xf {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    gePoint3 Apply(const gePoint3& p) const
    {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    gePoint3 ApplyVector(const gePoint3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Xf operator*(const Xf& o) const
    {
        Xf r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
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
        if (!(len > 1e-12)) return {};
        gePoint3 n(n0.x / len, n0.y / len, n0.z / len);
        if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0) return {};
        gePoint3 ax;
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
        double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
        double l1 = std::hypot(a, c), l2 = std::hypot(b, d);
        double dot = a * b + c * d;
        if (!(l1 > 0) || std::fabs(l1 - l2) > 1e-9 * std::max(l1, l2) || std::fabs(dot) > 1e-9 * l1 * l2)
            return false;
        scale = l1;
        mirrored = (a * d - b * c) < 0;
        return true;
    }
    double MaxScale() const
    {
        double s = 0;
        for (int c = 0; c < 3; ++c) s = std::max(s, std::hypot(m[0][c], m[1][c], m[2][c]));
        return s;
    }
};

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
    if (options.progress && !options.progress(static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0)))
        throw ReadFault{kCancelledText, true};
}

// ---- numbers as a drawing writes them ------------------------------------------------------

enum class Num { Number, NotFinite, NotANumber };

// A plain decimal ("-12.5", "0.000123", "7.") of at most 19 digits, read without the library: its
// digits as a whole number no larger than 2^53 and ten to the power of its places after the point
// (at most 22) are both exact doubles, so their quotient is rounded once, to the double the library
// reads. False for every other form, which the library then reads.
bool ParsePlainDecimal(std::string_view s, double& out)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0, places = -1;  // -1 until the point
    for (; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 19) return false;
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            if (places >= 0) ++places;
        } else if (c == '.' && places < 0) {
            places = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || digits > (uint64_t(1) << 53) || places > 22) return false;
    const double v = static_cast<double>(digits) / kTens[places < 0 ? 0 : places];
    out = negative ? -v : v;
    return true;
}

// A real value: the whole text is one number, a decimal comma taken for a point and a leading
// plus sign allowed. NotFinite for what reads as an infinity or NaN, NotANumber for the rest.
Num ParseReal(std::string_view v, double& out)
{
    char buffer[64];
    if (v.find(',') != std::string_view::npos && v.size() < sizeof buffer) {
        std::copy(v.begin(), v.end(), buffer);
        std::replace(buffer, buffer + v.size(), ',', '.');
        v = std::string_view(buffer, v.size());
    }
    std::string_view s = v;
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    if (ParsePlainDecimal(s, out)) return Num::Number;
    const char* const end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    if (ec == std::errc() && ptr == end) return std::isfinite(out) ? Num::Number : Num::NotFinite;
    // Out of range, or not wholly a number: what the C library reads of it decides. A tiny value
    // comes back as the nearest the type holds, a huge one as infinite.
    const std::string text(v);
    char* stop = nullptr;
    const double d = std::strtod(text.c_str(), &stop);
    if (!std::isfinite(d)) return Num::NotFinite;
    if (ec == std::errc::result_out_of_range && ptr == end) {
        out = d;
        return Num::Number;
    }
    return Num::NotANumber;
}

// An integer value read as the C library reads one: leading digits with their sign, the rest
// ignored, saturated at the type's limits. digits tells whether there were any.
long ParseLong(std::string_view v, bool* digits = nullptr)
{
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    const std::size_t first = i;
    unsigned long long magnitude = 0;
    bool over = false;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - 9) / 10) over = true;
        else magnitude = magnitude * 10 + static_cast<unsigned>(v[i] - '0');
    }
    if (digits) *digits = i > first;
    if (i == first) return 0;
    constexpr unsigned long long maxPositive = static_cast<unsigned long long>(std::numeric_limits<long>::max());
    if (negative) {
        if (over || magnitude > maxPositive + 1) return std::numeric_limits<long>::min();
        return magnitude == maxPositive + 1 ? std::numeric_limits<long>::min() : -static_cast<long>(magnitude);
    }
    if (over || magnitude > maxPositive) return std::numeric_limits<long>::max();
    return static_cast<long>(magnitude);
}

// ---- the group stream: checked and, in a recover read, mended before the parser sees it -----

struct Group;
using GroupList = std::vector<Group, utLargeAllocator<Group>>;

// One group of the drawing; packed small, since a large drawing holds millions.
struct Group {
    Group(int c, std::string_view v, std::size_t l)
        : value(v), code(c), line(static_cast<uint32_t>(std::min<std::size_t>(l, UINT32_MAX)))
    {
    }
    std::string_view value;
    int code;
    uint32_t line;
};

// The codes of whole numbers the import reads (flags, counts, colours).
bool IsIntegerCode(int code) { return (code >= 60 && code <= 99) || (code >= 420 && code <= 429); }

bool IsRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 1010 && code <= 1059);
}

// Counts that size an entity's lists, per entity type, with the group code of the items.
// Asked for every group of the drawing: the code rules out nearly all of them before any name is
// compared.
int CountedItemCode(std::string_view entity, int code)
{
    switch (code) {
    case 90: return entity == "LWPOLYLINE" ? 10 : 0;
    case 72: return entity == "SPLINE" ? 40 : 0;
    case 73: return entity == "SPLINE" ? 10 : 0;
    case 74: return entity == "SPLINE" ? 11 : 0;
    case 76: return entity == "LEADER" ? 10 : 0;
    case 91:
    case 93: return entity == "HATCH" ? 10 : 0;
    default: return 0;
    }
}

bool IsStructural(std::string_view type)
{
    return type == "SECTION" || type == "ENDSEC" || type == "BLOCK" || type == "ENDBLK" || type == "TABLE" ||
           type == "ENDTAB" || type == "EOF" || type == "SEQEND";
}

// The entity types that become geometry; everything else is left out.
bool IsTaken(std::string_view type)
{
    static constexpr std::string_view taken[] = {"LINE",   "CIRCLE", "ARC",    "ELLIPSE", "LWPOLYLINE", "POLYLINE",
                                                 "SPLINE", "INSERT", "3DFACE", "SOLID",   "TRACE",      "TEXT",
                                                 "MTEXT",  "ATTRIB", "DIMENSION"};
    return std::find(std::begin(taken), std::end(taken), type) != std::end(taken);
}

// The entities of the model space by type, and per block what of its content is left out.
struct Tally {
    std::map<std::string, std::size_t> model;
    std::map<std::string, std::map<std::string, std::size_t>> blockLeftOut;
};

// Block names are matched without regard to case.
std::string Upper(std::string s)
{
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

class Scanner {
public:
    Scanner(std::string_view bytes, bool recover, std::vector<dxfAuditReport>& audit)
        : m_bytes(bytes), m_recover(recover), m_audit(audit)
    {
    }

    // The mended group stream for the parser.
    GroupList Run()
    {
        Tokenise();
        Check();
        Count();
        ReadStyles();
        if (std::find(m_flatPolyline.begin(), m_flatPolyline.end(), true) == m_flatPolyline.end())
            return std::move(m_groups);
        GroupList out;
        out.reserve(m_groups.size() + 8);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            if (m_flatPolyline[i]) {
                i = AppendAsLightWeight(out, i) - 1;
                continue;
            }
            out.push_back(m_groups[i]);
        }
        return out;
    }

    // How many entities the drawing has at most.
    std::size_t ObjectCount() const { return m_objects; }

    // Whether the drawing holds a NUL byte: the parser then ends each value at the first one.
    bool HasNul() const { return m_hasNul; }

private:
    std::string_view Made(std::string value)
    {
        m_fixed.push_back(std::move(value));
        return m_fixed.back();
    }

    // A flat old-style polyline from its header at i to its sequence end, handed over as the
    // light-weight polyline it amounts to: that form takes the header's elevation (its 30) as
    // the polyline's. Answers the index after what was handed over.
    std::size_t AppendAsLightWeight(GroupList& out, std::size_t i)
    {
        out.push_back({0, "LWPOLYLINE", m_groups[i].line});
        std::size_t k = i + 1, count = 0;
        for (; k < m_groups.size() && m_groups[k].code != 0; ++k) {
            const Group& g = m_groups[k];
            if (g.code == 30) out.push_back({38, g.value, g.line});
            else if (g.code == 70) out.push_back({70, Made(std::to_string(static_cast<int>(ParseLong(g.value)) & (1 | 128))), g.line});
            else if (g.code == 8 || g.code == 5 || g.code == 62 || g.code == 39 || (g.code >= 210 && g.code <= 230))
                out.push_back(g);
        }
        const std::size_t countAt = out.size();
        out.push_back({90, {}, m_groups[i].line});
        while (k < m_groups.size() && m_groups[k].code == 0 && m_groups[k].value == "VERTEX") {
            ++count;
            for (++k; k < m_groups.size() && m_groups[k].code != 0; ++k)
                if (m_groups[k].code == 10 || m_groups[k].code == 20 || m_groups[k].code == 42) out.push_back(m_groups[k]);
        }
        out[countAt].value = Made(std::to_string(count));
        if (k < m_groups.size() && m_groups[k].code == 0 && m_groups[k].value == "SEQEND")
            for (++k; k < m_groups.size() && m_groups[k].code != 0;) ++k;
        return k;
    }

    void Error(const std::wstring& name, const std::wstring& value, const std::wstring& validation,
               const std::wstring& replaced)
    {
        if (!m_recover) throw ReadFault{name + L" (" + validation + L")"};
        m_audit.push_back({true, name, value, validation, replaced});
    }

    // Whether a group code line reads as a code the way the C library reads one from the line
    // (ending at a NUL byte): an optional sign and digits, nothing else, from 0 to 1071.
    bool ReadCode(std::string_view text, int& code) const
    {
        // Nearly every code line is one to four digits (its blanks trimmed).
        if (!text.empty() && text.size() <= 4) {
            int v = 0;
            std::size_t i = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
            if (i == text.size()) {
                if (v > 1071) return false;
                code = v;
                return true;
            }
        }
        if (text.empty()) return false;
        if (m_hasNul) text = text.substr(0, text.find('\0'));
        bool digits = false;
        const long v = ParseLong(text, &digits);
        if (!digits) {
            // Nothing read: only an empty text counts as read whole, as code 0.
            code = 0;
            return text.empty();
        }
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
        if (text[i] == '+' || text[i] == '-') ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i != text.size() || v < 0 || v > 1071) return false;
        code = static_cast<int>(v);
        return true;
    }

    void Tokenise()
    {
        const char* const data = m_bytes.data();
        const std::size_t size = m_bytes.size();
        std::size_t pos = 0, line = 0;
        auto next = [&](std::string_view& out) {
            if (pos >= size) return false;
            const void* found = std::memchr(data + pos, '\n', size - pos);
            const std::size_t e = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
            out = Trim(std::string_view(data + pos, e - pos));
            pos = e + 1;
            ++line;
            return true;
        };
        if (m_bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            throw ReadFault{L"The file is empty.", false, true};
        m_hasNul = std::memchr(data, '\0', size) != nullptr;
        // Every group takes two lines; growing the list would copy it.
        m_groups.reserve(static_cast<std::size_t>(std::count(data, data + size, '\n')) / 2 + 1);
        std::string_view codeText, value;
        bool sawEof = false;
        while (next(codeText)) {
            if (codeText.empty() && pos >= size) break;
            const std::size_t codeLine = line;
            int code = 0;
            if (!ReadCode(codeText, code) || !next(value)) {
                m_cutAt = codeLine;
                break;
            }
            m_groups.emplace_back(code, value, codeLine);
            if (code == 0) ++m_objects;
            if (code == 0 && value == "EOF") {
                sawEof = true;
                break;
            }
        }
        if (!sawEof) {
            if (m_cutAt == 0) m_cutAt = line;
            std::wstring where = L"line " + std::to_wstring(m_cutAt);
            if (!m_recover) throw ReadFault{L"The drawing is cut short at " + where + L"."};
            // Drop the last, possibly incomplete, object and close what is open.
            std::size_t lastStart = m_groups.size();
            for (std::size_t i = m_groups.size(); i-- > 0;)
                if (m_groups[i].code == 0) {
                    lastStart = i;
                    break;
                }
            std::wstring lost;
            if (lastStart < m_groups.size() && !IsStructural(m_groups[lastStart].value)) {
                lost = Wide(std::string(m_groups[lastStart].value));
                m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(lastStart), m_groups.end());
            }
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
            if (inTable) m_groups.push_back({0, "ENDTAB", 0});
            if (inBlock) m_groups.push_back({0, "ENDBLK", 0});
            if (inSection) m_groups.push_back({0, "ENDSEC", 0});
            m_groups.push_back({0, "EOF", 0});
            m_audit.push_back({true, L"The drawing is cut short at " + where,
                               lost.empty() ? L"" : lost, L"end of file marker", L"entity dropped"});
        }
    }

    void Check()
    {
        std::size_t objStart = 0;
        std::string_view type;
        std::vector<bool> drop(m_groups.size(), false);
        bool dropped = false;
        // Item counts of each object, for checking the counts it declares.
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            if (g.code == 0) {
                objStart = i;
                type = g.value;
                continue;
            }
            // A value that is no number where the code asks for one: the entity is refused (a
            // structural record gets 0 instead). Extended data is skipped unread, so only an
            // infinite number there counts.
            const wchar_t* fault = nullptr;
            const wchar_t* expected = nullptr;
            if (IsRealCode(g.code)) {
                double d = 0.0;
                const Num n = ParseReal(g.value, d);
                if (n == Num::NotFinite) {
                    fault = L"A coordinate is not a finite number at line ";
                    expected = L"finite number";
                } else if (n == Num::NotANumber && g.code < 1000) {
                    fault = L"A number is expected at line ";
                    expected = L"number";
                }
            } else if (IsIntegerCode(g.code)) {
                bool digits = false;
                ParseLong(g.value, &digits);
                if (!digits) {
                    fault = L"A whole number is expected at line ";
                    expected = L"whole number";
                }
            }
            if (fault) {
                Error(fault + std::to_wstring(g.line), Wide(std::string(g.value)), expected,
                      IsStructural(type) ? L"0" : L"entity dropped");
                if (IsStructural(type) || objStart == 0) g.value = "0";
                else
                    for (std::size_t k = objStart; k < m_groups.size() && (k == objStart || m_groups[k].code != 0); ++k)
                        drop[k] = dropped = true;
            }
            if (int item = CountedItemCode(type, g.code)) {
                const std::wstring v = Wide(std::string(g.value));
                const long long n = ParseLong(g.value);
                // Every item takes at least two short lines of the file.
                long long room = static_cast<long long>(RemainingAfter(g) / 4);
                if (n < 0 || n > room) {
                    std::size_t actual = 0;
                    for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
                        if (m_groups[k].code == item) ++actual;
                    Error(L"A count is larger than the data that follows at line " + std::to_wstring(g.line),
                          v, L"at most " + std::to_wstring(room), std::to_wstring(actual));
                    m_fixed.push_back(std::to_string(actual));
                    g.value = m_fixed.back();
                }
            }
        }
        dropped = DropPaperSpace(drop) || dropped;
        dropped = DropSplineFrames(drop) || dropped;
        // Most drawings lose nothing here: their groups are not copied over themselves.
        if (!dropped) return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            if (!drop[i]) m_groups[kept++] = m_groups[i];
        m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(kept), m_groups.end());
    }

    // Tallies the entities by type (the parts of old-style polylines and block attributes' definitions
    // aside), and reads MINSERT as the INSERT it extends.
    void Count()
    {
        std::string section, block;
        std::string_view object;
        m_flatPolyline.assign(m_groups.size(), false);
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            if (g.code == 2 && object == "SECTION") section = g.value;
            else if (g.code == 2 && object == "BLOCK") block = Upper(std::string(g.value));
            if (g.code == 0) object = g.value;
            if (g.code != 0 || (section != "ENTITIES" && section != "BLOCKS")) continue;
            if (g.value == "POLYLINE") MarkFlatPolyline(i);
            if (g.value == "MINSERT") g.value = "INSERT";
            const std::string_view type = g.value;
            if (IsStructural(type) || type == "VERTEX" || type == "ATTDEF") continue;
            std::string name(type);
            if (type == "POLYLINE")
                for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
                    if (m_groups[k].code == 70 && (std::atoi(std::string(m_groups[k].value).c_str()) & (16 | 64)))
                        name = "POLYLINE mesh";
            // A dimension's definition points are never drawn: nothing of what the drawing shows is lost.
            if (name == "POINT" && IsOnDefpoints(i)) continue;
            const bool taken = IsTaken(name);
            if (section == "ENTITIES") ++m_tally.model[name];
            else if (!taken) ++m_tally.blockLeftOut[block][name];
        }
    }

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
                    const long flags = std::strtol(v.c_str(), nullptr, 10);
                    style.italic = (flags & 0x01000000) != 0;
                    style.bold = (flags & 0x02000000) != 0;
                }
            }
            if (!name.empty()) m_styles[name] = style;
        }
    }

    // A polyline header at i that is neither 3D nor a mesh.
    void MarkFlatPolyline(std::size_t i)
    {
        for (std::size_t k = i + 1; k < m_groups.size() && m_groups[k].code != 0; ++k)
            if (m_groups[k].code == 70 && (std::atoi(std::string(m_groups[k].value).c_str()) & (8 | 16 | 64))) return;
        m_flatPolyline[i] = true;
    }

    // The control frame of a spline-fit polyline (vertices flagged 16) is not drawn: the fit
    // vertices are its curve.
    bool DropSplineFrames(std::vector<bool>& drop) const
    {
        bool dropped = false;
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            if (m_groups[i].code != 0 || m_groups[i].value != "VERTEX") continue;
            std::size_t end = i + 1;
            bool frame = false;
            for (; end < m_groups.size() && m_groups[end].code != 0; ++end)
                if (m_groups[end].code == 70) frame = (std::atoi(std::string(m_groups[end].value).c_str()) & 16) != 0;
            if (frame) {
                std::fill(drop.begin() + static_cast<std::ptrdiff_t>(i), drop.begin() + static_cast<std::ptrdiff_t>(end), true);
                dropped = true;
            }
        }
        return dropped;
    }

    // Only the model space is imported: the entities of the ENTITIES section that belong to paper
    // space (group 67 set) are left out.
    bool DropPaperSpace(std::vector<bool>& drop) const
    {
        bool dropped = false;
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
                for (std::size_t k = start; k < m_groups.size() && (k == start || m_groups[k].code != 0); ++k)
                    drop[k] = dropped = true;
            }
        }
        return dropped;
    }

    std::string_view m_bytes;
    bool m_recover;
    std::vector<dxfAuditReport>& m_audit;
    GroupList m_groups;
    std::size_t m_cutAt = 0;
    std::list<std::string> m_fixed;
    bool m_hasNul = false;
    std::size_t m_objects = 0;

    // The bytes of the file after the line of a group's value.
    std::size_t RemainingAfter(const Group& g) const
    {
        const char* data = m_bytes.data();
        const char* at = g.value.data() + g.value.size();
        if (at < data || at > data + m_bytes.size()) return 0;
        const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(data + m_bytes.size() - at));
        if (!nl) return 0;
        return static_cast<std::size_t>(data + m_bytes.size() - static_cast<const char*>(nl)) - 1;
    }
    Tally m_tally;
    std::vector<bool> m_flatPolyline;  // headers of polylines handed over in the light-weight form
    std::map<std::string, dxfTextStyle> m_styles;

public:
    const Tally& GetTally() const { return m_tally; }
    const std::map<std::string, dxfTextStyle>& GetStyles() const { return m_styles; }
};

}  // namespace

// ---- the drawing as the parser hands it over: entities and blocks ---------------------------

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

struct Entity {
    Kind kind = Kind::Line;
    const char* type = "";  // the DXF name, for messages
    const std::wstring* layer = nullptr;  // kept by the collector
    gePoint3 normal{0, 0, 1};
    std::vector<gePoint3> points;   // vertices, control points, face corners
    std::vector<double> values;     // bulges, knots, weights (after the knots)
    std::vector<gePoint3> fit;      // fit points of a spline
    std::optional<gePoint3> startTangent, endTangent;
    bool closed = false;
    double elevation = 0.0;
    double a = 0, b = 0, c = 0, d = 0;  // radius and angles, ratio, degree...
    // Insert.
    std::string block;
    double sx = 1, sy = 1, sz = 1, angle = 0, colSp = 0, rowSp = 0;
    int cols = 1, rows = 1;
    std::size_t nKnots = 0;
    std::shared_ptr<const TextData> text;
};

using EntityList = std::vector<Entity, utLargeAllocator<Entity>>;

struct Block {
    gePoint3 base;
    EntityList entities;
};

// The groups of the object being read, by code: the last value of each code wins, as a drawing
// program reading the file would take it. Codes of extended data are not kept.
class Values {
public:
    static constexpr int kCodes = 1000;

    bool Has(int code) const { return code >= 0 && code < kCodes && m_stamp[static_cast<std::size_t>(code)] == m_now; }
    std::string_view Str(int code, std::string_view def) const
    {
        return Has(code) ? m_value[static_cast<std::size_t>(code)] : def;
    }
    std::string String(int code, std::string_view def) const { return std::string(Str(code, def)); }
    double Real(int code, double def) const { return Has(code) ? ToReal(m_value[static_cast<std::size_t>(code)]) : def; }
    int Int(int code, int def) const { return Has(code) ? ToInt(m_value[static_cast<std::size_t>(code)]) : def; }
    // The lowest code present, -1 for none.
    int Lowest() const { return m_lowest; }

    void Set(int code, std::string_view value)
    {
        if (code < 0 || code >= kCodes) return;
        m_stamp[static_cast<std::size_t>(code)] = m_now;
        m_value[static_cast<std::size_t>(code)] = value;
        if (m_lowest < 0 || code < m_lowest) m_lowest = code;
    }
    void Clear()
    {
        ++m_now;
        m_lowest = -1;
    }

    static double ToReal(std::string_view v)
    {
        double d = 0.0;
        return ParseReal(v, d) == Num::Number ? d : 0.0;
    }
    static int ToInt(std::string_view v) { return static_cast<int>(ParseLong(v)); }

private:
    std::array<uint32_t, kCodes> m_stamp{};
    std::array<std::string_view, kCodes> m_value{};
    uint32_t m_now = 1;
    int m_lowest = -1;
};

// The entity attributes every object starts with.
struct Attributes {
    std::string_view layer = "0";
    int colour = 256;
    int colour24 = -1;
    gePoint3 extrusion{0, 0, 1};
};

class Collector {
public:
    std::vector<std::pair<std::wstring, uint32_t>> layers;
    std::map<std::string, Block> blocks;
    EntityList model;
    // Called as each entity starts.
    std::function<void()> onEntity;
    // The drawing units of the header ($INSUNITS); 0 when it names none.
    int units = 0;
    // The attributes and groups of the object being handed over.
    Attributes attributes;
    const Values* values = nullptr;

    void addLayer()
    {
        const std::string_view name = values->Str(2, "");
        if (name.empty()) return;
        Finish();
        uint32_t colour;
        const int rgb = attributes.colour24;
        if (rgb >= 0)
            colour = static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        else
            colour = dxfReader::AciToRgb(std::abs(attributes.colour));
        if (colour == 0xFFFFFF) colour = 0;
        layers.emplace_back(Wide(std::string(name)), colour);
    }
    void addBlock()
    {
        const std::string_view name = values->Str(2, "");
        if (name.empty()) return;
        Finish();
        Block& b = blocks[Upper(std::string(name))];
        b.base = gePoint3(values->Real(10, 0.0), values->Real(20, 0.0), values->Real(30, 0.0));
        b.entities.clear();
        m_target = &b.entities;
    }
    void endBlock()
    {
        Finish();
        m_target = &model;
    }
    // Called after every object, not only at the end of a section, so also between an old-style
    // polyline's header and its vertices: such a polyline stays open until its sequence ends or
    // the next entity starts.
    void endSection()
    {
        if (!m_open || m_target->empty() || !IsPolyline(m_target->back().kind)) Finish();
    }
    void endSequence() { Finish(); }

    void addLine()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Line, "LINE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
                    gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))};
        e.normal = gePoint3(0, 0, 1);  // world coordinates
    }
    void addCircle()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Circle, "CIRCLE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.a = v.Real(40, 0.0);
    }
    void addArc()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Arc, "ARC");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.a = v.Real(40, 0.0);
        e.b = v.Real(50, 0.0) * std::numbers::pi / 180;
        e.c = v.Real(51, 0.0) * std::numbers::pi / 180;
    }
    void addEllipse()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Ellipse, "ELLIPSE");
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
                    gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))};
        e.normal = gePoint3(0, 0, 1);  // world coordinates; the extrusion gives the minor axis side
        e.fit = {attributes.extrusion};
        e.a = v.Real(40, 1.0);
        e.b = v.Real(41, 0.0);
        e.c = v.Real(42, 2 * std::numbers::pi);
    }
    void addPolyline()
    {
        const int flags = values->Int(70, 0);
        if (flags & (16 | 64)) {  // meshes: not taken
            Finish();
            m_skipVertices = true;
            return;
        }
        Entity& e = Start((flags & 8) ? Kind::Pline3d : Kind::Pline, "POLYLINE");
        if (e.kind == Kind::Pline3d) e.normal = gePoint3(0, 0, 1);
        e.closed = (flags & 1) != 0;
        e.elevation = values->Real(38, 0.0);
        m_open = true;
    }
    void addVertex(double x, double y, double z, double bulge)
    {
        if (m_skipVertices || !m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        if (!IsPolyline(e.kind)) return;
        e.points.emplace_back(x, y, z);
        e.values.push_back(bulge);
    }
    void addSpline()
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Spline, "SPLINE");
        e.normal = gePoint3(0, 0, 1);
        e.d = v.Int(71, 3);
        e.closed = (v.Int(70, 4) & 1) != 0;
        // Absent tangents read as zero.
        const gePoint3 start(v.Real(12, 0.0), v.Real(22, 0.0), v.Real(32, 0.0));
        const gePoint3 end(v.Real(13, 0.0), v.Real(23, 0.0), v.Real(33, 0.0));
        if (start.Length() > 0) e.startTangent = start;
        if (end.Length() > 0) e.endTangent = end;
        m_open = true;
    }
    void addControlPoint(double x, double y, double z, double w)
    {
        if (!m_open || m_target->empty()) return;
        Entity& e = m_target->back();
        e.points.emplace_back(x, y, z);
        m_weights.push_back(w);
    }
    void addKnot(double k)
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().values.push_back(k);
    }
    void addFitPoint(double x, double y, double z)
    {
        if (!m_open || m_target->empty()) return;
        m_target->back().fit.emplace_back(x, y, z);
    }
    void addInsert()
    {
        const Values& v = *values;
        const std::string_view name = v.Str(2, "");
        if (name.empty()) return;
        Entity& e = Start(Kind::Insert, "INSERT");
        e.block = Upper(std::string(name));
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.sx = v.Real(41, 1.0);
        e.sy = v.Real(42, 1.0);
        e.sz = v.Real(43, 1.0);
        e.angle = v.Real(50, 0.0) * std::numbers::pi / 180;
        e.cols = std::max(1, v.Int(70, 1));
        e.rows = std::max(1, v.Int(71, 1));
        e.colSp = v.Real(44, 0.0);
        e.rowSp = v.Real(45, 0.0);
    }
    void add3dFace() { Face(true, "3DFACE"); }
    void addSolid() { Face(false, "SOLID"); }
    void addTrace() { Face(false, "TRACE"); }
    void addText() { Text(73, "TEXT"); }
    void addAttribute()
    {
        // Invisible attributes are not shown.
        if (values->Int(70, 0) & 1) {
            Finish();
            return;
        }
        Text(74, "ATTRIB");
    }
    void addMTextChunk(std::string_view chunk) { m_chunks += chunk; }
    void addMText()
    {
        const Values& v = *values;
        std::string all = m_chunks + v.String(1, "");
        m_chunks.clear();
        Entity& e = Start(Kind::MText, "MTEXT");
        auto data = std::make_shared<TextData>();
        const double height = v.Real(40, 2.5);
        data->lines = dxfTextOutlines::MTextLines(dxfTextOutlines::Decode(all));
        data->style = Upper(v.String(7, ""));
        data->height = height;
        data->rotation = v.Real(50, 0.0);
        data->direction = v.Has(11) || v.Has(21) ? gePoint3(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0))
                                                 : gePoint3(0, 0, 0);
        const int attach = std::clamp(v.Int(71, 1), 1, 9);
        data->horizontal = (attach - 1) % 3;
        data->vertical = 3 - (attach - 1) / 3;
        const double spacing = v.Real(44, 1.0), width = v.Real(41, 0.0);
        data->lineSpacing = height * 5.0 / 3.0 * (spacing > 0 ? spacing : 1.0);
        data->wrapWidth = width > 0 ? width : 0.0;
        data->widthFactor = 1.0;
        e.points = {gePoint3(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0))};
        e.text = std::move(data);
    }
    // Every kind of dimension but the seventh, which no drawing program writes.
    void addDimension()
    {
        if ((values->Int(70, 0) & 0x07) == 7) return;
        Entity& e = Start(Kind::Dimension, "DIMENSION");
        // Its picture is the anonymous block it names, in world coordinates.
        e.block = Upper(values->String(2, ""));
        e.normal = gePoint3(0, 0, 1);
        e.points = {gePoint3(0, 0, 0)};
    }
    void setVariableInt(std::string_view key, int value)
    {
        if (key == "$INSUNITS") units = value;
    }

    void Finish()
    {
        if (m_open && !m_target->empty()) {
            Entity& e = m_target->back();
            if (e.kind == Kind::Spline) {
                e.nKnots = e.values.size();
                bool rational = false;
                for (double w : m_weights) rational = rational || w != 1.0;
                if (rational && m_weights.size() == e.points.size())
                    e.values.insert(e.values.end(), m_weights.begin(), m_weights.end());
            }
        }
        m_weights.clear();
        m_open = false;
        m_skipVertices = false;
    }

private:
    static bool IsPolyline(Kind kind) { return kind == Kind::Pline || kind == Kind::Pline3d; }

    void Text(int verticalCode, const char* type)
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Text, type);
        auto data = std::make_shared<TextData>();
        const int generation = v.Int(71, 0), h = v.Int(72, 0), vj = v.Int(verticalCode, 0);
        data->lines = {dxfTextOutlines::PlainText(dxfTextOutlines::Decode(v.String(1, "")))};
        data->style = Upper(v.String(7, ""));
        data->height = v.Real(40, 2.5);
        data->widthFactor = v.Real(41, 1.0);
        if (v.Has(51)) data->oblique = v.Real(51, 0.0);
        data->rotation = v.Real(50, 0.0);
        data->horizontal = h;
        data->vertical = vj;
        data->backwards = (generation & 2) != 0;
        data->upsideDown = (generation & 4) != 0;
        // Justified text is placed by its second point; the first is only where the drawing
        // program last put it.
        const bool justified = h != 0 || vj != 0;
        const bool between = h == 3 || h == 5;
        gePoint3 first(v.Real(10, 0.0), v.Real(20, 0.0), v.Real(30, 0.0)),
            second(v.Real(11, 0.0), v.Real(21, 0.0), v.Real(31, 0.0));
        e.points = {justified && !between ? second : first};
        data->second = second;
        e.text = std::move(data);
    }

    Entity& Start(Kind kind, const char* type)
    {
        if (onEntity) onEntity();
        Finish();
        m_target->emplace_back();
        Entity& e = m_target->back();
        e.kind = kind;
        e.type = type;
        const std::string_view layer = attributes.layer;
        if (!m_lastLayerWide || layer != m_lastLayer) {
            m_lastLayer.assign(layer);
            auto [it, added] = m_layerNames.try_emplace(m_lastLayer);
            if (added) it->second = Wide(m_lastLayer);
            m_lastLayerWide = &it->second;
        }
        e.layer = m_lastLayerWide;
        e.normal = attributes.extrusion;
        return e;
    }
    void Face(bool face, const char* type)
    {
        const Values& v = *values;
        Entity& e = Start(Kind::Face, type);
        if (face) e.normal = gePoint3(0, 0, 1);
        // A solid's corners run 1, 2, 4, 3 around its outline.
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            int k = face ? i : order[i];
            gePoint3 p(v.Real(10 + k, 0.0), v.Real(20 + k, 0.0), v.Real(30 + k, 0.0));
            if (!e.points.empty() && p.x == e.points.back().x && p.y == e.points.back().y &&
                p.z == e.points.back().z)
                continue;
            e.points.push_back(p);
        }
    }

    EntityList* m_target = &model;
    std::vector<double> m_weights;
    std::string m_chunks;  // the MTEXT value's leading pieces
    std::string m_lastLayer;
    // The layer names of the entities, wide, by their name in the drawing.
    std::map<std::string, std::wstring, std::less<>> m_layerNames;
    const std::wstring* m_lastLayerWide = nullptr;
    bool m_open = false;
    bool m_skipVertices = false;
};

// ---- the group stream into the collector ---------------------------------------------------

// Walks the mended groups and hands each object to the collector when the next one starts, the
// way the drawing's objects have always been read: the groups of an object are gathered by code
// (codes 0 and 9 start the next object), light-weight polyline vertices and spline points are
// gathered as they come, and the counts the entity declares size them.
class GroupParser {
public:
    GroupParser(const GroupList& groups, bool nulCut, Collector& collector)
        : m_groups(groups), m_nulCut(nulCut), m_out(collector)
    {
        m_out.values = &m_values;
    }

    // The share of the groups handed over so far.
    double Done() const { return m_groups.empty() ? 1.0 : static_cast<double>(m_index) / static_cast<double>(m_groups.size()); }

    void Run()
    {
        std::size_t index = 0;
        for (const Group& g : m_groups) {
            m_index = index++;
            std::string_view value = g.value;
            // A value ends at a NUL byte, as text read into a C string does.
            if (m_nulCut) {
                const std::size_t nul = value.find('\0');
                if (nul != std::string_view::npos) value = Trim(value.substr(0, nul));
            }
            Group1(g.code, value);
        }
    }

private:
    enum Type {
        Unknown, Setting, Layer, Block, EndBlk, Point, Line, Polyline, LwPolyline, Vertex, Spline, Arc, Ellipse,
        Circle, Insert, Text, MText, Attrib, Dimension, Leader, Hatch, Trace, Solid, Face3d, SeqEnd, XRecord, Other
    };

    static Type TypeOf(std::string_view v)
    {
        if (!v.empty() && v[0] == '$') return Setting;
        struct Name {
            std::string_view name;
            Type type;
        };
        static constexpr Name names[] = {
            {"LINE", Line},     {"CIRCLE", Circle},       {"ARC", Arc},         {"LWPOLYLINE", LwPolyline},
            {"VERTEX", Vertex}, {"POLYLINE", Polyline},   {"SEQEND", SeqEnd},   {"SPLINE", Spline},
            {"INSERT", Insert}, {"ELLIPSE", Ellipse},     {"TEXT", Text},       {"MTEXT", MText},
            {"ATTRIB", Attrib}, {"DIMENSION", Dimension}, {"3DFACE", Face3d},   {"SOLID", Solid},
            {"TRACE", Trace},   {"POINT", Point},         {"LAYER", Layer},     {"BLOCK", Block},
            {"ENDBLK", EndBlk}, {"LEADER", Leader},       {"HATCH", Hatch},     {"XRECORD", XRecord},
            {"STYLE", Other},   {"LTYPE", Other},         {"XLINE", Other},     {"RAY", Other},
            {"IMAGE", Other},   {"IMAGEDEF", Other},      {"DICTIONARY", Other}};
        for (const Name& n : names)
            if (n.name == v) return n.type;
        return Unknown;
    }

    void Group1(int code, std::string_view value)
    {
        if (code == 999) return;  // a comment
        if (code == 0 || code == 9) {
            NextObject(value);
            return;
        }
        switch (m_type) {
        case MText:
            if (code == 3) m_out.addMTextChunk(value);
            break;
        case LwPolyline:
            LwPolylineGroup(code, value);
            break;
        case Spline:
            SplineGroup(code, value);
            break;
        default:
            break;
        }
        // Extended data is not the entity's own; an extension record keeps it as plain groups.
        if (m_type != XRecord && code >= 1000 && code <= 1071) return;
        m_values.Set(code, value);
    }

    void NextObject(std::string_view value)
    {
        Attributes& at = m_out.attributes;
        at.layer = m_values.Str(8, "0");
        at.colour = m_values.Int(62, 256);
        at.colour24 = m_values.Int(420, -1);
        at.extrusion = gePoint3(m_values.Real(210, 0.0), m_values.Real(220, 0.0), m_values.Real(230, 1.0));
        switch (m_type) {
        case Setting:
            if (const int c = m_values.Lowest(); c >= 60 && c <= 99) m_out.setVariableInt(m_settingKey, m_values.Int(c, 0));
            break;
        case Layer: m_out.addLayer(); break;
        case Block: m_out.addBlock(); break;
        case EndBlk: m_out.endBlock(); break;
        case Line: m_out.addLine(); break;
        case Polyline:
        case LwPolyline: AddPolyline(); break;
        case Vertex: AddVertex(); break;
        case Spline: AddSpline(); break;
        case Arc: m_out.addArc(); break;
        case Circle: m_out.addCircle(); break;
        case Ellipse: m_out.addEllipse(); break;
        case Insert: m_out.addInsert(); break;
        case MText: m_out.addMText(); break;
        case Text: m_out.addText(); break;
        case Attrib: m_out.addAttribute(); break;
        case Dimension: m_out.addDimension(); break;
        case Trace: m_out.addTrace(); break;
        case Face3d: m_out.add3dFace(); break;
        case Solid: m_out.addSolid(); break;
        case SeqEnd: m_out.endSequence(); break;
        default: break;
        }
        m_out.endSection();
        m_values.Clear();
        m_type = TypeOf(value);
        m_settingKey = m_type == Setting ? value : std::string_view();
    }

    void AddPolyline()
    {
        m_out.addPolyline();
        m_maxVertices = std::min(m_maxVertices, m_vertexIndex + 1);
        if (m_type != LwPolyline) return;
        for (int i = 0; i < m_maxVertices; ++i) {
            const double* p = &m_vertices[static_cast<std::size_t>(i) * 4];
            m_out.addVertex(p[0], p[1], p[2], p[3]);
        }
    }

    void AddVertex()
    {
        // A vertex that only names the corners of a mesh face has no position.
        const int flags = m_values.Int(70, 0);
        if ((flags & 128) && !(flags & 64)) return;
        m_out.addVertex(m_values.Real(10, 0.0), m_values.Real(20, 0.0), m_values.Real(30, 0.0), m_values.Real(42, 0.0));
    }

    void AddSpline()
    {
        m_out.addSpline();
        for (int i = 0; i < m_maxControl; ++i) {
            const double* p = &m_control[static_cast<std::size_t>(i) * 3];
            m_out.addControlPoint(p[0], p[1], p[2], m_weights[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < m_maxFit; ++i) {
            const double* p = &m_fit[static_cast<std::size_t>(i) * 3];
            m_out.addFitPoint(p[0], p[1], p[2]);
        }
        for (int i = 0; i < m_maxKnots; ++i) m_out.addKnot(m_knots[static_cast<std::size_t>(i)]);
    }

    // A declared count sizes its list afresh (zeros, weights 1); a count of none keeps the list.
    static void Size(std::vector<double>& list, int count, std::size_t per, double fill)
    {
        if (count > 0) list.assign(static_cast<std::size_t>(count) * per, fill);
    }

    // Light-weight polyline vertices: a 10 starts the next vertex until the declared count is
    // reached; later vertices overwrite the last.
    void LwPolylineGroup(int code, std::string_view value)
    {
        if (code == 90) {
            m_maxVertices = Values::ToInt(value);
            Size(m_vertices, m_maxVertices, 4, 0.0);
            m_vertexIndex = -1;
        } else if (code == 10 || code == 20 || code == 30 || code == 42) {
            if (m_vertexIndex < m_maxVertices - 1 && code == 10) ++m_vertexIndex;
            if (m_vertexIndex < 0 || m_vertexIndex >= m_maxVertices) return;
            const std::size_t slot = code == 42 ? 3 : static_cast<std::size_t>(code / 10 - 1);
            m_vertices[static_cast<std::size_t>(m_vertexIndex) * 4 + slot] = Values::ToReal(value);
        }
    }

    void SplineGroup(int code, std::string_view value)
    {
        switch (code) {
        case 72:
            m_maxKnots = Values::ToInt(value);
            Size(m_knots, m_maxKnots, 1, 0.0);
            m_knotIndex = -1;
            break;
        case 73:
            m_maxControl = Values::ToInt(value);
            Size(m_control, m_maxControl, 3, 0.0);
            Size(m_weights, m_maxControl, 1, 1.0);
            m_controlIndex = -1;
            m_weightIndex = -1;
            break;
        case 74:
            m_maxFit = Values::ToInt(value);
            Size(m_fit, m_maxFit, 3, 0.0);
            m_fitIndex = -1;
            break;
        case 40:
            if (m_knotIndex < m_maxKnots - 1) m_knots[static_cast<std::size_t>(++m_knotIndex)] = Values::ToReal(value);
            break;
        case 10:
        case 20:
        case 30:
            if (m_controlIndex < m_maxControl - 1 && code == 10) ++m_controlIndex;
            if (m_controlIndex >= 0 && m_controlIndex < m_maxControl)
                m_control[static_cast<std::size_t>(m_controlIndex) * 3 + static_cast<std::size_t>(code / 10 - 1)] =
                    Values::ToReal(value);
            break;
        case 11:
        case 21:
        case 31:
            if (m_fitIndex < m_maxFit - 1 && code == 11) ++m_fitIndex;
            if (m_fitIndex >= 0 && m_fitIndex < m_maxFit)
                m_fit[static_cast<std::size_t>(m_fitIndex) * 3 + static_cast<std::size_t>((code - 1) / 10 - 1)] =
                    Values::ToReal(value);
            break;
        case 41:
            if (m_weightIndex < m_maxControl - 1) ++m_weightIndex;
            if (m_weightIndex >= 0 && m_weightIndex < m_maxControl)
                m_weights[static_cast<std::size_t>(m_weightIndex)] = Values::ToReal(value);
            break;
        default:
            break;
        }
    }

    const GroupList& m_groups;
    const bool m_nulCut;
    Collector& m_out;
    Values m_values;
    Type m_type = Unknown;
    std::string_view m_settingKey;
    std::size_t m_index = 0;
    // The lists of the entity being read; like the counts, they carry over to an entity that
    // declares none.
    std::vector<double> m_vertices, m_knots, m_control, m_weights, m_fit;
    int m_maxVertices = 0, m_vertexIndex = 0;
    int m_maxKnots = 0, m_knotIndex = 0, m_maxControl = 0, m_controlIndex = 0, m_weightIndex = 0;
    int m_maxFit = 0, m_fitIndex = 0;
};

}  // namespace

// ---- the vectoriser: entities with their block references into primitives --------------------

namespace {

class Vectoriser {
public:
    Vectoriser(const Collector& drawing, const Tally& tally, const std::map<std::string, dxfTextStyle>& styles,
               dxfGeometrySink& sink, const dxfReadOptions& options, std::vector<dxfAuditReport>& audit,
               std::size_t& count)
        : m_drawing(drawing), m_tally(tally), m_styles(styles), m_sink(sink), m_options(options), m_audit(audit),
          m_count(count)
    {
        for (const auto& [type, n] : tally.model)
            if (!IsTaken(type)) m_leftOut[type] += n;
    }

    // scale takes the drawing units into the job's.
    void Run(double scale)
    {
        const Xf root = Xf::Scale(scale, scale, scale);
        const std::size_t n = m_drawing.model.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (m_options.progress) Progress(m_options, 0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(n));
            Emit(m_drawing.model[i], root, std::wstring(), 0);
        }
    }

    // What was left out by type, block content once per reference.
    const std::map<std::string, std::size_t>& LeftOut() const { return m_leftOut; }

private:
    void Fault(const std::wstring& name, const std::wstring& value, const std::wstring& validation)
    {
        if (!m_options.recover) throw ReadFault{name};
        m_audit.push_back({true, name, value, validation, L"entity dropped"});
    }

    void Count()
    {
        if (++m_count > m_options.maxPrimitives)
            throw ReadFault{L"The drawing holds more than " + std::to_wstring(m_options.maxPrimitives) +
                            L" pieces of geometry."};
    }

    void Layer(const std::wstring& name)
    {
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
        if (!(r > dev)) return std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))));
        double step = 2.0 * std::acos(1.0 - dev / r);
        double n = std::ceil(std::fabs(sweep) / step);
        return static_cast<int>(std::clamp(n, 1.0, 1e6));
    }

    template <typename F>
    void Curve(F at, double t0, double t1, double radius, const Xf& t, bool closed)
    {
        int n = Steps(t1 - t0, radius, t);
        std::vector<gePoint3> pts;
        pts.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) pts.push_back(t.Apply(at(i == n ? t1 : t0 + (t1 - t0) * i / n)));
        if (closed) pts.back() = pts.front();
        Out(pts);
    }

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
        return Within(gePoint3((a.x + b.x) / 2, (a.y + b.y) / 2, a.z), half * std::max(1.0, std::fabs(bulge)));
    }

    void Emit(const Entity& e, const Xf& parent, const std::wstring& insertLayer, int depth)
    {
        m_current = &e;
        const std::wstring& layer = (depth > 0 && *e.layer == L"0" && !insertLayer.empty()) ? insertLayer : *e.layer;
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
            double sweep = std::fmod(e.c - e.b, 2 * std::numbers::pi);
            if (sweep < 0) sweep += 2 * std::numbers::pi;
            if (similar) {
                gePoint3 v = t.ApplyVector(gePoint3(std::cos(e.b), std::sin(e.b), 0));
                const gePoint3 centre = t.Apply(c), radial = v * r;
                const double turn = mirrored ? -sweep : sweep;
                const gePoint3 end(centre.x + radial.x * std::cos(turn) - radial.y * std::sin(turn),
                                   centre.y + radial.x * std::sin(turn) + radial.y * std::cos(turn), centre.z);
                const bool inRange = sweep > 0 && sweep <= std::numbers::pi
                                         ? WithinArc(centre + radial, end, std::tan(turn / 4))
                                         : Within(centre, r * scale);
                if (!inRange) break;
                Count();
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
            gePoint3 minor(e.a * (n.y * m.z - n.z * m.y), e.a * (n.z * m.x - n.x * m.z), e.a * (n.x * m.y - n.y * m.x));
            double t0 = e.b, t1 = e.c;
            while (t1 <= t0) t1 += 2 * std::numbers::pi;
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
            std::vector<int32_t> faces{static_cast<int32_t>(e.points.size())};
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                pts.push_back(t.Apply(e.points[i]));
                faces.push_back(static_cast<int32_t>(i));
            }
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
            Text(e, parent, t);
            break;
        }
    }

    void Polyline(const Entity& e, const Xf& t, bool similar, bool mirrored)
    {
        if (e.points.empty()) return;
        auto ocs = [&](std::size_t i) {
            gePoint3 p = e.points[i];
            if (p.z == 0) p.z = e.elevation;
            return p;
        };
        if (similar) {
            std::vector<dxfVertex> v;
            v.reserve(e.points.size());
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                gePoint3 w = t.Apply(ocs(i));
                v.push_back({w.x, w.y, mirrored ? -e.values[i] : e.values[i]});
                if (!Within(w)) return;
            }
            const std::size_t n = v.size();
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
        std::size_t segs = e.closed ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            gePoint3 a = ocs(i), b = ocs((i + 1) % n);
            double bulge = e.values[i];
            if (bulge == 0) {
                pts.push_back(t.Apply(b));
                continue;
            }
            double chord = std::hypot(b.x - a.x, b.y - a.y);
            double sweep = 4 * std::atan(bulge);
            double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
            double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
            double off = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
            double cx = (a.x + b.x) / 2 - uy * off, cy = (a.y + b.y) / 2 + ux * off;
            double a0 = std::atan2(a.y - cy, a.x - cx);
            int steps = Steps(sweep, r, t);
            for (int k = 1; k <= steps; ++k) {
                double ang = a0 + sweep * k / steps;
                pts.push_back(k == steps ? t.Apply(b) : t.Apply(gePoint3(cx + r * std::cos(ang), cy + r * std::sin(ang), a.z)));
            }
        }
        Out(pts);
    }

    static gePoint3 DeBoor(const Entity& e, int p, double u, bool rational)
    {
        const auto& k = e.values;
        int n = static_cast<int>(e.points.size());
        int s = p;
        while (s < n - 1 && u >= k[static_cast<std::size_t>(s + 1)]) ++s;
        std::vector<std::array<double, 4>> d(static_cast<std::size_t>(p + 1));
        for (int j = 0; j <= p; ++j) {
            const gePoint3& q = e.points[static_cast<std::size_t>(j + s - p)];
            double w = rational ? e.values[e.nKnots + static_cast<std::size_t>(j + s - p)] : 1.0;
            d[static_cast<std::size_t>(j)] = {q.x * w, q.y * w, q.z * w, w};
        }
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                double lo = k[static_cast<std::size_t>(j + s - p)], hi = k[static_cast<std::size_t>(j + 1 + s - r)];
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
        if (len2 > 0) {
            double f = (ex * dx + ey * dy + ez * dz) / len2;
            double qx = ex - f * dx, qy = ey - f * dy, qz = ez - f * dz;
            dist2 = qx * qx + qy * qy + qz * qz;
        } else {
            dist2 = ex * ex + ey * ey + ez * ez;
        }
        if (depth < 18 && (depth < 3 || dist2 > dev * dev)) {
            Refine(at, t0, p0, tm, pm, depth + 1, dev, out);
            Refine(at, tm, pm, t1, p1, depth + 1, dev, out);
        } else {
            out.push_back(p1);
        }
    }

    void Spline(const Entity& e, const Xf& t)
    {
        for (const auto* points : {&e.points, &e.fit})
            for (const gePoint3& p : *points)
                if (!Within(t.Apply(p))) return;
        double dev = m_options.deviation / std::max(1e-12, t.MaxScale());
        std::vector<gePoint3> pts;
        int p = static_cast<int>(e.d);
        std::size_t n = e.points.size();
        if (n >= 2 && p >= 1 && e.nKnots == n + static_cast<std::size_t>(p) + 1) {
            bool rational = e.values.size() == e.nKnots + n;
            auto at = [&](double u) { return DeBoor(e, p, u, rational); };
            const auto& k = e.values;
            double lo = k[static_cast<std::size_t>(p)], hi = k[n];
            gePoint3 prev = at(lo);
            pts.push_back(prev);
            for (std::size_t s = static_cast<std::size_t>(p); s < n; ++s) {
                double a = std::max(lo, k[s]), b = std::min(hi, k[s + 1]);
                if (!(b > a)) continue;
                gePoint3 end = at(b == hi ? std::nextafter(hi, lo) : b);
                if (b == hi) end = DeBoorEnd(e, p, rational);
                Refine(at, a, prev, b, end, 0, dev, pts);
                prev = end;
            }
        } else if (e.fit.size() >= 2) {
            const auto pieces = dxfFitSpline::Pieces(e.fit, e.closed, e.startTangent, e.endTangent);
            if (!pieces.empty()) pts.push_back(pieces.front()[0]);
            for (const auto& piece : pieces)
                Refine([&](double u) { return dxfFitSpline::PointAt(piece, u); }, 0.0, piece[0], 1.0, piece[3], 0, dev,
                       pts);
        } else {
            Fault(L"A spline has knots that do not match its control points", std::to_wstring(e.nKnots),
                  std::to_wstring(n + static_cast<std::size_t>(std::max(p, 0)) + 1));
            return;
        }
        for (auto& q : pts) q = t.Apply(q);
        Out(pts);
    }

    static gePoint3 DeBoorEnd(const Entity& e, int p, bool rational)
    {
        // A clamped spline ends at its last control point; otherwise evaluate just inside the end.
        const auto& k = e.values;
        std::size_t n = e.points.size();
        bool clamped = true;
        for (int i = 0; i <= p; ++i) clamped = clamped && k[n + static_cast<std::size_t>(i)] == k[n];
        if (clamped) return e.points.back();
        return DeBoor(e, p, std::nextafter(k[n], k[static_cast<std::size_t>(p)]), rational);
    }

    void Insert(const Entity& e, const Xf& t, const std::wstring& layer, int depth)
    {
        std::wstring name = Wide(e.block);
        auto it = m_drawing.blocks.find(e.block);
        if (it == m_drawing.blocks.end()) {
            Fault(L"Block \"" + name + L"\" is not defined", name, L"defined block");
            return;
        }
        if (std::find(m_stack.begin(), m_stack.end(), e.block) != m_stack.end()) {
            Fault(L"Block \"" + name + L"\" inserts itself", name, L"block not inserting itself");
            return;
        }
        if (depth >= dxfReader::MaxNesting) {
            Fault(L"Blocks are nested deeper than " + std::to_wstring(dxfReader::MaxNesting), name,
                  L"at most " + std::to_wstring(dxfReader::MaxNesting) + L" levels");
            return;
        }
        if (e.sx == 0 || e.sy == 0) return;
        if (auto left = m_tally.blockLeftOut.find(e.block); left != m_tally.blockLeftOut.end())
            for (const auto& [type, n] : left->second) m_leftOut[type] += n * static_cast<std::size_t>(e.rows * e.cols);
        const Block& b = it->second;
        m_stack.push_back(e.block);
        const gePoint3& ip = e.points[0];
        Xf placed = t * Xf::Translate(ip.x, ip.y, ip.z) * Xf::RotateZ(e.angle);
        Xf local = Xf::Scale(e.sx, e.sy, e.sz == 0 ? 1 : e.sz) * Xf::Translate(-b.base.x, -b.base.y, -b.base.z);
        for (int r = 0; r < e.rows; ++r)
            for (int c = 0; c < e.cols; ++c) {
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
        const dxfTextStyle fontStyle = style != m_styles.end() ? style->second : dxfTextStyle{};
        dxfTextPlacement p;
        p.lines = d.lines;
        p.height = d.height;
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
            if (!(x.Length() > 1e-12)) {
                const double a = d.rotation * std::numbers::pi / 180.0;
                x = ocs.ApplyVector(gePoint3(std::cos(a), std::sin(a), 0));
            }
            const gePoint3 n = ocs.ApplyVector(gePoint3(0, 0, 1));
            x = x * (1.0 / x.Length());
            place = parent * Xf::Translate(at.x, at.y, at.z) * Xf::Frame(x, n);
            z = 0.0;
        } else {
            p.anchor = gePoint2(at.x, at.y);
            p.second = gePoint2(d.second.x, d.second.y);
            p.rotation = d.rotation * std::numbers::pi / 180.0;
        }
        const double tolerance = m_options.deviation / std::max(1e-12, place.MaxScale());
        for (const auto& outline : m_text.Build(fontStyle, p, tolerance)) {
            std::vector<dxfVertex> v;
            v.reserve(outline.size());
            double elevation = 0.0;
            for (const gePoint2& q : outline) {
                const gePoint3 w = place.Apply(gePoint3(q.x, q.y, z));
                if (!Within(w)) return;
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
    const Entity* m_current = nullptr;
    dxfGeometrySink& m_sink;
    const dxfReadOptions& m_options;
    std::vector<dxfAuditReport>& m_audit;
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
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) r = c, g = x;
    else if (h < 2) r = x, g = c;
    else if (h < 3) g = c, b = x;
    else if (h < 4) g = x, b = c;
    else if (h < 5) r = x, b = c;
    else r = c, b = x;
    double m = val - c;
    auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return q(r + m) | (q(g + m) << 8) | (q(b + m) << 16);
}

}  // namespace

uint32_t dxfReader::AciToRgb(int index)
{
    static const uint32_t base[10] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                      0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (index <= 0 || index > 255) return 0xFFFFFF;
    if (index < 10) return base[index];
    if (index >= 250) {
        static const uint32_t grey[6] = {51, 91, 132, 173, 214, 255};
        uint32_t g = grey[index - 250];
        return g | (g << 8) | (g << 16);
    }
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
    return units > 0 && units < static_cast<int>(std::size(mm)) ? mm[units] : 0.0;
}

const wchar_t* dxfReader::UnitName(int units)
{
    static constexpr const wchar_t* names[] = {
        L"",           L"inches",      L"feet",        L"miles",       L"millimetres",       L"centimetres",
        L"metres",     L"kilometres",  L"microinches", L"mils",        L"yards",             L"angstroms",
        L"nanometres", L"micrometres", L"decimetres",  L"decametres",  L"hectometres",       L"gigametres",
        L"astronomical units",         L"light years", L"parsecs",     L"US survey feet"};
    return units > 0 && units < static_cast<int>(std::size(names)) ? names[units] : L"";
}

bool dxfReader::IsDwg(std::string_view bytes)
{
    if (bytes.size() < 6 || bytes[0] != 'A' || bytes[1] != 'C') return false;
    for (std::size_t i = 2; i < 6; ++i)
        if (bytes[i] < '0' || bytes[i] > '9') return false;
    return true;
}

bool dxfReader::ReadBuffer(std::string_view bytes, dxfGeometrySink& sink, const dxfReadOptions& options)
{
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
        m_final = true;
        return false;
    }
    std::string screened;
    if (auto refused = dxfScreenLongLines(bytes, options.recover, screened, m_audit)) {
        m_reason = *refused;
        return false;
    }
    try {
        Scanner scanner(bytes, options.recover, m_audit);
        GroupList groups = scanner.Run();
        Collector drawing;
        drawing.model.reserve(scanner.ObjectCount());
        GroupParser parser(groups, scanner.HasNul(), drawing);
        // The parse is the first half of the read, measured by how far into the groups it is.
        if (options.progress) drawing.onEntity = [&] { Progress(options, 0.5 * parser.Done()); };
        parser.Run();
        drawing.Finish();
        // The groups are spent: their pages go back before the objects are made, which keeps the
        // read's peak lower and lets the objects have those pages again.
        GroupList().swap(groups);
        m_units = drawing.units;
        const double unit = MillimetresPerUnit(m_units);
        m_unitScale = unit > 0 ? unit / (options.metric ? 1.0 : 25.4) : 1.0;
        if (std::fabs(m_unitScale - 1.0) < 1e-12) m_unitScale = 1.0;
        for (const auto& [name, colour] : drawing.layers) sink.AddLayer(name, colour);
        Vectoriser vectoriser(drawing, scanner.GetTally(), scanner.GetStyles(), sink, options, m_audit, m_primitives);
        vectoriser.Run(m_unitScale);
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

dxfFileBytes::~dxfFileBytes() { utLarge::Free(m_data, m_capacity); }

void dxfFileBytes::Reserve(std::size_t capacity)
{
    if (capacity <= m_capacity) return;
    char* grown = static_cast<char*>(utLarge::Allocate(capacity));
    if (m_size) std::memcpy(grown, m_data, m_size);
    utLarge::Free(m_data, m_capacity);
    m_data = grown;
    m_capacity = capacity;
}

bool dxfReader::LoadFile(const std::string& path, dxfFileBytes& bytes)
{
    bytes.m_size = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Sized from the file's length, then read to its end (it may have grown meanwhile).
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    bool ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) bytes.Reserve(static_cast<std::size_t>(length) + 1);
    while (ok) {
        if (bytes.m_size == bytes.m_capacity) bytes.Reserve(bytes.m_capacity * 2);
        const std::size_t n = std::fread(bytes.m_data + bytes.m_size, 1, bytes.m_capacity - bytes.m_size, file);
        bytes.m_size += n;
        if (n == 0) ok = !std::ferror(file);
        if (n == 0 || std::feof(file)) break;
    }
    std::fclose(file);
    if (!ok) bytes.m_size = 0;
    return ok;
}

bool dxfReader::ReadFile(const std::string& path, dxfGeometrySink& sink, const dxfReadOptions& options)
{
    dxfFileBytes bytes;
    if (!LoadFile(path, bytes)) {
        m_reason = L"The file cannot be opened.";
        m_audit.clear();
        return false;
    }
    return ReadBuffer(bytes.View(), sink, options);
}
