#include "util/utSSFile.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/COleStreamFile.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

extern char** environ;

namespace {
std::vector<uint8_t> Bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool WriteStream(utSSFile& file, const std::wstring& name, const std::vector<uint8_t>& bytes)
{
    COleStreamFile stream;
    if (!file.CreateStream(name, stream, CFile::modeReadWrite | CFile::modeCreate)) return false;
    stream.Write(bytes.data(), bytes.size());
    stream.Close();
    return true;
}

std::vector<uint8_t> ReadStream(utSSFile& file, const std::wstring& name)
{
    COleStreamFile stream;
    if (!file.OpenStream(name, stream, CFile::modeRead)) return {0xEE};
    std::vector<uint8_t> out(static_cast<size_t>(stream.GetLength()));
    stream.Read(out.data(), out.size());
    return out;
}

// What olefile, an independent reader, lists in the file.
std::string OleListing(const utTempFolder& tmp, const std::filesystem::path& file)
{
    const std::string out = (tmp.Path() / "listing.txt").string();
    const std::string script = "data/olelist.py";
    std::string python = "/usr/bin/python3", in = file.string();
    char* argv[] = {python.data(), const_cast<char*>(script.c_str()), in.data(), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return "spawn failed";
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "olefile failed";
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
// A job file of one small stream, "Old", for a save to replace.
bool WriteOldJob(const std::filesystem::path& path)
{
    utSSFile file;
    return file.Create(utWidePath(path)) && WriteStream(file, L"Old", Bytes(20, 5)) && file.Close();
}

}  // namespace

TEST(utSSFile, WritesNestedStoragesThatAnotherReaderListsTheSame)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    const auto big = Bytes(5000, 3);   // past the small-stream limit of 4096 bytes
    const auto small = Bytes(10, 200);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        ASSERT_TRUE(WriteStream(file, L"Version", small));
        ASSERT_TRUE(file.CreateStorage(L"Drawing", true));
        ASSERT_TRUE(WriteStream(file, L"Vectors", big));
        ASSERT_TRUE(file.CreateStorage(L"Layers", true));
        ASSERT_TRUE(WriteStream(file, L"Empty", {}));
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
        EXPECT_FALSE(file.CloseStorage());  // at the root
        ASSERT_TRUE(file.CreateStorage(L"Toolpaths", false));
        EXPECT_EQ(file.GetDepth(), 0);
        EXPECT_FALSE(std::filesystem::exists(path));  // written whole when closed
        ASSERT_TRUE(file.Close());
    }
    EXPECT_TRUE(utSSFile::IsStorageFile(utWidePath(path)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1);  // no temporary left
    EXPECT_EQ(OleListing(tmp, path),
              "D Drawing\n"
              "D Drawing/Layers\n"
              "D Toolpaths\n"
              "S Drawing/Layers/Empty 0 \n"
              "S Drawing/Vectors 5000 " + Hex(big) + "\n"
              "S Version 10 " + Hex(small) + "\n");

    // And we read back what we wrote.
    utSSFile file;
    ASSERT_TRUE(file.Open(utWidePath(path)));
    EXPECT_FALSE(file.CloseStorage());
    EXPECT_EQ(ReadStream(file, L"VERSION"), small);  // names compare without case
    ASSERT_TRUE(file.OpenStorage(L"Drawing"));
    EXPECT_EQ(ReadStream(file, L"Vectors"), big);
    EXPECT_FALSE(file.OpenStorage(L"Vectors"));  // a stream is not a storage
    EXPECT_FALSE(file.OpenStorage(L"Missing"));
    EXPECT_TRUE(file.CloseStorage());
    EXPECT_EQ(file.GetDepth(), 0);
}

// A file opened only to read, under its lock, reads each stream as it is opened: in any order,
// across storages, twice, and the same bytes as a reading of the whole file at once (without the
// lock); a stream of it still cannot be opened to write.
TEST(utSSFile, AReadOnlyFileReadsEachStreamWhenItIsOpenedTheSameAsAWholeReading)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    const auto a = Bytes(70000, 1), b = Bytes(5000, 2), c = Bytes(10, 3), d = Bytes(300000, 4);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        ASSERT_TRUE(WriteStream(file, L"A", a));
        ASSERT_TRUE(file.CreateStorage(L"One", true));
        ASSERT_TRUE(WriteStream(file, L"B", b));
        ASSERT_TRUE(file.CreateStorage(L"Two", true));
        ASSERT_TRUE(WriteStream(file, L"C", c));
        ASSERT_TRUE(WriteStream(file, L"Empty", {}));
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(WriteStream(file, L"D", d));
        ASSERT_TRUE(file.Close());
    }
    for (const unsigned mode : {STGM_READ | STGM_SHARE_EXCLUSIVE, STGM_READ | STGM_SHARE_DENY_WRITE,
                                STGM_READ | STGM_SHARE_DENY_NONE}) {
        SCOPED_TRACE(mode);
        utSSFile file;
        ASSERT_TRUE(file.Open(utWidePath(path), mode));
        EXPECT_EQ(ReadStream(file, L"D"), d);
        ASSERT_TRUE(file.OpenStorage(L"One"));
        ASSERT_TRUE(file.OpenStorage(L"Two"));
        EXPECT_EQ(ReadStream(file, L"Empty"), std::vector<uint8_t>{});
        EXPECT_EQ(ReadStream(file, L"C"), c);
        EXPECT_TRUE(file.CloseStorage());
        EXPECT_EQ(ReadStream(file, L"B"), b);
        EXPECT_EQ(ReadStream(file, L"B"), b);  // again
        COleStreamFile stream;
        EXPECT_FALSE(file.OpenStream(L"B", stream, CFile::modeReadWrite));
        EXPECT_TRUE(file.CloseStorage());
        EXPECT_EQ(ReadStream(file, L"A"), a);
        EXPECT_EQ(ReadStream(file, L"Missing"), std::vector<uint8_t>{0xEE});
        EXPECT_TRUE(file.Close());
    }
}

