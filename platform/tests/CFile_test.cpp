/*
 * Checks disk files, the archive over them and memory files by their results: sizes, positions,
 * bytes read back and errors reported. The disk tests share a fixture that makes a fresh temporary
 * folder before a test and removes it afterwards. Some of them also make or look at the same file
 * through the standard library, so CFile is not judged by its own word alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/WideText.h"

namespace fs = std::filesystem;

namespace {
class CFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "zentu-cfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::wstring Path(const char* name) const { return BytesToWidePath((dir / name).native()); }
    fs::path dir;
};
}  // namespace

TEST_F(CFileOnDisk, ArchiveRoundTripsThroughAFileOnDisk)
{
    const std::wstring path = Path("archive.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << int32_t{12} << std::wstring(L"h\u00E9llo") << 3.25;
        // The archive is closed before its file, while there is still an open file beneath it; the
        // size below is taken after both.
        ar.Close();
        file.Close();
    }
    // The int takes 4 bytes, the string 4 ahead of its text and 2 for each of its 5 characters,
    // the double 8: 26 in all.
    EXPECT_EQ(fs::file_size(dir / "archive.bin"), 4u + 4u + 10u + 8u);

    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.BytesLeft(), 26u);
    int32_t i = 0;
    std::wstring s;
    double d = 0;
    ar >> i >> s >> d;
    EXPECT_EQ(i, 12);
    EXPECT_EQ(s, L"h\u00E9llo");
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_THROW(ar >> i, CArchiveException);
}

TEST_F(CFileOnDisk, OpenFailuresSayWhy)
{
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(Path("missing.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, Path("missing.bin"));

    // On POSIX a plain open of a folder for reading succeeds, so this refusal has to come from a
    // check of its own.
    EXPECT_FALSE(file.Open(BytesToWidePath(dir.native()), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    EXPECT_THROW(CFile(Path("missing.bin"), CFile::modeRead), CFileException);
}

// A name is the file system's bytes: accented letters and a byte that is not UTF-8 (a name another
// system wrote) open the file they name, and a file made under such a name gets those bytes.
TEST_F(CFileOnDisk, NamesKeepTheirBytes)
{
    for (const char* name : {"Auftr\xc3\xa4ge M\xc3\xbcller.bin", "alt \xfc\xff.bin"}) {
        SCOPED_TRACE(name);
        std::ofstream(dir / name) << "kept";
        CFile read;
        ASSERT_TRUE(read.Open(Path(name), CFile::modeRead));
        char text[4] = {};
        EXPECT_EQ(read.Read(text, 4), 4u);
        EXPECT_EQ(std::string(text, 4), "kept");
        read.Close();
        // Removed first, so that the name found below comes from the create.
        fs::remove(dir / name);
        {
            CFile made(Path(name), CFile::modeCreate | CFile::modeWrite);
        }
        EXPECT_TRUE(fs::exists(dir / name));
    }
}

TEST_F(CFileOnDisk, CreateTruncatesUnlessToldNotTo)
{
    const std::wstring path = Path("data.bin");
    {
        std::ofstream(dir / "data.bin") << "0123456789";
    }
    {
        CFile keep(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(keep.GetLength(), 10u);
        keep.Seek(0, CFile::end);
        keep.Write("AB", 2);
        EXPECT_EQ(keep.GetLength(), 12u);  // counts bytes still in the write buffer
        char buf[4] = {};
        keep.Seek(2, CFile::begin);
        EXPECT_EQ(keep.Read(buf, 3), 3u);
        EXPECT_EQ(std::string(buf, 3), "234");
    }
    {
        CFile trunc(path, CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(trunc.GetLength(), 0u);
    }
}

TEST(CMemFile, SeekPastTheEndThenWriteFillsWithZeros)
{
    CMemFile file(std::vector<uint8_t>{1, 2});
    EXPECT_EQ(file.Seek(2, CFile::current), 2u);
    EXPECT_EQ(file.Seek(2, CFile::end), 4u);
    const uint8_t b = 9;
    // Size 2, position 4: bytes 2 and 3 become zero and the 9 lands at index 4, giving length 5.
    file.Write(&b, 1);
    EXPECT_EQ(file.Data(), (std::vector<uint8_t>{1, 2, 0, 0, 9}));
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);

    uint8_t out[8];
    file.Seek(3, CFile::begin);
    // From 3 there are 5 - 3 = 2 bytes left, so a read of 8 comes back short; at the end it gives
    // 0 and does not throw.
    EXPECT_EQ(file.Read(out, sizeof out), 2u);
    EXPECT_EQ(file.Read(out, sizeof out), 0u);
    EXPECT_EQ(file.Detach().size(), 5u);
    EXPECT_EQ(file.GetLength(), 0u);
}
