// Conversion between the program's wide text and 8-bit text. The 8-bit texts the program reads
// and writes (text files, machine output, directive and token files) are Windows-1252; file
// names on this system are UTF-8.
//
// The three buffer functions answer a pointer into a buffer that the next call of the same
// function on the same thread overwrites; copy the text to keep it. The buffers belong to the
// calling thread, so the post-processor scanner can convert while the user-interface thread does.
#pragma once
#include <string>
#include <string_view>

// Size of each conversion buffer, terminator included.
constexpr size_t utConvBufferSize = 64000;

// Windows-1252 -> wide. nullptr for nullptr; a text of 64,000 bytes or more gives the fixed text
// "Invalid message (too long) passed to utChar_LPCTSTR" instead of a conversion.
const wchar_t* utChar_LPCTSTR(const char* text);
// Wide -> Windows-1252. nullptr for nullptr; characters the code page lacks become '?'; a result
// that would not fit in 63,999 bytes gives the empty text.
const char* utLPCTSTR_Char(const wchar_t* text);
// Copy of at most the first 63,999 characters, always terminated. nullptr for nullptr.
const wchar_t* utWChar_LPCTSTR(const wchar_t* text);

// Whole-string forms without a length limit or shared buffer.
std::wstring utNarrowToWide(std::string_view text);  // Windows-1252 -> wide
std::string utWideToNarrow(std::wstring_view text);  // wide -> Windows-1252, '?' for the rest
std::wstring utUtf8ToWide(std::string_view text);    // invalid sequences become U+FFFD
std::string utWideToUtf8(std::wstring_view text);

// Windows-1252 text written in the named encoding (a name iconv knows: "UTF-8", "ISO-8859-15",
// "CP1252", ...); characters the encoding lacks become '?'. False, and out empty, when the
// encoding is unknown.
bool utRecodeCp1252(std::string_view text, const std::string& encoding, std::string& out);

// Whether the two texts are the same when letters are compared without regard to case.
bool utSameTextNoCase(std::wstring_view a, std::wstring_view b);

// A name as a person reads it: blanks around it dropped, every letter's case ignored (beyond A to
// Z too) and Unicode's forms of one character made one (NFC after full case folding), so that
// "DOWN-CUT FRÄSER", "down-cut fräser" and the name written with a combining diaeresis are one
// name. The key such names share; compare keys, or ask utSameName.
std::wstring utNameKey(std::wstring_view name);
bool utSameName(std::wstring_view a, std::wstring_view b);

// Whether the bytes are well-formed UTF-8; when not, bad (if given) receives the offset of the
// first byte that is not.
bool utIsValidUtf8(std::string_view bytes, size_t* bad = nullptr);
