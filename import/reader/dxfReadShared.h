// The DXF reader's own pieces, shared by its stages (only dxfReader.cpp and the stage headers
// include them; they are compiled as one unit so the reader's inner loops inline across stages): the
// affine transforms, the fault a read ends with, numbers as a drawing writes them, the group stream's
// groups and codes, and the tally of what the drawing holds.
#pragma once

#include "import/reader/dxfFitSpline.h"
#include "import/reader/dxfReader.h"
#include "import/reader/dxfLongLines.h"
#include "import/reader/dxfTextOutlines.h"
#include "platform/HeapReserve.h"
#include "platform/PagesAhead.h"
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

namespace dxfRead {
// The reader's pieces keep internal linkage, as they had in one source.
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

}  // namespace
}  // namespace dxfRead
