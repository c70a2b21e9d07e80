// The expression calculator of the numeric fields: a text ending in "=" is rewritten into pure
// arithmetic (job sizes, unit factors, pi and feet written as letters and marks), split into
// tokens, ordered by operator priority, reduced to one number and written back as text. Errors
// are shown at once in message boxes with fixed English texts; the field then keeps its text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "util/controls/FLbase_Controller.h"

struct CalcToken {
    enum Kind { number = 0, plus = 1, minus = 2, times = 3, divide = 4, open = 5, close = 6, power = 8, factorial = 9 };
    int m_kind = number;
    int m_priority = 11;
    int m_used = 0;
    double m_value = 0.0;
    std::wstring m_text;
};

// Tokens in text order (owning), and the same tokens without brackets in prefix order.
using CalcTokenList = std::vector<std::unique_ptr<CalcToken>>;
using CalcOrderedList = std::vector<CalcToken*>;

class CFL_Calc : public FLbase_Controller {
public:
    static constexpr int kKind = 2;
    enum Status { ok = 0, divisionByZero = 1, declined = 2, notReducible = 3 };

    CFL_Calc() : FLbase_Controller(kKind) {}

    // Event 1 evaluates the control's text, event 2 empties it; the rest goes to the base.
    void OnEvent(int event, FLtextControl* control) override;
    // Writes the result over the control's text; an error or a declined factorial leaves it.
    void EvaluateControl(FLtextControl* control);

    // The steps of EvaluateExpression, open to tests.
    static void OrderTokens(const CalcTokenList& tokens, CalcOrderedList& ordered, int start, int end);
    static int ReduceTokens(CalcOrderedList& ordered, double& value);
    static bool IsInsideBrackets(const CalcTokenList& tokens, int index, int end);
};

// The result of an expression as text, or the empty text after an error (already shown). An
// empty text and the text "=" come back unchanged. Job sizes come from the job's material block.
std::wstring EvaluateExpression(const std::wstring& text);
