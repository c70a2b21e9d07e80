// Conversions between the program's wide text (wchar_t is 32 bits here) and the UTF-16 and UTF-8
// forms that files and the system use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Characters beyond the basic plane become surrogate pairs; a value above U+10FFFF becomes U+FFFD.
// A lone surrogate is kept as it is, so it survives a round trip.
std::u16string WideToUtf16(const std::wstring& text);
// Decodes count little-endian UTF-16 units from bytes (2 x count bytes); pairs join, lone
// surrogates stay as they are.
std::wstring Utf16LEToWide(const uint8_t* bytes, size_t count);
std::string WideToUtf8(const std::wstring& text);
// Invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// Appends the UTF-8 bytes of one code point (at most U+10FFFF; the caller maps anything else).
void AppendUtf8(std::string& out, uint32_t c);

// A file name's bytes from the program's wide text and back, without loss: a byte that is not
// UTF-8 travels in the wide text as one of the code points U+DC80..U+DCFF. The floors above
// platform use util/utFilePaths.h, which answers the same.
std::string WidePathToBytes(const std::wstring& path);
std::wstring BytesToWidePath(std::string_view native);
