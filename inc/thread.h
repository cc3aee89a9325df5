#pragma once
// Round-robin thread switcher: up to ten threads, each on a stack of its own, switched on every
// SysTick interrupt in strict rotation by table index. Register the threads with createThread,
// then hand the processor over with startSwitcher; SysTick_Handler must sit in the SysTick vector.
//
// A thread that is not running keeps 16 words on its own stack, from its saved stack pointer up:
// r4-r11 (saved by SysTick_Handler), then the hardware's basic exception frame r0-r3, r12, lr, pc,
// xPSR. Threads must not use the floating-point unit: the switcher saves integer state only and
// always returns with a basic frame. A thread function must never return.
#include <cstdint>

extern "C" {

using ThreadFunction = void (*)();

struct ThreadControlBlock {
    std::uint32_t* ThreadStack;  // saved stack pointer while the thread is not running
    ThreadFunction ThreadFn;     // entry function
    std::uint32_t Attributes;    // 1 once the entry is filled
};

inline constexpr std::uint32_t kMaxThreads = 10;
inline constexpr std::uint32_t kThreadContextWords = 16;

extern ThreadControlBlock Threads[kMaxThreads];  // entries 0 to ThreadCount - 1, in order of creation
extern std::uint32_t ThreadCount;                // threads created, 0 to kMaxThreads
extern std::uint32_t ThreadIndex;                // the running thread
extern std::uint32_t TCB_Size;                   // bytes of one entry: the handler's stride through Threads

// Fills the next entry, with the thread's initial context in the last kThreadContextWords words of
// ThreadStack (StackSize words, at least 16 plus what the thread needs) and zeros below it.
// With kMaxThreads threads in the table it changes nothing and leaves PRIMASK as it was; after a
// thread was created, interrupts are unmasked, whatever PRIMASK was at the call.
void createThread(ThreadFunction ThreadFn, std::uint32_t* ThreadStack, std::uint32_t StackSize);

// Starts SysTick with its interrupt every 4001 SysTick clocks; the clock source stays as it was.
void initSysTick();

// Starts SysTick, points PSP at thread 0's hardware frame, unmasks interrupts and waits for the
// first SysTick, which starts thread 1 (thread 0 when it is the only one). Needs one thread.
[[noreturn]] void startSwitcher();

// Saves the running thread's r4-r11 below its PSP, loads the next thread's and returns to it on
// the process stack. Entered only through the SysTick exception.
void SysTick_Handler();

}  // extern "C"