// A big stream of a file opened only to read is read a piece at a time as it is asked for: reads
// of a few bytes across the pieces' edges, one read bigger than a piece, seeks back and on, past
// the end; never more than a piece held. Once the file is closed the stream reads nothing more.
TEST(utSSFile, AReadOnlyFileHoldsOnlyAPieceOfABigStreamWhileItIsRead)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    const size_t piece = COleStreamFile::kSourcePiece;
    const auto big = Bytes(5 * piece + 1234, 9);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        ASSERT_TRUE(file.CreateStorage(L"Toolpaths", true));
        ASSERT_TRUE(WriteStream(file, L"ToolpathData", big));
        ASSERT_TRUE(file.CloseStorage());
        ASSERT_TRUE(file.Close());
    }
    utSSFile file;
    ASSERT_TRUE(file.Open(utWidePath(path)));
    ASSERT_TRUE(file.OpenStorage(L"Toolpaths"));
    COleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(L"ToolpathData", stream, CFile::modeRead));
    EXPECT_EQ(stream.GetLength(), big.size());
    std::vector<uint8_t> read;
    size_t most = 0;
    auto take = [&](size_t count) {
        std::vector<uint8_t> bytes(count);
        const size_t got = stream.Read(bytes.data(), count);
        most = std::max(most, stream.Data().size());
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got));
    };
    // Seven bytes at a time through the first two pieces' edges, then more than a piece at once,
    // then the rest in reads of 1000.
    while (read.size() < 2 * piece + 50) {
        const auto bytes = take(7);
        read.insert(read.end(), bytes.begin(), bytes.end());
    }
    const auto large = take(piece + 999);
    read.insert(read.end(), large.begin(), large.end());
    for (std::vector<uint8_t> bytes = take(1000); !bytes.empty(); bytes = take(1000))
        read.insert(read.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(read == big);
    EXPECT_EQ(stream.GetPosition(), big.size());
    EXPECT_LE(most, piece);

    for (const size_t at : {size_t(10), 3 * piece - 3, size_t(0), big.size() - 5, piece}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(stream.Seek(static_cast<int64_t>(at), CFile::begin), at);
        const auto bytes = take(9);
        const size_t expected = std::min<size_t>(9, big.size() - at);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), big.begin() + static_cast<std::ptrdiff_t>(at)) &&
                    bytes.size() == expected);
    }
    EXPECT_EQ(stream.Seek(10, CFile::end), big.size() + 10);
    EXPECT_TRUE(take(4).empty());
    EXPECT_LE(most, piece);
    EXPECT_THROW(stream.Write("x", 1), CFileException);

    stream.Seek(0, CFile::begin);
    file.Close();
    std::vector<uint8_t> after(piece + 1);
    EXPECT_THROW(stream.Read(after.data(), after.size()), CFileException);
}

