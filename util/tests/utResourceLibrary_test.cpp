/*
 * Checks the stamping and verifying of resource libraries, in which a marker block is followed by
 * an equally large block that stamping fills with a digest. Files are built in a temporary folder,
 * stamped where needed, and passed to Verify, which returns 0 for an intact file and otherwise a
 * code for the kind of failure. The fixture supplies a stamped file with bytes around the blocks,
 * while the zip test has the blocks added as an archive comment. The last test maps the codes to
 * their messages.
 */
#include "util/utResourceLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

namespace utResourceLibrary_test {

namespace {
// The explicit length keeps zero bytes in a block from ending the string early.
std::string Block(const uint8_t* block)
{
    return std::string(reinterpret_cast<const char*>(block), utResourceBlockSize);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // Verify opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

int Verify(const std::filesystem::path& path)
{
    return utVerifyResourceLibrary(utWidePath(path), utResourceLibraryMarker(), utResourceLibraryFiller());
}

// A library with the marker and the filler in the middle of other bytes, stamped.
class StampedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_tmp.Write("Resources_ENU.zres", "head bytes" + Block(utResourceLibraryMarker()) +
                                                           Block(utResourceLibraryFiller()) + "tail bytes");
        // With false, the marker and filler already in the file are used; with true, as in the zip
        // test, they are added as the archive comment.
        ASSERT_TRUE(utStampResourceLibrary(utWidePath(m_path), false));
        m_bytes = ReadAll(m_path);
        // The digest takes the filler's place, directly after the marker.
        m_block = m_bytes.find(Block(utResourceLibraryMarker())) + utResourceBlockSize;
    }
    utTempFolder m_tmp;
    std::filesystem::path m_path;
    std::string m_bytes;
    size_t m_block = 0;
};
}  // namespace

TEST_F(StampedLibrary, PassesWithItsDigestWrittenAsUpperCaseUtf16Hex)
{
    EXPECT_EQ(Verify(m_path), 0);
    // Each digit takes two bytes, the character first and then a zero, so the block holds half as
    // many digits as bytes.
    for (size_t i = 0; i < utResourceBlockSize; i += 2) {
        char c = m_bytes[m_block + i];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << i;
        EXPECT_EQ(m_bytes[m_block + i + 1], '\0');
    }
}

TEST_F(StampedLibrary, AnyChangedByteFailsWithCode6)
{
    // One byte before the marker, one in the digest block and one after it. Offset 3 is the zero
    // half of the second digit, so that half counts as well. Each round starts from the intact
    // bytes, so exactly one byte differs.
    for (size_t at : {size_t(0), m_block + 3, m_bytes.size() - 1}) {
        std::string changed = m_bytes;
        changed[at] ^= 0x01;
        WriteAll(m_path, changed);
        EXPECT_EQ(Verify(m_path), 6) << "byte " << at;
    }
}

TEST(ResourceLibrary, FileFailuresGiveTheirCodes)
{
    utTempFolder tmp;
    EXPECT_EQ(Verify(tmp.Path() / "missing.zres"), 2);
    EXPECT_EQ(Verify(tmp.Write("plain.zres", "no marker here")), 5);
    // The marker at the very end leaves no room for a block.
    EXPECT_EQ(Verify(tmp.Write("cut.zres", "x" + Block(utResourceLibraryMarker()))), 5);
    // Resizing extends the file with zeros, so neither size has a marker, and the code tells which
    // check stopped it: 1 for the size, 5 for the missing marker.
    auto big = tmp.Write("big.zres");
    std::filesystem::resize_file(big, utResourceLibraryMaxSize + 1);  // sparse: nothing is written
    EXPECT_EQ(Verify(big), 1);
    std::filesystem::resize_file(big, utResourceLibraryMaxSize);
    EXPECT_EQ(Verify(big), 5);  // the limit itself is read
}

TEST(ResourceLibrary, ZipBundleGetsTheBlockAsItsArchiveComment)
{
    utTempFolder tmp;
    // An empty zip: only the end record, with a comment of its own that gives way.
    std::string end = std::string("PK\x05\x06", 4) + std::string(16, '\0') + std::string("\x03\x00", 2) + "old";
    auto zip = tmp.Write("Resources_ENU.zres", end);
    ASSERT_TRUE(utStampResourceLibrary(utWidePath(zip), true));
    std::string stamped = ReadAll(zip);
    // The end record is 4 + 16 + 2 = 22 bytes; the marker and digest follow it, and the three
    // bytes of "old" are gone.
    ASSERT_EQ(stamped.size(), 22u + 2 * utResourceBlockSize);
    // Byte 20 is the low byte of the comment length, which must match the new comment.
    EXPECT_EQ(static_cast<unsigned char>(stamped[20]), 2 * utResourceBlockSize);
    EXPECT_EQ(stamped.substr(22, utResourceBlockSize), Block(utResourceLibraryMarker()));
    EXPECT_EQ(Verify(zip), 0);
    // Stamping again rewrites the same block.
    ASSERT_TRUE(utStampResourceLibrary(utWidePath(zip), true));
    EXPECT_EQ(ReadAll(zip), stamped);

    // Without an end record there is no place for the comment, so stamping fails, names the file
    // in the error and leaves its bytes alone.
    auto notZip = tmp.Write("notzip.zres", "just text, no end record");
    std::wstring error;
    EXPECT_FALSE(utStampResourceLibrary(utWidePath(notZip), true, &error));
    EXPECT_NE(error.find(L"notzip.zres"), std::wstring::npos);
    EXPECT_EQ(ReadAll(notZip), "just text, no end record");
}

TEST(ResourceLibrary, ErrorTexts)
{
    // Codes 5 and 6 add the advice to re-install, unknown codes such as 9 and -1 appear as numbers
    // in the text, and a null path gets a fixed placeholder.
    struct Case {
        int code;
        const wchar_t* path;
        const wchar_t* text;
    } cases[] = {
        {0, L"/p", L"No Error"},
        {1, L"/p", L"Resource Dll Load Error: Invalid DLL\n\n/p"},
        {2, L"/p", L"Resource Dll Load Error: DLL not found\n\n/p"},
        {3, L"/p", L"Resource Dll Load Error: Memory Error\n\n/p"},
        {4, L"/p", L"Resource Dll Load Error: Failed to read DLL\n\n/p"},
        {5, L"/p", L"Resource Dll Load Error: Incorrect format for file\n\n/p\n\nPlease re-install the application"},
        {6, L"/p", L"Resource Dll Load Error: Invalid data in file\n\n/p\n\nPlease re-install the application"},
        {9, L"/p", L"Resource Dll Load Error: Invalid Error Code - 9\n\n/p"},
        {2, nullptr, L"Resource Dll Load Error: DLL not found\n\n** NULL DLL PATH **"},
        {-1, nullptr, L"Resource Dll Load Error: Invalid Error Code - -1\n\n** NULL DLL PATH **"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utResourceLibraryErrorText(c.code, c.path), c.text) << c.code;
}

}  // namespace utResourceLibrary_test
