// Reading the number a person typed into a form's field, with the reason when the field cannot
// take it: nothing typed, letters, a calculation not yet worked out, or a value outside what the
// field takes. The forms grey their Apply while a field refuses its text and say the reason;
// nothing here shows anything.
#pragma once
#include <string>

// Sizes and places beyond any machine: a size (width, radius, depth) of more than 100 m, a
// position more than 1 km from the origin. In inch jobs the same lengths in inches.
constexpr double utLargestSizeMm = 100000.0;
constexpr double utLargestPositionMm = 1000000.0;
// A field that names no range takes any number up to this magnitude.
constexpr double utLargestPlainNumber = 1e9;

// What a field takes. A bound may be open (the value must lie strictly beyond it). The reasons
// call the field by its name and print the bounds with the unit after them.
struct utNumberRange {
    double low = -utLargestPlainNumber;
    double high = utLargestPlainNumber;
    bool lowOpen = false;
    bool highOpen = false;
    std::wstring name;  // "Radius"; empty: the reasons say "The number"
    std::wstring unit;  // "mm"; empty for plain numbers and angles
    int decimals = 3;   // of the bounds in a reason
    // A form's own message for a value at (open) or below the low bound, in place of the general
    // one (the job setup's "The material's width must be greater than 0.").
    unsigned lowReasonId = 0;
    // Whether an empty field is taken (its value 0).
    bool emptyTaken = false;
    // Only whole numbers (a count): "2.5" is refused.
    bool whole = false;
    // 0 (and "-0") is refused although it lies within the bounds: a cut depth of 0 cuts nothing.
    bool zeroRefused = false;

    // A size: above 0 (or from 0 with zeroTaken) up to 100 m, in the job's units.
    static utNumberRange Size(const std::wstring& name, bool metric, bool zeroTaken = false);
    // A place or an offset, either sign, within 1 km of the origin.
    static utNumberRange Position(const std::wstring& name, bool metric);
    // A length of either sign (a depth, an arc's signed radius) up to 100 m.
    static utNumberRange SignedSize(const std::wstring& name, bool metric);
    // A depth a toolpath cuts to, of either sign (its size counts) but not 0, up to 100 m.
    static utNumberRange Depth(const std::wstring& name, bool metric);
    // Degrees, -360 to 360.
    static utNumberRange Angle(const std::wstring& name);
    // Any number within +-utLargestPlainNumber.
    static utNumberRange Any(const std::wstring& name = {});
};

enum class utNumberRefusal { None, Empty, NotANumber, Calculation, TooLow, TooHigh };

struct utEditNumber {
    // The number taken. For a refused text, what the lenient reading of the field gives (0 for
    // letters), so a form's own state follows as it did.
    double value = 0.0;
    utNumberRefusal refusal = utNumberRefusal::None;
    std::wstring reason;  // empty when the number is taken
    bool IsTaken() const { return refusal == utNumberRefusal::None; }
};

// The text of a field read strictly: blanks at both ends, an optional sign, digits with one
// decimal point or decimal comma ("2,5" is 2.5, as the calculator reads it), an optional exponent
// ("1e3"). "-0" is 0. Then the range.
utEditNumber utReadEditNumber(const std::wstring& text, const utNumberRange& range);
