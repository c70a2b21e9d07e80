/*
 * Holds the elements of one template line and turns them into text for a given line index. Append
 * is the plain way, and Write and Render build on it; AppendWithin makes the same choice of
 * elements but shortens free texts to meet a length limit. An element prints when its text
 * changed, when the caller forces it or when it is marked as always output. GetText is asked of
 * elements that end up not printing as well.
 */
#include "post/mcPP_Line.h"

#include <algorithm>
#include <cstring>

void mcPP_Line::AddElement(mcPP_Variable* element)
{
    AddElement(std::unique_ptr<mcPP_Variable>(element));
}

void mcPP_Line::AddElement(std::unique_ptr<mcPP_Variable> element)
{
    if (!element) return;
    m_elements.push_back(std::move(element));
    // A new element can raise the count, so the cached one is dropped.
    m_lineCount = -1;
}

int mcPP_Line::GetLineCount()
{
    if (m_lineCount >= 0) return m_lineCount;
    int count = 1;
    bool multi = false;
    for (const auto& e : m_elements) {
        count = std::max(count, e->GetLineCount());
        multi = multi || e->IsMultiLine();
    }
    // The number of lines of a multi-line variable follows its text.
    if (!multi) m_lineCount = count;
    return count;
}

// "<!>No tool" gives "No tool". The cast relies on IsLiteral having been true for the first
// element; on false, text is left as it was.
bool mcPP_Line::GetAbortText(std::string& text) const
{
    if (m_elements.empty() || !m_elements.front()->IsLiteral()) return false;
    const std::string& literal = static_cast<const mcPP_ConstantVariable&>(*m_elements.front()).GetLiteral();
    if (literal.compare(0, 3, "<!>") != 0) return false;
    text = literal.substr(3);
    return true;
}

size_t mcPP_Line::Append(std::string& out, bool force, int line)
{
    const size_t before = out.size();
    for (const auto& e : m_elements) {
        bool changed = false;
        const std::string_view text = e->GetText(changed, line);
        if (changed || force || e->IsAlwaysOutput()) out.append(text);
    }
    return out.size() - before;
}

// With the free text "LONG NOTE" between "N10 (" and ")\n" and most 12, the line measures 15, so
// three characters go and "N10 (LONG N)" remains. The answer counts the bytes appended to out, not
// their widths in the file.
size_t mcPP_Line::AppendWithin(std::string& out, bool force, int line, size_t most, const uint8_t* widths)
{
    struct Piece {
        std::string_view text;
        bool free;
        size_t bytes;
    };
    const auto bytesOf = [widths](std::string_view text) {
        if (!widths) return text.size();
        size_t n = 0;
        for (const char c : text) n += widths[static_cast<unsigned char>(c)];
        return n;
    };
    std::vector<Piece> pieces;
    std::string whole;
    for (const auto& e : m_elements) {
        bool changed = false;
        const std::string_view text = e->GetText(changed, line);
        if (changed || force || e->IsAlwaysOutput()) {
            pieces.push_back({text, e->IsFreeText(), bytesOf(text)});
            whole.append(text);
        }
    }
    // What a controller counts: every byte as written but the closing line feed.
    size_t measure = bytesOf(whole);
    if (!whole.empty() && whole.back() == '\n') measure -= bytesOf("\n");
    if (measure <= most) {
        out.append(whole);
        return whole.size();
    }
    // One character at a time off the end of the longest free text: in the program's 8-bit text
    // a character is one byte, so the written text is never cut inside a character.
    while (measure > most) {
        const auto longest = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
            // Fixed pieces order below free ones, so the maximum is fixed only when no free piece
            // exists. Two long notes are shortened in turn once they are equally long.
            return a.free != b.free ? !a.free : a.bytes < b.bytes;
        });
        if (longest == pieces.end() || !longest->free || longest->text.empty())
            break;
        const size_t width = bytesOf(longest->text.substr(longest->text.size() - 1));
        longest->text.remove_suffix(1);
        longest->bytes -= width;
        // Clamped because measure is unsigned and must not wrap below zero.
        measure -= std::min(measure, width);
    }
    const size_t before = out.size();
    for (const Piece& piece : pieces)
        out.append(piece.text);
    return out.size() - before;
}

size_t mcPP_Line::Write(FILE* file, bool force, int line)
{
    std::string text;
    Append(text, force, line);
    // Without a file the elements are still asked for their text; Render, by contrast, returns
    // before asking them when it has no buffer.
    return file ? std::fwrite(text.data(), 1, text.size(), file) : 0;
}

size_t mcPP_Line::Render(char* buffer, size_t size, bool force, int line)
{
    if (!buffer || size == 0) return 0;
    std::string text;
    Append(text, force, line);
    // One byte stays reserved for the terminator.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}
