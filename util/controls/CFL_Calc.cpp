#include "util/controls/CFL_Calc.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utNumberFormat.h"

namespace {
// The calculator's boxes are plain boxes without owner and with their own English captions, not
// the program's translated ones; they still go through the one presenter so tests can answer them.
int CalcBox(const wchar_t* text, const wchar_t* caption, unsigned style)
{
    return utGetMessagePresenter().Show(nullptr, text, caption, style);
}

void SyntaxError(const wchar_t* text)
{
    CalcBox(text, L"Syntax error", MB_OK | MB_ICONWARNING);
}

// A field holds a short expression; these bounds keep a pasted screenful from stalling the
// window (ordering is quadratic in the token count and recursive in the bracket depth).
constexpr size_t kMaxExpressionChars = 4096;
constexpr int kMaxBracketDepth = 256;

std::wstring Fixed(double v, int decimals)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return L"0";
    return std::wstring(buf, res.ptr);
}

void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::wstring::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

void ReplaceChars(std::wstring& s, const wchar_t* chars, const std::wstring& to)
{
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        if (std::wstring_view(chars).find(c) != std::wstring_view::npos) out += to;
        else out += c;
    }
    s = std::move(out);
}

void RemoveChar(std::wstring& s, wchar_t c)
{
    std::erase(s, c);
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Rewrites the field text into pure arithmetic. False after an error (shown); empty when there is
// nothing to evaluate.
bool Rewrite(std::wstring& s)
{
    RemoveChar(s, L'=');
    RemoveChar(s, L'"');
    // Blanks at both ends go first: trailing blanks after a number would otherwise read as an
    // addition with nothing to add ("7  =").
    size_t lead = 0;
    while (lead < s.size() && IsWhite(s[lead])) ++lead;
    s.erase(0, lead);
    while (!s.empty() && IsWhite(s.back())) s.pop_back();
    if (s.empty()) return true;
    ReplaceAll(s, L",", L".");

    // A blank between digits adds them: "1 1/2" reads 1+1/2. Replaced in place, left to right, so
    // a blank after a replaced one sees a "+" before it.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] != L' ') continue;
        const wchar_t before = s[i - 1], after = s[i + 1];
        if ((IsDigit(before) || before == L' ') && (IsDigit(after) || after == L' ' || after == L'.')) s[i] = L'+';
    }
    RemoveChar(s, L' ');
    size_t first = 0, last = s.size();
    while (first < last && IsWhite(s[first])) ++first;
    while (last > first && IsWhite(s[last - 1])) --last;
    s = s.substr(first, last - first);

    ReplaceChars(s, L"Pp", L"3.1415927");
    ReplaceChars(s, L"Mm", L"25.4");
    ReplaceChars(s, L"Ii", L"0.03937");

    // Feet: everything before an apostrophe is multiplied by 12.
    for (size_t i = 0; i < s.size();) {
        if (s[i] != L'\'') {
            ++i;
            continue;
        }
        s.erase(i, 1);
        s.insert(i, L")*12");
        s.insert(0, L"(");
        i += 6;  // the character right after ")*12" is not examined
    }

    const mcMaterialBlock& block = GetJobMaterialBlock();
    ReplaceChars(s, L"WwXx", Fixed(block.GetWidth(), 6));
    ReplaceChars(s, L"HhYy", Fixed(block.GetHeight(), 6));
    ReplaceChars(s, L"TtZz", Fixed(block.GetThickness(), 6));
    ReplaceAll(s, L",", L".");

    if (s.size() > kMaxExpressionChars) {
        SyntaxError(L"Error in expression!");
        return false;
    }
    int open = 0, close = 0, depth = 0, deepest = 0;
    for (wchar_t c : s) {
        if (!IsDigit(c) && std::wstring_view(L"!()*+-./^").find(c) == std::wstring_view::npos) {
            SyntaxError(L"Error in expression!");
            return false;
        }
        if (c == L'(') {
            ++open;
            deepest = std::max(deepest, ++depth);
        } else if (c == L')') {
            ++close;
            --depth;
        }
    }
    if (open != close) {
        SyntaxError(L"Brackets disbalanced!");
        return false;
    }
    if (deepest > kMaxBracketDepth) {
        SyntaxError(L"Error in expression!");
        return false;
    }
    return true;
}

