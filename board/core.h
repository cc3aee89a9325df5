#pragma once
// Core-register access layer: the interrupt mask (PRIMASK), the process stack pointer and the
// sleep until an interrupt, which the firmware reaches through special instructions rather than
// addresses. On the chip each call
// is one instruction, and each is a compiler barrier so that no memory access moves across a
// change of the mask. On the host the board model keeps the registers. Like the register
// accessors (board/reg.h), they are artificial: a debugger stays on the caller's lines.
#include <cstdint>

#include "board/reg.h"

namespace core {

#if defined(__arm__)
REG_ACCESSOR std::uint32_t primask() {
    std::uint32_t value;
    asm volatile("mrs %0, primask" : "=r"(value)::"memory");
    return value;
}
REG_ACCESSOR void setPrimask(std::uint32_t value) { asm volatile("msr primask, %0" ::"r"(value) : "memory"); }
REG_ACCESSOR void maskInterrupts() { asm volatile("cpsid i" ::: "memory"); }
REG_ACCESSOR void unmaskInterrupts() { asm volatile("cpsie i" ::: "memory"); }
REG_ACCESSOR void setPsp(std::uintptr_t value) { asm volatile("msr psp, %0" ::"r"(value) : "memory"); }
// Sleeps until an exception is pending (WFI): the core wakes with the same latency every time.
REG_ACCESSOR void waitForInterrupt() { asm volatile("wfi" ::: "memory"); }
#else
std::uint32_t primask();
void setPrimask(std::uint32_t value);
void maskInterrupts();
void unmaskInterrupts();
void setPsp(std::uintptr_t value);
void waitForInterrupt();
#endif

}  // namespace core
