// The thread switcher's set-up on the host: the table and the stack after createThread, the
// ten-thread limit, the interrupt mask around each call, and the SysTick start.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "board/regs/core.h"
#include "board/regs/systick.h"
#include "inc/thread.h"
#include "sim/host/host_board.h"

namespace {

using sim::RegisterAccess;

constexpr std::uint32_t kFill = 0xDEADBEEF;   // stack contents before createThread
constexpr std::uint32_t kGuard = 0xFEEDFACE;  // words just past the array given to createThread
constexpr std::uint32_t kGuardWords = 4;

void threadA() {}
void threadB() {}

// The entry address as the thread's initial frame holds it: a halfword address, in 32 bits.
std::uint32_t stackedEntry(ThreadFunction fn) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fn)) & ~1u;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(Threads, 0, sizeof Threads);
        ThreadCount = 0;
        ThreadIndex = 0;
    }

    // A stack array of `words` words filled with kFill, followed by guard words.
    static std::vector<std::uint32_t> stack(std::uint32_t words) {
        std::vector<std::uint32_t> s(words + kGuardWords, kFill);
        std::fill(s.begin() + words, s.end(), kGuard);
        return s;
    }

    // Creates threads until the table is full, on stacks of their own.
    void fillTable() {
        for (std::uint32_t n = ThreadCount; n < kMaxThreads; ++n) {
            stacks_[n] = stack(kThreadContextWords);
            createThread(threadA, stacks_[n].data(), kThreadContextWords);
        }
        ASSERT_EQ(ThreadCount, kMaxThreads);
    }

    sim::HostBoard host;

private:
    std::array<std::vector<std::uint32_t>, kMaxThreads> stacks_;
};

TEST_F(ThreadTest, CreateThreadBuildsTheInitialContextAtTheTopOfTheStack) {
    for (const std::uint32_t words : {16u, 17u, 64u}) {
        SCOPED_TRACE(testing::Message() << words << " words");
        SetUp();
        std::vector<std::uint32_t> s = stack(words);
        createThread(threadB, s.data(), words);

        const std::uint32_t top = words - 1;
        EXPECT_EQ(s[top], XPSR_T);
        EXPECT_EQ(s[top - 1], stackedEntry(threadB));
        for (std::uint32_t marker = 1; marker <= 14; ++marker)
            EXPECT_EQ(s[top - 1 - marker], marker) << "word " << top - 1 - marker;
        for (std::uint32_t n = 0; n < words - kThreadContextWords; ++n) EXPECT_EQ(s[n], 0u) << "word " << n;
        for (std::uint32_t n = words; n < s.size(); ++n) EXPECT_EQ(s[n], kGuard) << "past the end, word " << n;

        EXPECT_EQ(ThreadCount, 1u);
        EXPECT_EQ(Threads[0].ThreadStack, s.data() + words - kThreadContextWords);
        EXPECT_EQ(*Threads[0].ThreadStack, 14u);
        EXPECT_EQ(Threads[0].ThreadFn, threadB);
        EXPECT_EQ(Threads[0].Attributes, 1u);
        EXPECT_EQ(ThreadIndex, 0u);
    }
}

TEST_F(ThreadTest, EntriesFillInOrderOfCreation) {
    std::vector<std::uint32_t> a = stack(20);
    std::vector<std::uint32_t> b = stack(32);
    createThread(threadA, a.data(), 20);
    createThread(threadB, b.data(), 32);
    ASSERT_EQ(ThreadCount, 2u);
    EXPECT_EQ(Threads[0].ThreadFn, threadA);
    EXPECT_EQ(Threads[0].ThreadStack, a.data() + 4);
    EXPECT_EQ(Threads[1].ThreadFn, threadB);
    EXPECT_EQ(Threads[1].ThreadStack, b.data() + 16);
    EXPECT_EQ(Threads[2].Attributes, 0u) << "the next entry is still empty";
    EXPECT_EQ(TCB_Size, sizeof(ThreadControlBlock));
}

TEST_F(ThreadTest, EleventhThreadChangesNothing) {
    fillTable();
    unsigned char before[sizeof Threads];
    std::memcpy(before, Threads, sizeof Threads);
    std::vector<std::uint32_t> s = stack(32);
    const std::vector<std::uint32_t> untouched = s;

    createThread(threadB, s.data(), 32);
    EXPECT_EQ(ThreadCount, kMaxThreads);
    EXPECT_EQ(std::memcmp(before, Threads, sizeof Threads), 0) << "the table changed";
    EXPECT_EQ(s, untouched) << "the refused stack was written";
}

struct MaskCase {
    const char* name;
    bool tableFull;
    std::uint32_t primaskBefore;
    std::vector<std::uint32_t> writes;  // PRIMASK after each write during the call
};

// Every call tests the limit with interrupts masked; a call that creates a thread unmasks at the
// end whatever the mask was, a refused one puts the mask back as it found it.
TEST_F(ThreadTest, CreateThreadMasksForTheTestAndTheFill) {
    const MaskCase cases[] = {
        {"created, unmasked before", false, 0, {1, 0}},
        {"created, masked before", false, 1, {1, 0}},
        {"refused, unmasked before", true, 0, {1, 0}},
        {"refused, masked before", true, 1, {1, 1}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.tableFull) fillTable();
        host.setPrimask(c.primaskBefore);

        const std::uint32_t countBefore = ThreadCount;
        std::vector<std::uint32_t> writes;
        std::vector<std::uint32_t> countAtWrite;
        const sim::Subscription watch = host.primaskWrites.subscribe([&](std::uint32_t primask) {
            writes.push_back(primask);
            countAtWrite.push_back(ThreadCount);
        });
        std::vector<std::uint32_t> s = stack(16);
        createThread(threadB, s.data(), 16);

        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(host.primask(), c.writes.back());
        const std::uint32_t countAfter = c.tableFull ? countBefore : countBefore + 1;
        EXPECT_EQ(ThreadCount, countAfter);
        // The entry is filled and counted between the mask and the final write.
        EXPECT_EQ(countAtWrite, (std::vector<std::uint32_t>{countBefore, countAfter}));
    }
}

// The counter is switched on before its reload value is written; the clock source stays.
TEST_F(ThreadTest, InitSysTickEnablesTheInterruptThenSetsTheReload) {
    std::vector<RegisterAccess> accesses;
    const sim::Subscription watch =
        host.registerAccessed.subscribe([&](const RegisterAccess& a) { accesses.push_back(a); });
    for (const std::uint32_t before : {0u, STCTRL_CLK_SRC}) {
        SCOPED_TRACE(testing::Message() << "STCTRL 0x" << std::hex << before);
        host.board.bus.write(SYSTICK_BASE + STCTRL, before);
        accesses.clear();
        initSysTick();
        const std::vector<RegisterAccess> expected{
            {false, SYSTICK_BASE + STCTRL, before},
            {true, SYSTICK_BASE + STCTRL, before | STCTRL_ENABLE | STCTRL_INTEN},
            {true, SYSTICK_BASE + STRELOAD, 4000},
            {true, SYSTICK_BASE + STCURRENT, 1000},
        };
        EXPECT_EQ(accesses, expected);
        host.board.bus.write(SYSTICK_BASE + STCTRL, 0);
    }
}

}  // namespace