void AddToken(CalcTokenList& tokens, int kind, int priority, std::wstring text)
{
    auto t = std::make_unique<CalcToken>();
    t->m_kind = kind;
    t->m_priority = priority;
    t->m_text = std::move(text);
    tokens.push_back(std::move(t));
}

void Tokenize(const std::wstring& s, CalcTokenList& tokens)
{
    std::wstring number;
    auto flush = [&] {
        if (!number.empty()) AddToken(tokens, CalcToken::number, 11, std::move(number));
        number.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (IsDigit(c) || c == L'.') {
            number += c;
            continue;
        }
        if (c == L'-' && (i == 0 || std::wstring_view(L"+-*/!^(").find(s[i - 1]) != std::wstring_view::npos)) {
            number += c;  // a sign
            continue;
        }
        flush();
        switch (c) {
        case L'+': AddToken(tokens, CalcToken::plus, 1, L"+"); break;
        case L'-': AddToken(tokens, CalcToken::minus, 1, L"-"); break;
        case L'*': AddToken(tokens, CalcToken::times, 2, L"*"); break;
        case L'/': AddToken(tokens, CalcToken::divide, 2, L"/"); break;
        case L'(': AddToken(tokens, CalcToken::open, 10, L"("); break;
        case L')': AddToken(tokens, CalcToken::close, 10, L")"); break;
        case L'^': AddToken(tokens, CalcToken::power, 3, L"^"); break;
        case L'!': AddToken(tokens, CalcToken::factorial, 3, L"!"); break;
        default: break;  // the character check let nothing else through
        }
    }
    flush();
}

bool IsNumber(const CalcToken* t)
{
    return t->m_kind == CalcToken::number;
}

bool IsBinary(int kind)
{
    return kind == CalcToken::plus || kind == CalcToken::minus || kind == CalcToken::times ||
           kind == CalcToken::divide || kind == CalcToken::power;
}

// "%f" and then trailing zeros and one trailing point cut: 7.5, 12, 0.333333.
std::wstring ResultText(double value)
{
    std::wstring text = Fixed(value + 0.0, 6);  // + 0.0 turns -0 into 0
    while (!text.empty() && text.back() == L'0') text.pop_back();
    if (!text.empty() && text.back() == L'.') text.pop_back();
    if (text.empty() || text == L"-" || text == L"-0") text = L"0";  // a tiny negative rounds to 0
    return text;
}
}  // namespace

bool CFL_Calc::IsInsideBrackets(const CalcTokenList& tokens, int index, int end)
{
    int open = 0, close = 0;
    for (int i = index; i < end; ++i) {
        if (tokens[static_cast<size_t>(i)]->m_kind == CalcToken::open) ++open;
        else if (tokens[static_cast<size_t>(i)]->m_kind == CalcToken::close) ++close;
    }
    return open != close;
}

void CFL_Calc::OrderTokens(const CalcTokenList& tokens, CalcOrderedList& ordered, int start, int end)
{
    for (;;) {
        // Brackets around the whole range are dropped.
        if (end - start >= 2 && tokens[static_cast<size_t>(start)]->m_kind == CalcToken::open &&
            tokens[static_cast<size_t>(end - 1)]->m_kind == CalcToken::close) {
            int depth = 0, closesAt = -1;
            for (int i = start; i < end; ++i) {
                const int kind = tokens[static_cast<size_t>(i)]->m_kind;
                if (kind == CalcToken::open) ++depth;
                else if (kind == CalcToken::close && --depth == 0) {
                    closesAt = i;
                    break;
                }
            }
            if (closesAt == end - 1) {
                ++start;
                --end;
            }
        }
        // The loosest binding token outside brackets; among equals the rightmost, so operators of
        // one priority group from the left.
        // Walked from the right with running bracket counts, which gives what IsInsideBrackets
        // answers for each token without counting the rest of the range again: a long
        // expression took cubic time that way.
        int best = -1, bestPriority = 13;
        int open = 0, close = 0;
        for (int i = end - 1; i >= start; --i) {
            const CalcToken* t = tokens[static_cast<size_t>(i)].get();
            if (t->m_kind == CalcToken::open) ++open;
            else if (t->m_kind == CalcToken::close) ++close;
            if (!t->m_used && t->m_priority <= 12 && t->m_priority < bestPriority && open == close) {
                best = i;
                bestPriority = t->m_priority;
            }
        }
        if (best < 0) return;
        CalcToken* chosen = tokens[static_cast<size_t>(best)].get();
        chosen->m_used = 1;
        if (chosen->m_kind != CalcToken::open && chosen->m_kind != CalcToken::close) ordered.push_back(chosen);
        OrderTokens(tokens, ordered, best, end);  // the right operand
        end = best;                               // then the left one
    }
}