// An archive reads the pieces of a big stream in line: values of every width across the pieces'
// edges, a block longer than a piece in between, and the bytes left told right all along.
TEST(utSSFile, AnArchiveReadsABigStreamAcrossItsPiecesAsWritten)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    const size_t piece = COleStreamFile::kSourcePiece;
    const auto block = Bytes(piece + 333, 5);
    // Thirteen bytes a record: no value keeps the same place against the edges.
    auto record = [](uint32_t i) { return std::make_tuple(static_cast<uint8_t>(i), static_cast<uint32_t>(i * 2654435761u), i * 0.5); };
    constexpr uint32_t kRecords = 60000;  // three pieces of them
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        for (uint32_t i = 0; i < kRecords; ++i) {
            const auto [a, b, c] = record(i);
            ar << a << b << c;
            if (i == kRecords / 2) {
                ar << std::wstring(L"the middle");
                ar.Write(block.data(), block.size());
            }
        }
        ar.Close();
    }
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        ASSERT_TRUE(WriteStream(file, L"Data", memory.Data()));
        ASSERT_TRUE(file.Close());
    }
    utSSFile file;
    ASSERT_TRUE(file.Open(utWidePath(path)));
    COleStreamFile stream;
    ASSERT_TRUE(file.OpenStream(L"Data", stream, CFile::modeRead));
    CArchive ar(&stream, CArchive::load);
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
        uint8_t a = 0;
        uint32_t b = 0;
        double c = 0;
        ar >> a >> b >> c;
        wrong += std::make_tuple(a, b, c) != record(i) ? 1 : 0;
        if (i == kRecords / 2) {
            std::wstring text;
            ar >> text;
            EXPECT_EQ(text, L"the middle");
            std::vector<uint8_t> back(block.size());
            ar.ReadExact(back.data(), back.size());
            EXPECT_TRUE(back == block);
        }
        // Thirteen bytes a record, and in the middle the text (marker, length, ten units) and the block.
        const size_t read = 13 * (i + 1) + (i >= kRecords / 2 ? 4 + 20 + block.size() : 0);
        if (i % 7919 == 0) {
            ASSERT_EQ(ar.BytesLeft(), memory.Data().size() - read) << i;
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    uint8_t past = 0;
    EXPECT_THROW(ar >> past, CArchiveException);
}

TEST(utSSFile, RefusesNamesTheFormatCannotHold)
{
    utTempFolder tmp;
    utSSFile file;
    ASSERT_TRUE(file.Create(utWidePath(tmp.Path() / "names.tsk")));
    COleStreamFile stream;
    const std::wstring name31(31, L'n');
    EXPECT_TRUE(file.CreateStorage(name31, false));
    EXPECT_FALSE(file.CreateStorage(name31 + L"x", false));
    EXPECT_FALSE(file.CreateStream(name31 + L"x", stream, CFile::modeWrite));
    for (const wchar_t* bad : {L"", L"a/b", L"a\\b", L"a:b", L"a!b", L"tab\t"})
        EXPECT_FALSE(file.CreateStorage(bad, false)) << std::string(bad, bad + wcslen(bad));
    // Without modeCreate an existing element is not replaced.
    EXPECT_TRUE(file.CreateStream(L"Data", stream, CFile::modeWrite));
    stream.Close();
    EXPECT_FALSE(file.CreateStream(L"data", stream, CFile::modeWrite));
    EXPECT_FALSE(file.Create(utWidePath(tmp.Path() / "no folder" / "x.tsk")));
}

