#include "inc/thread.h"

#include <cstdint>

#include "board/core.h"
#include "board/reg.h"
#include "board/regs/core.h"
#include "board/regs/systick.h"

extern "C" {

ThreadControlBlock Threads[kMaxThreads];
std::uint32_t ThreadCount;
std::uint32_t ThreadIndex;
std::uint32_t TCB_Size = sizeof(ThreadControlBlock);

}  // extern "C"

namespace {

constexpr std::uint32_t kSysTickReload = 4000;  // an interrupt every reload + 1 SysTick clocks
constexpr std::uint32_t kSysTickStart = 1000;   // any value: a write clears the count
constexpr std::uint32_t kSavedByHandler = 8;    // r4-r11, below the hardware frame

// The initial context, lowest word first: r4-r11, then the hardware frame r0-r3, r12, lr, pc,
// xPSR. Registers hold fixed markers, so that a debugger shows a thread that never ran. The
// entry address goes in without its Thumb bit: a stacked return address is a halfword address.
constexpr std::uint32_t kMarkerR4 = 14;  // r4 = 14 down to r11 = 7, r0 = 6 down to lr = 1
constexpr unsigned kFrameLr = 13;        // the last marker word; lr = 1 is no return address
constexpr unsigned kFramePc = 14;
constexpr unsigned kFrameXpsr = 15;
constexpr std::uint32_t kThumbBit = 1;

}  // namespace

extern "C" {

void createThread(ThreadFunction ThreadFn, std::uint32_t* ThreadStack, std::uint32_t StackSize) {
    // Test and fill in one masked stretch, so that two threads creating threads at once cannot
    // overfill the table; a refused call leaves the mask as it found it.
    const std::uint32_t primask = core::primask();
    core::maskInterrupts();
    if (ThreadCount >= kMaxThreads) {
        core::setPrimask(primask);
        return;
    }
    ThreadControlBlock& entry = Threads[ThreadCount];
    entry.ThreadFn = ThreadFn;
    for (std::uint32_t i = 0; i < StackSize; ++i) ThreadStack[i] = 0;

    std::uint32_t* const context = ThreadStack + StackSize - kThreadContextWords;
    context[kFrameXpsr] = XPSR_T;
    context[kFramePc] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ThreadFn)) & ~kThumbBit;
    for (unsigned word = 0; word <= kFrameLr; ++word) context[word] = kMarkerR4 - word;

    entry.ThreadStack = context;
    entry.Attributes = 1;
    ++ThreadCount;
    core::unmaskInterrupts();
}

void initSysTick() {
    reg::setBits(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN);
    reg::write(SYSTICK_BASE + STRELOAD, kSysTickReload);
    reg::write(SYSTICK_BASE + STCURRENT, kSysTickStart);
}

void startSwitcher() {
    initSysTick();
    core::setPsp(reinterpret_cast<std::uintptr_t>(Threads[0].ThreadStack + kSavedByHandler));
    core::unmaskInterrupts();
    // The first SysTick takes the processor away from here for good; its frame on the main
    // stack is never unstacked.
    for (;;) {}
}

}  // extern "C"
