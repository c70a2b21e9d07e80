// Number text of lengths, durations and edit fields. Everything here is written and read in the C
// locale: a user's locale must never put a comma into a length or a settings file.
#pragma once
#include <string>

// Default decimal counts of lengths shown to the user.
constexpr int utMetricDecimals = 3;
constexpr int utInchDecimals = 4;

// printf("%<width>.<decimals>f") of the value, then trailing zeros cut down to minDecimals (and the
// point itself when minDecimals is 0). Values beyond +-1e15 (and NaN) print as 0. The text lives
// in a per-thread buffer that the next call on the same thread overwrites.
const wchar_t* utFormatDouble(double value, int width, int decimals, int minDecimals);

// A length in the job's units: 3 decimals in a millimetre job, 4 in an inch job, at least one.
const wchar_t* utFormatLength(double length);
// The same with the units given.
const wchar_t* utFormatLength(double length, bool metric);

// A number as a person reads it in a message (never in a file or machine output): no exponent, at
// most six significant digits and five decimals, trailing zeros cut, the whole part grouped in
// thousands with commas, the decimal point a point: 200,000; 3,937.01; 0.00004 (0.001 mm in
// inches). A value that five decimals would show as 0 keeps one significant digit.
std::string utReadableNumber(double value);
std::wstring utReadableNumberW(double value);

// "hh:mm:ss" of whole seconds; the hours are not limited to two digits.
std::wstring utFormatSeconds(int seconds);

// The number an edit field holds (see utGetEditDouble): leading white space skipped; before the
// first digit at most one each of '.', '+', '-' and ','; anything else reads as 0. trimmed (when
// given) tells whether trailing white space was cut.
double utParseEditDouble(const std::wstring& text, bool* trimmed = nullptr);
// The whole number an edit field holds: "%ld" of the trimmed text, 0 when none can be read or the
// number does not fit an int.
int utParseEditInt(const std::wstring& text);
// Text for an edit field: utFormatDouble(value, 1, decimals, 1), where a negative decimals count
// means the default count of the units.
std::wstring utEditDoubleText(double value, bool metric, int decimals);

// Parses a C-locale decimal number the way "%lf" does: leading white space, an optional sign,
// digits with an optional point and exponent, "inf" and "nan"; the rest of the text is ignored.
// False (and value untouched) when no number starts the text.
bool utScanDouble(const std::wstring& text, double& value);
bool utScanDouble(const std::string& text, double& value);
