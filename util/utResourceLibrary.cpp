/*
 * Stamps a digest into a resource file and checks it again later. Both directions find the block
 * after the first marker, put the filler there and hash all the bytes, so they agree only while
 * they treat the block alike. Stamping then writes the digest over the filler, whereas verifying
 * compares it with the block it had saved. The file functions wrap the in-memory ones with
 * reading, size checks and, for stamping, a replacement by rename. Failures of a check are
 * numbers, which utResourceLibraryErrorText turns into text.
 */
#include "util/utResourceLibrary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "util/utFilePaths.h"
#include "platform/ThisProcess.h"
#include "util/utMD5.h"

namespace {
constexpr wchar_t kMarkerText[] = L"<<ZENTU-RESOURCE-BUNDLE-DIGEST>>";
constexpr wchar_t kFillerText[] = L"................................";
// Utf16Block reads exactly 32 characters without looking for a terminator, so a text of another
// length has to fail here. The - 1 leaves out the terminating null.
static_assert(sizeof kMarkerText / sizeof(wchar_t) - 1 == utResourceBlockSize / 2);
static_assert(sizeof kFillerText / sizeof(wchar_t) - 1 == utResourceBlockSize / 2);

std::array<uint8_t, utResourceBlockSize> Utf16Block(const wchar_t* text)
{
    std::array<uint8_t, utResourceBlockSize> block{};
    for (size_t i = 0; i < utResourceBlockSize / 2; ++i) {
        // Low byte first, whatever the width of wchar_t: 'A' (0x41) becomes 41 00.
        block[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        block[2 * i + 1] = static_cast<uint8_t>((text[i] >> 8) & 0xFF);
    }
    return block;
}

const std::array<uint8_t, utResourceBlockSize> g_marker = Utf16Block(kMarkerText);
const std::array<uint8_t, utResourceBlockSize> g_filler = Utf16Block(kFillerText);

// Offset of the block after the first marker, or npos.
size_t FindBlock(const std::vector<uint8_t>& bytes, const uint8_t* marker)
{
    auto it = std::search(bytes.begin(), bytes.end(), marker, marker + utResourceBlockSize);
    if (it == bytes.end())
        return std::string::npos;
    size_t at = static_cast<size_t>(it - bytes.begin()) + utResourceBlockSize;
    // The match ends within bytes, so the subtraction cannot wrap. In 200 bytes a marker at 10
    // gives 74 with 126 bytes left, which is enough; one at 100 gives 164 with only 36 left.
    if (bytes.size() - at < utResourceBlockSize)
        return std::string::npos;  // a marker cut off by the end of the file holds no block
    return at;
}

// The digest block of bytes whose block at 'at' already holds the filler.
std::array<uint8_t, utResourceBlockSize> DigestBlock(const std::vector<uint8_t>& bytes)
{
    utMD5 md5;
    const char* hex = md5.HashBuffer(bytes.data(), bytes.size());
    wchar_t wide[utResourceBlockSize / 2 + 1] = {};
    for (size_t i = 0; i < utResourceBlockSize / 2; ++i)
        wide[i] = static_cast<unsigned char>(hex[i]);
    return Utf16Block(wide);
}

// The zip end record: signature, then the comment length at offset 20 and the comment.
size_t FindZipEnd(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 22)
        return std::string::npos;
    size_t last = bytes.size() - 22;
    // The comment length is a 16-bit field, so the record starts at most 65535 bytes before the
    // place it has in a zip without a comment.
    size_t first = last > 65535 ? last - 65535 : 0;
    // Runs backwards from last to first, both included. The test comes before the decrement, so it
    // also ends properly when first is 0.
    for (size_t at = last + 1; at-- > first;) {
        if (bytes[at] == 0x50 && bytes[at + 1] == 0x4B && bytes[at + 2] == 0x05 && bytes[at + 3] == 0x06) {
            size_t comment = bytes[at + 20] | size_t(bytes[at + 21]) << 8;
            // The signature may also occur by chance inside a comment or an entry; the record
            // counts only if its comment ends exactly at the end of the bytes.
            if (at + 22 + comment == bytes.size())
                return at;
        }
    }
    return std::string::npos;
}
}  // namespace

const uint8_t* utResourceLibraryMarker()
{
    return g_marker.data();
}

const uint8_t* utResourceLibraryFiller()
{
    return g_filler.data();
}

int utVerifyResourceBytes(std::vector<uint8_t> bytes, const uint8_t* marker, const uint8_t* filler)
{
    size_t at = FindBlock(bytes, marker);
    if (at == std::string::npos)
        return 5;
    std::array<uint8_t, utResourceBlockSize> stored;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), utResourceBlockSize, stored.begin());
    // bytes is this function's own copy, so the caller's data keeps its block. The stored digest
    // has to be saved before the filler overwrites it.
    std::copy_n(filler, utResourceBlockSize, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return DigestBlock(bytes) == stored ? 0 : 6;
}