TEST(utSSFile, ReadOnlyFilesRefuseChangesAndChangesAreSavedOnClose)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "doc.tsk";
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        ASSERT_TRUE(WriteStream(file, L"A", Bytes(3, 1)));
        ASSERT_TRUE(WriteStream(file, L"B", Bytes(4, 2)));
    }  // the destructor closes and saves
    {
        utSSFile file;
        ASSERT_TRUE(file.Open(utWidePath(path), STGM_READ | STGM_SHARE_EXCLUSIVE));
        COleStreamFile stream;
        EXPECT_FALSE(file.CreateStream(L"C", stream, CFile::modeWrite));
        EXPECT_FALSE(file.CreateStorage(L"S", false));
        EXPECT_FALSE(file.OpenStream(L"A", stream, CFile::modeWrite));
        ASSERT_TRUE(file.OpenStream(L"A", stream, CFile::modeRead));
        const uint8_t x = 9;
        EXPECT_THROW(stream.Write(&x, 1), CFileException);
    }
    {
        utSSFile file;
        ASSERT_TRUE(file.Open(utWidePath(path), STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
        COleStreamFile stream;
        ASSERT_TRUE(file.OpenStream(L"B", stream, CFile::modeReadWrite));
        const uint8_t x = 9;
        stream.Write(&x, 1);  // overwrites the first byte, keeps the length
        stream.Close();
        ASSERT_TRUE(file.Close());
    }
    std::vector<uint8_t> b = Bytes(4, 2);
    b[0] = 9;
    EXPECT_EQ(OleListing(tmp, path), "S A 3 " + Hex(Bytes(3, 1)) + "\nS B 4 " + Hex(b) + "\n");
}

// A stream of several megabytes written a few bytes at a time (its buffer moves as it grows),
// flushed half way and written on: the file keeps what was flushed and what came after, and a
// second stream flushed and closed keeps its bytes too.
TEST(utSSFile, ALargeStreamFlushedAndWrittenOnIsSavedWhole)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "large.tsk";
    std::vector<uint8_t> large(9u << 20);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 4093);
    {
        utSSFile file;
        ASSERT_TRUE(file.Create(utWidePath(path)));
        COleStreamFile stream;
        ASSERT_TRUE(file.CreateStream(L"Large", stream, CFile::modeWrite | CFile::modeCreate));
        for (size_t at = 0; at < large.size(); at += 12) {
            stream.Write(large.data() + at, std::min<size_t>(12, large.size() - at));
            if (at == 12 * 400000) stream.Flush();
        }
        stream.Close();
        COleStreamFile small;
        ASSERT_TRUE(file.CreateStream(L"Small", small, CFile::modeWrite | CFile::modeCreate));
        small.Write("abc", 3);
        small.Flush();
        small.Close();
        ASSERT_TRUE(file.Close());
    }
    utSSFile file;
    ASSERT_TRUE(file.Open(utWidePath(path)));
    EXPECT_TRUE(ReadStream(file, L"Large") == large);
    EXPECT_EQ(ReadStream(file, L"Small"), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// The container's own bytes (header, allocation tables, directory, padding), not only the streams
// a reader finds, for a tree with small streams, one past the small-stream limit and one large
// enough to need the extra allocation table blocks: how the file is put together must not change
// what is written, and a file written through as it is made is the same file.
TEST(utSSFile, TheBytesOfAFixedTreeStayAsTheyWereHoweverTheFileIsMade)
{
    utTempFolder tmp;
    // Written a few hundred bytes at a time, so a stream written through goes out in pieces.
    auto write = [](utSSFile& file, const wchar_t* name, const std::vector<uint8_t>& bytes) {
        COleStreamFile stream;
        if (!file.CreateStream(name, stream, CFile::modeReadWrite | CFile::modeCreate)) return false;
        for (size_t at = 0; at < bytes.size(); at += 333)
            stream.Write(bytes.data() + at, std::min<size_t>(333, bytes.size() - at));
        stream.Close();
        return true;
    };
    for (const bool through : {false, true}) {
        SCOPED_TRACE(through ? "written through" : "built whole");
        const auto path = tmp.Path() / (through ? "through.tsk" : "whole.tsk");
        {
            utSSFile file;
            ASSERT_TRUE(through ? file.CreateWriteThrough(utWidePath(path)) : file.Create(utWidePath(path)));
            ASSERT_TRUE(write(file, L"Version", Bytes(37, 1)));
            ASSERT_TRUE(file.CreateStorage(L"Drawing", true));
            ASSERT_TRUE(write(file, L"Vectors", Bytes(5000, 2)));
            ASSERT_TRUE(write(file, L"Empty", {}));
            ASSERT_TRUE(file.CreateStorage(L"Layers", false));
            ASSERT_TRUE(file.CloseStorage());
            ASSERT_TRUE(file.CreateStorage(L"Toolpaths", true));
            ASSERT_TRUE(write(file, L"Large", Bytes(9u << 20, 3)));
            ASSERT_TRUE(write(file, L"Small", Bytes(4095, 4)));
            EXPECT_EQ(file.GetDepth(), 1);
            ASSERT_TRUE(file.Close());
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        EXPECT_EQ(bytes.size(), 9524736u);
        EXPECT_EQ(hash, 503814914754259253ull);
    }
}

// A file written through takes each element once, in the order it is stored: what would need a
// written element again is refused, and the file made so far is still written whole.
TEST(utSSFile, AFileWrittenThroughRefusesWhatWouldGoBack)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "through.tsk";
    {
        utSSFile file;
        ASSERT_TRUE(file.CreateWriteThrough(utWidePath(path)));
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_TRUE(WriteStream(file, L"First", Bytes(10, 1)));
        COleStreamFile stream;
        EXPECT_FALSE(file.CreateStream(L"first", stream, CFile::modeWrite | CFile::modeCreate));  // replacing
        EXPECT_FALSE(file.OpenStream(L"First", stream, CFile::modeRead));
        ASSERT_TRUE(file.CreateStorage(L"Left", false));
        EXPECT_FALSE(file.OpenStorage(L"Left", STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
        EXPECT_FALSE(file.CreateStorage(L"Left", true));

        ASSERT_TRUE(file.CreateStream(L"Open", stream, CFile::modeWrite | CFile::modeCreate));
        stream.Write("abc", 3);
        uint8_t byte = 0;
        EXPECT_THROW(stream.Read(&byte, 1), CFileException);
        EXPECT_THROW(stream.Seek(0, CFile::begin), CFileException);
        EXPECT_EQ(stream.GetLength(), 3u);
        // Nothing else is made while a stream is being written.
        COleStreamFile other;
        EXPECT_FALSE(file.CreateStream(L"Other", other, CFile::modeWrite | CFile::modeCreate));
        EXPECT_FALSE(file.CreateStorage(L"Later", true));
        stream.Close();
        ASSERT_TRUE(file.CreateStorage(L"Later", true));
        ASSERT_TRUE(WriteStream(file, L"Inside", Bytes(5000, 2)));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 1);
    EXPECT_EQ(OleListing(tmp, path),
              "D Later\n"
              "D Left\n"
              "S First 10 " + Hex(Bytes(10, 1)) + "\n"
              "S Later/Inside 5000 " + Hex(Bytes(5000, 2)) + "\n"
              "S Open 3 616263\n");
}

// A file written through and closed with a stream still open, or abandoned, leaves the old file
// as it was and no temporary file; a stream of it can no longer be closed into it.
TEST(utSSFile, AnUnfinishedFileWrittenThroughLeavesTheOldOne)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    ASSERT_TRUE(WriteOldJob(path));
    const std::string old = OleListing(tmp, path);
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "closed with a stream open");
        COleStreamFile stream;
        utSSFile file;
        ASSERT_TRUE(file.CreateWriteThrough(utWidePath(path)));
        ASSERT_TRUE(file.CreateStream(L"New", stream, CFile::modeWrite | CFile::modeCreate));
        const auto big = Bytes(300000, 6);  // past what a stream gathers before it writes
        stream.Write(big.data(), big.size());
        if (abandon) file.Abandon();
        else EXPECT_FALSE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_THROW(stream.Close(), CFileException);
        EXPECT_EQ(OleListing(tmp, path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 2);  // and the listing
    }
}

TEST(utSSFile, IsExclusiveWhileOpenAndReleasesOnClose)
{
    utTempFolder tmp;
    const std::wstring first = utWidePath(tmp.Path() / "first.tsk");
    const std::wstring second = utWidePath(tmp.Path() / "second.tsk");
    for (const std::wstring& p : {first, second}) {
        utSSFile f;
        ASSERT_TRUE(f.Create(p));
    }
    utSSFile a, b;
    ASSERT_TRUE(a.Open(first));
    EXPECT_FALSE(b.Open(first));
    EXPECT_FALSE(b.Create(first));
    ASSERT_TRUE(a.Open(second));  // opening another file closes the first
    EXPECT_EQ(a.GetPath(), second);
    EXPECT_TRUE(b.Open(first));
    // Readers that deny only writing share the file with each other, once b lets it go, and keep
    // writers out.
    utSSFile r1, r2, w;
    EXPECT_FALSE(r1.Open(first, STGM_READ | STGM_SHARE_DENY_WRITE));
    b.Close();
    ASSERT_TRUE(r1.Open(first, STGM_READ | STGM_SHARE_DENY_WRITE));
    EXPECT_TRUE(r2.Open(first, STGM_READ | STGM_SHARE_DENY_WRITE));
    EXPECT_FALSE(w.Open(first, STGM_READWRITE | STGM_SHARE_DENY_WRITE));
    EXPECT_FALSE(w.Open(first, STGM_READ | STGM_SHARE_EXCLUSIVE));
    // Creating over an existing file needs STGM_CREATE.
    a.Close();
    EXPECT_FALSE(a.Create(second, STGM_READWRITE | STGM_SHARE_EXCLUSIVE));
}

TEST(utSSFile, AStreamLeftOpenCannotSaveIntoAClosedFile)
{
    utTempFolder tmp;
    COleStreamFile stream;
    utSSFile file;
    ASSERT_TRUE(file.Create(utWidePath(tmp.Path() / "late.tsk")));
    ASSERT_TRUE(file.CreateStream(L"Late", stream, CFile::modeWrite));
    const uint8_t x = 1;
    stream.Write(&x, 1);
    ASSERT_TRUE(file.Close());
    EXPECT_THROW(stream.Close(), CFileException);
}

TEST(utSSFile, AFailedSaveReportsItAndLeavesNothingBehind)
{
    utTempFolder tmp;
    const auto folder = tmp.Path() / "gone";
    std::filesystem::create_directories(folder);
    utSSFile file;
    ASSERT_TRUE(file.Create(utWidePath(folder / "x.tsk")));
    std::filesystem::remove(folder);
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
}

TEST(utSSFile, RejectsFilesThatAreNotCompoundFiles)
{
    utTempFolder tmp;
    const auto path = tmp.Write("plain.tsk", std::string(600, 'x'));
    EXPECT_FALSE(utSSFile::IsStorageFile(utWidePath(path)));
    utSSFile file;
    EXPECT_FALSE(file.Open(utWidePath(path)));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(utWidePath(tmp.Path() / "missing.tsk")));
}

