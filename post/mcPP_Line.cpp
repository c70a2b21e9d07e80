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

size_t mcPP_Line::AppendWithin(std::string& out, bool force, int line, size_t most)
{
    struct Piece {
        std::string_view text;
        bool free;
    };
    std::vector<Piece> pieces;
    size_t length = 0;
    for (const auto& e : m_elements) {
        bool changed = false;
        const std::string_view text = e->GetText(changed, line);
        if (changed || force || e->IsAlwaysOutput()) {
            pieces.push_back({text, e->IsFreeText()});
            length += text.size();
        }
    }
    std::string whole;
    whole.reserve(length);
    for (const Piece& piece : pieces)
        whole.append(piece.text);
    const size_t kept = whole.find_last_not_of("\r\n");
    const size_t ending = length - (kept == std::string::npos ? 0 : kept + 1);
    if (length - ending > most) {
        size_t excess = length - ending - most;
        while (excess > 0) {
            const auto longest = std::max_element(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
                return a.free != b.free ? !a.free : a.text.size() < b.text.size();
            });
            if (longest == pieces.end() || !longest->free || longest->text.empty())
                break;
            const size_t cut = std::min(excess, longest->text.size());
            longest->text.remove_suffix(cut);
            excess -= cut;
        }
        whole.clear();
        for (const Piece& piece : pieces)
            whole.append(piece.text);
    }
    out.append(whole);
    return whole.size();
}

size_t mcPP_Line::Write(FILE* file, bool force, int line)
{
    std::string text;
    Append(text, force, line);
    return file ? std::fwrite(text.data(), 1, text.size(), file) : 0;
}

size_t mcPP_Line::Render(char* buffer, size_t size, bool force, int line)
{
    if (!buffer || size == 0) return 0;
    std::string text;
    Append(text, force, line);
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}
