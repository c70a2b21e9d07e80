/*
 * Converts between 32-bit wide strings and UTF-16, UTF-8 and the bytes of file names, one code
 * point at a time. WideToUtf8 and WidePathToBytes share AppendUtf8 as their encoder and check the
 * range before calling it. The two UTF-8 decoders differ in what they do with bad input:
 * Utf8ToWide replaces it with U+FFFD, while BytesToWidePath keeps each bad byte as a code point
 * that WidePathToBytes turns back into that byte.
 */
#include "platform/WideText.h"

std::u16string WideToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else if (c <= 0x10FFFF) {
            // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += u'\uFFFD';
        }
    }
    return out;
}

std::wstring Utf16LEToWide(const uint8_t* bytes, size_t count)
{
    // Puts each unit together from single bytes, so the input needs no alignment and the machine's
    // byte order plays no part.
    const auto unit = [bytes](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    std::wstring out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t u = unit(i);
        // The test against count keeps the look ahead inside the input; a high surrogate in the
        // last place is kept as a lone one.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            const uint16_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        out += static_cast<wchar_t>(u);
    }
    return out;
}

// Each byte after the first carries six bits and the first carries the rest with the length:
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        AppendUtf8(out, c > 0x10FFFF ? 0xFFFD : c);
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char c = byte(i);
        int extra = 0;
        // min is the smallest value that needs this many bytes. A smaller result is an overlong
        // form: C0 80 decodes to 0, below 0x80, and is refused.
        char32_t cp = 0, min = 0;
        if (c < 0x80) { out += static_cast<wchar_t>(c); ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else { out += L'\xFFFD'; ++i; continue; }
        // k counts the bytes taken, the lead byte included, and the loop stops at the first that
        // does not continue the sequence. E2 82 41 stops at k = 2, so one U+FFFD is written and 41
        // is then read as "A".
        size_t k = 1;
        for (; k <= static_cast<size_t>(extra) && i + k < n && (byte(i + k) & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        if (k <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            out += L'\xFFFD';
            i += k;  // skip the broken sequence, resynchronising on the next lead byte
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += k;
    }
    return out;
}

std::string WidePathToBytes(const std::wstring& path)
{
    std::string out;
    out.reserve(path.size());
    for (wchar_t wc : path) {
        auto c = static_cast<uint32_t>(wc);
        // Tested before the general case, which would write three bytes for U+DCFF instead of the
        // single byte FF.
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00);  // a byte that was not UTF-8
        else if (c < 0x110000)
            AppendUtf8(out, c);
        else
            out += '?';
    }
    return out;
}

std::wstring BytesToWidePath(std::string_view native)
{
    std::wstring out;
    out.reserve(native.size());
    const auto* s = reinterpret_cast<const unsigned char*>(native.data());
    const size_t n = native.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF.
        // These get -1, as do continuation bytes without a lead.
        int extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : -1;
        uint32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // False also when the text ends inside the sequence, which keeps s[i + k] below within the
        // input.
        bool ok = extra > 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok && ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))))
            ok = false;
        if (ok) {
            out += static_cast<wchar_t>(c);
            i += static_cast<size_t>(extra) + 1;
        } else {
            // Only this one byte is set aside and decoding starts again at the next: C3 41 gives
            // U+DCC3 and then "A". b is at least 0x80 here, so the result lies in U+DC80..U+DCFF.
            // Decoded text never yields those values, because surrogates were refused above, so
            // the way back is unambiguous.
            out += static_cast<wchar_t>(0xDC00 + b);
            ++i;
        }
    }
    return out;
}
