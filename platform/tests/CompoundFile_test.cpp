/*
 * Writes compound files to temporary paths and reads them back, checking contents, refusals and
 * the step hook. WriteSample builds the one layout the reading tests share, from patterned bytes
 * that Bytes makes, so what comes back can be compared byte for byte. The reader keeps a current
 * storage: indices count within it, EnterStorage goes down, LeaveStorage goes up, and GetError
 * holds the reason after a call returned false.
 */
#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace CompoundFile_test {

namespace {
// A file of the test's own, removed afterwards.
class TempPath {
public:
    TempPath()
    {
        char name[] = "/tmp/compound-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        m_path = name;
    }
    ~TempPath() { std::remove(m_path.c_str()); }
    const std::string& Get() const { return m_path; }

private:
    std::string m_path;
};

std::vector<uint8_t> Bytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // The values run 1, 14, 27 and wrap at 256, so index 20 gives 261 - 256 = 5.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return bytes;
}

// Root: "Big" (a stream past one read piece), "Inner" (a storage holding the stream "Small").
bool WriteSample(const std::string& path, const std::vector<uint8_t>& big, const std::vector<uint8_t>& small)
{
    FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return false;
    CompoundFileWriter writer;
    // ok stops the chain at the first failed step, so no later writer call follows a failure. A
    // stream of 150000 bytes goes over as three pieces of 40000 and one of 30000.
    bool ok = writer.Start(file, path) && writer.BeginStream("Big");
    // Handed over in uneven pieces, as a stream's buffer hands them on.
    for (size_t at = 0; ok && at < big.size(); at += 40000)
        ok = writer.Write(big.data() + at, std::min<size_t>(40000, big.size() - at));
    // Each Begin is matched by its End before the next element starts at that level, and Finish
    // comes last, while the file is still open.
    ok = ok && writer.EndStream() && writer.BeginStorage("Inner", true) && writer.BeginStream("Small") &&
         writer.Write(small.data(), small.size()) && writer.EndStream() && writer.EndStorage() && writer.Finish();
    // fclose stands first so that the file is closed even when a step failed; a failed close makes
    // the sample fail too.
    return std::fclose(file) == 0 && ok;
}
}  // namespace

// What a reader is asked for that the file does not hold is refused with its reason, and the
// reader stays where it was.
TEST(CompoundFile, WhatTheFileDoesNotHoldIsRefusedWithItsReason)
{
    TempPath path;
    const std::vector<uint8_t> big = Bytes(150000), small = Bytes(300);
    ASSERT_TRUE(WriteSample(path.Get(), big, small));

    CompoundFileReader reader;
    ASSERT_TRUE(reader.Open(path.Get())) << reader.GetError();
    // Two, as the count covers the root's direct children; Small lies inside Inner.
    ASSERT_EQ(reader.GetCount(), 2);
    std::string name;
    bool storage = true;
    ASSERT_TRUE(reader.GetName(0, name));
    ASSERT_TRUE(reader.IsStorage(0, storage));
    EXPECT_EQ(name, "Big");
    EXPECT_FALSE(storage);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(reader.ReadStream(0, bytes));
    EXPECT_EQ(bytes, big);

    struct Case {
        const char* what;
        bool (*ask)(CompoundFileReader&);
        const char* reason;
    } cases[] = {
        {"a stream entered", [](CompoundFileReader& r) { return r.EnterStorage(0); }, "\"Big\" is a stream, not a storage"},
        {"a storage read", [](CompoundFileReader& r) { std::vector<uint8_t> b; return r.ReadStream(1, b); },
         "\"Inner\" is a storage, not a stream"},
        {"past the last", [](CompoundFileReader& r) { std::vector<uint8_t> b; return r.ReadStream(2, b); },
         "no element 2 in this storage"},
        {"before the first", [](CompoundFileReader& r) { std::string n; return r.GetName(-1, n); },
         "no element -1 in this storage"},
        {"above the root", [](CompoundFileReader& r) { return r.LeaveStorage(); }, "the root storage has no parent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.ask(reader));
        EXPECT_NE(reader.GetError().find(c.reason), std::string::npos) << reader.GetError();
        EXPECT_EQ(reader.GetDepth(), 0);
    }

    // Read again after the failures: the same bytes.
    ASSERT_TRUE(reader.ReadStream(0, bytes));
    EXPECT_EQ(bytes, big);
    // Index 1 is Inner; once inside, index 0 means Small, no longer Big.
    ASSERT_TRUE(reader.EnterStorage(1));
    ASSERT_EQ(reader.GetCount(), 1);
    ASSERT_TRUE(reader.ReadStream(0, bytes));
    EXPECT_EQ(bytes, small);
    ASSERT_TRUE(reader.LeaveStorage());
    EXPECT_EQ(reader.GetDepth(), 0);
}

TEST(CompoundFile, AFileThatIsNoCompoundFileIsRefusedWithItsReason)
{
    TempPath path;
    {
        FILE* file = std::fopen(path.Get().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // 600 bytes are more than the 512 of a compound file's header, so the content and not the
        // length is what must be refused.
        const std::string text(600, 'x');
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    CompoundFileReader reader;
    EXPECT_FALSE(reader.Open(path.Get()));
    EXPECT_NE(reader.GetError().find("is no compound file"), std::string::npos) << reader.GetError();
    EXPECT_FALSE(reader.Open(path.Get() + ".missing"));
    EXPECT_NE(reader.GetError().find("cannot read"), std::string::npos) << reader.GetError();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetCount(), 0);
    // -1 marks a reader with no file open; 0 is the root of an open one.
    EXPECT_EQ(reader.GetDepth(), -1);
}

namespace {
int g_readSteps = 0;
}  // namespace

// A big stream is read in 64 KB pieces with a step after each, so a window can stay alive while a
// big job file is read.
TEST(CompoundFile, ReadingABigStreamStepsAfterEveryPiece)
{
    TempPath path;
    // Ten full pieces of 65536 and a rest of 100 make the 11 steps expected below.
    const std::vector<uint8_t> big = Bytes(10 * 65536 + 100), small = Bytes(10);
    ASSERT_TRUE(WriteSample(path.Get(), big, small));
    CompoundFileReader::SetReadStepHook([] { ++g_readSteps; });
    g_readSteps = 0;
    CompoundFileReader reader;
    ASSERT_TRUE(reader.Open(path.Get()));
    std::string name;
    int at = -1;
    for (int i = 0; i < reader.GetCount(); ++i)
        if (reader.GetName(i, name) && name == "Big")
            at = i;
    ASSERT_GE(at, 0);
    std::vector<uint8_t> read;
    ASSERT_TRUE(reader.ReadStream(at, read));
    EXPECT_EQ(read, big);
    EXPECT_EQ(g_readSteps, 11);
    // The hook belongs to the class and not to this reader, so it would outlast the test if left
    // set.
    CompoundFileReader::SetReadStepHook(nullptr);
}

}  // namespace CompoundFile_test
