// Pages made ready beside a reader: never more than a few megabytes ahead of the place it gives,
// going on from its place when it gets ahead, and stopping when the holder goes.
#include "platform/PagesAhead.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;

// Fresh untouched memory on a huge page boundary, given back when it goes.
class FreshBlock {
public:
    explicit FreshBlock(std::size_t bytes) : m_bytes(bytes)
    {
        m_raw = mmap(nullptr, bytes + 2 * kMB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_raw == MAP_FAILED)
            m_raw = nullptr;
        else
            m_start = (reinterpret_cast<std::uintptr_t>(m_raw) + 2 * kMB - 1) & ~(2 * kMB - 1);
    }
    ~FreshBlock()
    {
        if (m_raw)
            munmap(m_raw, m_bytes + 2 * kMB);
    }
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;
    char* At(std::size_t offset) const { return reinterpret_cast<char*>(m_start + offset); }
    bool IsMapped() const { return m_raw != nullptr; }

    // The bytes of [from, to) the system holds in memory.
    std::size_t Resident(std::size_t from, std::size_t to) const
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in((to - from + page - 1) / page);
        if (mincore(At(from), to - from, in.data()) != 0)
            return 0;
        const auto pages = std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; });
        return static_cast<std::size_t>(pages) * page;
    }
    // Waits up to ten seconds for [from, to) to be wholly in memory.
    bool BecomesResident(std::size_t from, std::size_t to) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Resident(from, to) < to - from) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The most of [from, to) seen in memory over a few tens of milliseconds.
    std::size_t MostResident(std::size_t from, std::size_t to) const
    {
        std::size_t most = 0;
        for (int i = 0; i < 30; ++i) {
            most = std::max(most, Resident(from, to));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return most;
    }

private:
    void* m_raw = nullptr;
    std::uintptr_t m_start = 0;
    std::size_t m_bytes;
};

bool Offered()
{
#if ZENTU_ADDRESS_SANITIZER || ZENTU_THREAD_SANITIZER
    return false;
#else
    return PagesAhead::IsOffered();
#endif
}

}  // namespace

TEST(PagesAhead, PagesAreMadeReadyAFewMegabytesAheadOfTheReaderAndNoFurther)
{
    if (!Offered())
        GTEST_SKIP() << "the system makes no pages ready ahead";
    constexpr std::size_t kBlock = 160 * kMB;
    // A huge page of slack where the system backs the block with huge pages.
    constexpr std::size_t kSlack = 2 * kMB;
    FreshBlock block(kBlock);
    ASSERT_TRUE(block.IsMapped());
    PagesAhead ahead(block.At(0), kBlock);
    ASSERT_TRUE(ahead.IsRunning());
    // Nothing read yet: the first huge page, no more.
    EXPECT_TRUE(block.BecomesResident(0, PagesAhead::kFirstAhead));
    EXPECT_LE(block.MostResident(0, kBlock), PagesAhead::kFirstAhead + kSlack);

    // The reader writes its way on: the pages after its place follow, further ahead the more it
    // has read, and the rest stays fresh.
    for (std::size_t place = 1 * kMB; place <= 24 * kMB; place += kMB) {
        *block.At(place - 1) = 1;
        ahead.Note(block.At(place));
        if (place == 4 * kMB) {
            EXPECT_TRUE(block.BecomesResident(4 * kMB, 4 * kMB + PagesAhead::kFirstAhead));
            EXPECT_LE(block.MostResident(4 * kMB, kBlock), PagesAhead::kFirstAhead + kSlack);
        }
    }
    static_assert(PagesAhead::AheadAfter(24 * kMB) == 6 * kMB);
    EXPECT_TRUE(block.BecomesResident(24 * kMB, 30 * kMB));
    EXPECT_LE(block.MostResident(24 * kMB, kBlock), 6 * kMB + kSlack);

    // A reader that jumps far on (a heap reader whose objects land further up) takes the pages
    // ahead with it; those it jumped over are left to it.
    ahead.Note(block.At(100 * kMB));
    EXPECT_TRUE(block.BecomesResident(100 * kMB, 100 * kMB + PagesAhead::kAhead));
    EXPECT_LE(block.MostResident(100 * kMB, kBlock), PagesAhead::kAhead + kSlack);
    EXPECT_LE(block.Resident(32 * kMB, 98 * kMB), kSlack) << "pages behind the reader were made ready";

    // A place outside the block, or behind the reader, changes nothing.
    ahead.Note(block.At(0));
    ahead.Note(block.At(kBlock + 40 * kMB));
    EXPECT_LE(block.MostResident(100 * kMB, kBlock), PagesAhead::kAhead + kSlack);
}

TEST(PagesAhead, TheThreadStopsWithItsHolderAndASmallBlockGetsNone)
{
    if (!Offered())
        GTEST_SKIP() << "the system makes no pages ready ahead";
    FreshBlock block(64 * kMB);
    ASSERT_TRUE(block.IsMapped());
    {
        PagesAhead small(block.At(0), PagesAhead::kMinimum - 1);
        EXPECT_FALSE(small.IsRunning());
        PagesAhead none(nullptr, 64 * kMB);
        EXPECT_FALSE(none.IsRunning());
    }
    EXPECT_EQ(block.MostResident(0, 64 * kMB), 0u);

    // Gone while the reader is partway (a cancelled or failed read): nothing more is made ready,
    // and nothing waits for the reader to finish.
    {
        PagesAhead ahead(block.At(0), 64 * kMB);
        ahead.Note(block.At(20 * kMB));
        ASSERT_TRUE(block.BecomesResident(20 * kMB, 20 * kMB + PagesAhead::AheadAfter(20 * kMB)));
    }
    const std::size_t after = block.Resident(0, 64 * kMB);
    EXPECT_EQ(block.MostResident(0, 64 * kMB), after);
    // The first huge page, made ready at the start, and those after the reader's place.
    EXPECT_LE(after, PagesAhead::kFirstAhead + PagesAhead::kAhead + 2 * kMB);
}
