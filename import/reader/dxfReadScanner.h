// The DXF reader's first stage: the drawing's bytes into a checked group stream, mended in a
// recover read, with its object counts and text styles.
#pragma once

#include "import/reader/dxfReadShared.h"

namespace dxfRead {
// The reader's pieces keep internal linkage, as they had in one source.
namespace {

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
        {
            // The list's fresh pages are made ready beside the scan, a little ahead of it.
            PagesAhead pages(m_groups.data(), m_groups.capacity() * sizeof(Group));
            while (next(codeText)) {
                if (codeText.empty() && pos >= size) break;
                const std::size_t codeLine = line;
                int code = 0;
                if (!ReadCode(codeText, code) || !next(value)) {
                    m_cutAt = codeLine;
                    break;
                }
                m_groups.emplace_back(code, value, codeLine);
                if ((m_groups.size() & 0x3FFF) == 0) pages.Note(m_groups.data() + m_groups.size());
                if (code == 0) ++m_objects;
                if (code == 0 && value == "EOF") {
                    sawEof = true;
                    break;
                }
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
}  // namespace dxfRead
