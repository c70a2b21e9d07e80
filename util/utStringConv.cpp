#include "util/utStringConv.h"

#include "platform/TextFold.h"
#include "platform/WideText.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <iconv.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const wchar_t kTooLong[] = L"Invalid message (too long) passed to utChar_LPCTSTR";

// One iconv descriptor per thread and direction: a descriptor carries state, so threads must
// not share one.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

Iconv& FromCp1252()
{
    thread_local Iconv cd("WCHAR_T", "CP1252");
    return cd;
}

Iconv& ToCp1252()
{
    thread_local Iconv cd("CP1252", "WCHAR_T");
    return cd;
}

// Windows-1252 into out (which has room for one wide character per byte). The five bytes the
// code page leaves undefined keep their value, as the system converter of the original platform
// did, so no byte is lost.
size_t Cp1252ToWide(const char* in, size_t inLen, wchar_t* out)
{
    iconv_t cd = FromCp1252().get();
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = inLen * sizeof(wchar_t);
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        wchar_t wc = static_cast<unsigned char>(*src);
        std::memcpy(dst, &wc, sizeof wc);
        dst += sizeof wc;
        dstLeft -= sizeof wc;
        ++src;
        --srcLeft;
    }
    return static_cast<size_t>(dst - reinterpret_cast<char*>(out)) / sizeof(wchar_t);
}

// Wide into Windows-1252, at most outCap bytes. Answers false when the result does not fit.
bool WideToCp1252(const wchar_t* in, size_t inLen, char* out, size_t outCap, size_t& outLen)
{
    iconv_t cd = ToCp1252().get();
    char* src = reinterpret_cast<char*>(const_cast<wchar_t*>(in));
    size_t srcLeft = inLen * sizeof(wchar_t);
    char* dst = out;
    size_t dstLeft = outCap;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            return false;
        if (dstLeft == 0)
            return false;
        *dst++ = '?';  // the code page's default character
        --dstLeft;
        src += sizeof(wchar_t);
        srcLeft -= sizeof(wchar_t);
    }
    outLen = static_cast<size_t>(dst - out);
    return true;
}

template <typename T>
T* ThreadBuffer()
{
    // Allocated on first use, so threads that never convert carry no buffer.
    thread_local std::unique_ptr<T[]> buffer;
    if (!buffer)
        buffer = std::make_unique<T[]>(utConvBufferSize);
    return buffer.get();
}

}  // namespace

const wchar_t* utChar_LPCTSTR(const char* text)
{
    if (!text)
        return nullptr;
    size_t len = std::strlen(text);
    if (len >= utConvBufferSize)
        return kTooLong;
    wchar_t* buffer = ThreadBuffer<wchar_t>();
    size_t n = Cp1252ToWide(text, len, buffer);
    buffer[n] = L'\0';
    return buffer;
}

const char* utLPCTSTR_Char(const wchar_t* text)
{
    if (!text)
        return nullptr;
    char* buffer = ThreadBuffer<char>();
    size_t n = 0;
    if (!WideToCp1252(text, std::wcslen(text), buffer, utConvBufferSize - 1, n))
        n = 0;
    buffer[n] = '\0';
    return buffer;
}

const wchar_t* utWChar_LPCTSTR(const wchar_t* text)
{
    if (!text)
        return nullptr;
    // A separate buffer from utChar_LPCTSTR's: both results may be used together.
    thread_local std::unique_ptr<wchar_t[]> copy;
    if (!copy)
        copy = std::make_unique<wchar_t[]>(utConvBufferSize);
    size_t n = 0;
    while (n < utConvBufferSize - 1 && text[n])
        ++n;
    std::wmemcpy(copy.get(), text, n);
    copy[n] = L'\0';
    return copy.get();
}

std::wstring utNarrowToWide(std::string_view text)
{
    std::wstring out(text.size(), L'\0');
    out.resize(Cp1252ToWide(text.data(), text.size(), out.data()));
    return out;
}

std::string utWideToNarrow(std::wstring_view text)
{
    // Windows-1252 is one byte per character, so the size is known.
    std::string out(text.size(), '\0');
    size_t n = 0;
    WideToCp1252(text.data(), text.size(), out.data(), out.size(), n);
    out.resize(n);
    return out;
}

bool utRecodeCp1252(std::string_view text, const std::string& encoding, std::string& out)
{
    out.clear();
    // One descriptor per thread and encoding, kept: machine output recodes every line.
    thread_local std::map<std::string, std::unique_ptr<Iconv>> descriptors;
    auto found = descriptors.find(encoding);
    if (found == descriptors.end()) {
        std::unique_ptr<Iconv> opened;
        try {
            opened = std::make_unique<Iconv>(encoding.c_str(), "CP1252");
        } catch (const std::runtime_error&) {
            return false;  // iconv does not know the encoding
        }
        found = descriptors.emplace(encoding, std::move(opened)).first;
    }
    iconv_t cd = found->second->get();
    // Runs of what converts, one byte at a time past what does not.
    const auto convert = [&](const char* from, size_t length, size_t& taken) {
        char* src = const_cast<char*>(from);
        size_t srcLeft = length;
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
            const int error = errno;
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (result == static_cast<size_t>(-1) && error != E2BIG)
                break;
        }
        taken = length - srcLeft;
    };
    size_t done = 0;
    while (done < text.size()) {
        size_t taken = 0;
        convert(text.data() + done, text.size() - done, taken);
        done += taken;
        if (done < text.size()) {
            // A character the encoding lacks, or one of the five bytes the code page leaves
            // undefined: a question mark in its place.
            size_t ignored = 0;
            convert("?", 1, ignored);
            ++done;
        }
    }
    return true;
}

std::wstring utUtf8ToWide(std::string_view text)
{
    return Utf8ToWide(text);
}

std::string utWideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c);
    }
    return out;
}

bool utSameTextNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

std::wstring utNameKey(std::wstring_view name)
{
    const size_t first = name.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos)
        return {};
    name = name.substr(first, name.find_last_not_of(L" \t") - first + 1);
    return Utf8ToWide(FoldedUtf8(utWideToUtf8(name)));
}

bool utSameName(std::wstring_view a, std::wstring_view b)
{
    return a == b || utNameKey(a) == utNameKey(b);
}

bool utIsValidUtf8(std::string_view bytes, size_t* bad)
{
    return IsValidUtf8(bytes, bad);
}