int CFL_Calc::ReduceTokens(CalcOrderedList& ordered, double& value)
{
    value = 0.0;
    auto done = [&] {
        if (ordered.size() >= 2) return false;
        value = ordered.empty() ? 0.0 : ordered[0]->m_value;
        return true;
    };
    if (done()) return ok;
    for (;;) {
        const size_t countAtStart = ordered.size();
        for (size_t i = 0; i < ordered.size(); ++i) {
            CalcToken* t = ordered[i];
            if (IsBinary(t->m_kind) && i + 2 < ordered.size() && IsNumber(ordered[i + 1]) && IsNumber(ordered[i + 2])) {
                const double right = ordered[i + 1]->m_value, left = ordered[i + 2]->m_value;
                double r = 0.0;
                switch (t->m_kind) {
                case CalcToken::plus: r = left + right; break;
                case CalcToken::minus: r = left - right; break;
                case CalcToken::times: r = left * right; break;
                case CalcToken::divide:
                    if (right == 0.0) return divisionByZero;
                    r = left / right;
                    break;
                default: r = std::pow(left, right); break;
                }
                t->m_kind = CalcToken::number;
                t->m_value = r;
                ordered.erase(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1, ordered.begin() + static_cast<std::ptrdiff_t>(i) + 3);
                if (done()) return ok;
            } else if (t->m_kind == CalcToken::factorial && i + 1 < ordered.size() && IsNumber(ordered[i + 1])) {
                const double n = ordered[i + 1]->m_value;
                double r = 1.0;
                if (n != 0.0) {
                    if (n >= 1000.0 &&
                        CalcBox(L"This operation can take long time.\nAre You sure You want to continue?",
                                L"Confirm operation", MB_YESNO | MB_ICONINFORMATION) == IDNO)
                        return declined;
                    // The product is infinite from 171 on: no need to go further.
                    const double k = std::trunc(n);
                    for (double f = 2.0; f <= k && std::isfinite(r); f += 1.0) r *= f;
                }
                t->m_kind = CalcToken::number;
                t->m_value = r;
                ordered.erase(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                if (done()) return ok;
            }
        }
        if (ordered.size() == countAtStart) return notReducible;
    }
}

std::wstring EvaluateExpression(const std::wstring& text)
{
    if (text.empty() || text == L"=") return text;
    std::wstring s = text;
    if (!Rewrite(s)) return {};
    if (s.empty()) return {};

    CalcTokenList tokens;
    Tokenize(s, tokens);
    for (auto& t : tokens) {
        if (t->m_kind != CalcToken::number) continue;
        if (std::count(t->m_text.begin(), t->m_text.end(), L'.') > 1) {
            SyntaxError(L"Multiple decimal dots!");
            return {};
        }
        double v = 0.0;
        if (utScanDouble(t->m_text, v)) t->m_value = v;
    }

    CalcOrderedList ordered;
    CFL_Calc::OrderTokens(tokens, ordered, 0, static_cast<int>(tokens.size()));
    double value = 0.0;
    switch (CFL_Calc::ReduceTokens(ordered, value)) {
    case CFL_Calc::ok: break;
    case CFL_Calc::divisionByZero:
        CalcBox(L"Divizion by zero!", L"Calculation error", MB_OK | MB_ICONERROR);
        return {};
    case CFL_Calc::declined: return {};
    default: SyntaxError(L"Error in expression!"); return {};
    }
    if (!std::isfinite(value)) {
        // An overflowing power or factorial, or a root of a negative number: no field can use it.
        CalcBox(L"Result out of range!", L"Calculation error", MB_OK | MB_ICONERROR);
        return {};
    }
    return ResultText(value);
}

void CFL_Calc::OnEvent(int event, FLtextControl* control)
{
    if (!control) return;
    if (event == 1) EvaluateControl(control);
    else if (event == 2) control->SetWindowText(L"");
    else FLbase_Controller::OnEvent(event, control);
}

void CFL_Calc::EvaluateControl(FLtextControl* control)
{
    const std::wstring result = EvaluateExpression(control->GetWindowText());
    if (!result.empty()) control->SetWindowText(result);
}