int utVerifyResourceLibrary(const std::wstring& path, const uint8_t* marker, const uint8_t* filler)
{
    std::error_code ec;
    auto fsPath = utFsPath(path);
    if (path.empty() || !std::filesystem::is_regular_file(fsPath, ec))
        return 2;
    uintmax_t size = std::filesystem::file_size(fsPath, ec);
    if (ec)
        return 4;
    // Tested before the allocation, so an oversized file costs no memory; exactly 20,000,000 bytes
    // still pass.
    if (size > utResourceLibraryMaxSize)
        return 1;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return 3;
    }
    std::ifstream in(fsPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::ifstream::traits_type::eof())
        return 4;  // unreadable, or changed in size while we read it
    return utVerifyResourceBytes(std::move(bytes), marker, filler);
}

std::wstring utResourceLibraryErrorText(int code, const wchar_t* path)
{
    const wchar_t* shown = path ? path : L"** NULL DLL PATH **";
    const wchar_t* format = nullptr;
    switch (code) {
    case 0: return L"No Error";
    case 1: format = L"Resource Dll Load Error: Invalid DLL\n\n%ls"; break;
    case 2: format = L"Resource Dll Load Error: DLL not found\n\n%ls"; break;
    case 3: format = L"Resource Dll Load Error: Memory Error\n\n%ls"; break;
    case 4: format = L"Resource Dll Load Error: Failed to read DLL\n\n%ls"; break;
    case 5: format = L"Resource Dll Load Error: Incorrect format for file\n\n%ls\n\nPlease re-install the application"; break;
    case 6: format = L"Resource Dll Load Error: Invalid data in file\n\n%ls\n\nPlease re-install the application"; break;
    default:
        return L"Resource Dll Load Error: Invalid Error Code - " + std::to_wstring(code) + L"\n\n" + shown;
    }
    std::wstring text(format);
    // The path is put in as plain text, not through a printf call, so percent signs in it do no
    // harm.
    text.replace(text.find(L"%ls"), 3, shown);
    return text;
}

bool utStampResourceBytes(std::vector<uint8_t>& bytes, bool addZipComment)
{
    std::vector<uint8_t> work = bytes;
    size_t at = FindBlock(work, g_marker.data());
    if (at == std::string::npos) {
        if (!addZipComment)
            return false;
        size_t end = FindZipEnd(work);
        if (end == std::string::npos)
            return false;
        work.resize(end + 22);  // any earlier comment gives way to the block
        // The comment is marker plus block, 2 * 64 = 128 bytes, which fits the low byte of the
        // length; the high byte is therefore 0. Both must be set before hashing, since the digest
        // covers them.
        work[end + 20] = static_cast<uint8_t>(2 * utResourceBlockSize);
        work[end + 21] = 0;
        work.insert(work.end(), g_marker.begin(), g_marker.end());
        at = work.size();
        work.insert(work.end(), g_filler.begin(), g_filler.end());
    }
    // An earlier digest is overwritten as well, so stamping a file twice gives the same bytes.
    std::copy(g_filler.begin(), g_filler.end(), work.begin() + static_cast<std::ptrdiff_t>(at));
    auto digest = DigestBlock(work);
    std::copy(digest.begin(), digest.end(), work.begin() + static_cast<std::ptrdiff_t>(at));
    // Only now does the caller's vector change; the failures above leave it as it was.
    bytes.swap(work);
    return true;
}

bool utStampResourceLibrary(const std::wstring& path, bool addZipComment, std::wstring* error)
{
    auto fail = [&](const wchar_t* why) {
        if (error)
            *error = std::wstring(why) + L": " + path;
        return false;
    };
    auto fsPath = utFsPath(path);
    std::ifstream in(fsPath, std::ios::binary);
    if (!in)
        return fail(L"cannot open the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail(L"cannot read the file");
    in.close();
    if (!utStampResourceBytes(bytes, addZipComment))
        return fail(addZipComment ? L"no marker and no zip end record in the file" : L"no marker in the file");
    auto temp = fsPath;
    // In the same folder, so the rename stays within one file system; the process id keeps two
    // running processes from sharing a temporary file.
    temp += ".stamp-" + std::to_string(ProcessId());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing writes out what is still buffered, so the stream's state is tested only
        // afterwards; a full disk may not show before.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return fail(L"cannot write the file");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, fsPath, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail(L"cannot replace the file");
    }
    return true;
}
