#pragma once
// What the speed probes share: they run on this board's simulator and on QEMU's mps2-an386 alike,
// so they touch nothing but the core (SRAM, flash, SysTick) and end the run through
// semihosting's SYS_EXIT; the result goes to a global the simulator's state can show.
#include <cstdint>

namespace probe {

constexpr std::uint32_t SYS_EXIT = 0x18;
constexpr std::uint32_t ADP_Stopped_ApplicationExit = 0x20026;

// Ends the run: the simulator and QEMU both exit with status 0.
[[noreturn]] inline void exit() {
    register std::uint32_t r0 asm("r0") = SYS_EXIT;
    register std::uint32_t r1 asm("r1") = ADP_Stopped_ApplicationExit;
    asm volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    for (;;) {}
}

// A pseudo-random sequence (xorshift32), the same on every run.
struct Random {
    std::uint32_t state = 2463534242u;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

}  // namespace probe

extern "C" volatile std::uint32_t probeResult;  // keeps the work from being optimised away