TEST(utSSFile, AnAbandonedFileLeavesTheOldOneAsItWasAndNothingElse)
{
    utTempFolder tmp;
    const std::wstring old = utWidePath(tmp.Path() / "old.tsk");
    {
        utSSFile f;
        ASSERT_TRUE(f.Create(old));
        ASSERT_TRUE(WriteStream(f, L"Kept", Bytes(700, 3)));
        ASSERT_TRUE(f.Close());
    }
    std::ifstream in(utFsPath(old), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::wstring fresh = utWidePath(tmp.Path() / "new.tsk");
    for (const std::wstring& p : {old, fresh}) {
        utSSFile f;
        ASSERT_TRUE(f.Create(p));
        ASSERT_TRUE(WriteStream(f, L"Dropped", Bytes(5000, 9)));
        f.Abandon();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_TRUE(f.Close());
    }
    std::ifstream again(utFsPath(old), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path())) ++entries;
    EXPECT_EQ(entries, 1);
    // The lock went with it.
    utSSFile r;
    ASSERT_TRUE(r.Open(old));
    EXPECT_EQ(ReadStream(r, L"Kept"), Bytes(700, 3));
}

// Closed with a step, a file written through still replaces the old one only when it is still
// wanted, leaves no temporary file, and keeps no hold on the old file or the new one.
TEST(utSSFile, AFileWrittenThroughAndClosedWithStepsReplacesTheOldOneWhenWanted)
{
    utTempFolder tmp;
    const auto path = tmp.Path() / "job.tsk";
    ASSERT_TRUE(WriteOldJob(path));
    const std::string old = OleListing(tmp, path);
    auto openFiles = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto filesBefore = openFiles();
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "cancelled");
        utSSFile file;
        ASSERT_TRUE(file.CreateWriteThrough(utWidePath(path)));
        ASSERT_TRUE(WriteStream(file, L"New", Bytes(300000, 6)));
        EXPECT_EQ(file.Close([&] { return wanted; }, [] {}), wanted);
        EXPECT_EQ(file.GetLastError(), wanted ? 0 : ECANCELED);
        EXPECT_EQ(OleListing(tmp, path), wanted ? "S New 300000 " + Hex(Bytes(300000, 6)) + "\n" : old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), {}), 2);  // and the listing
        EXPECT_EQ(openFiles(), filesBefore);
    }
}
