/*
 * Enables, disables and prioritises exceptions by their vector number, and switches PRIMASK. The
 * enable and disable calls try the configurable faults first, then SysTick, then the IRQs, since
 * each kind keeps its enable in a different register; a number matching none falls through without
 * effect. The priority calls share priorityByte, which maps both system handlers and IRQs to one
 * byte address.
 */
#include "platform/interrupt.h"

#include "board/core.h"
#include "board/reg.h"
#include "board/regs/core.h"
#include "board/regs/systick.h"

namespace {

constexpr std::uint32_t kIrqsPerWord = 32;
constexpr std::uint32_t kBytesPerWord = 4;
constexpr std::uint32_t kBitsPerByte = 8;
constexpr std::uint32_t kByteMask = 0xFF;

// The enable bit of a configurable fault in SHCSR; 0 for any other exception.
std::uint32_t faultEnable(std::uint32_t interrupt) {
    switch (interrupt) {
    case FAULT_MPU: return SHCSR_MEMFAULTENA;
    case FAULT_BUS: return SHCSR_BUSFAULTENA;
    case FAULT_USAGE: return SHCSR_USGFAULTENA;
    default: return 0;
    }
}

bool isIrq(std::uint32_t interrupt) { return interrupt >= EXC_IRQ0 && interrupt < EXC_IRQ0 + NVIC_IRQ_LINES; }

// Of an IRQ: the word of its set- or clear-enable bank, and its bit there.
std::uint32_t irqWord(std::uint32_t bank, std::uint32_t interrupt) {
    return bank + kBytesPerWord * ((interrupt - EXC_IRQ0) / kIrqsPerWord);
}
std::uint32_t irqBit(std::uint32_t interrupt) { return 1u << ((interrupt - EXC_IRQ0) % kIrqsPerWord); }

// The address of an exception's priority byte; 0 when its priority is fixed or it has none.
std::uint32_t priorityByte(std::uint32_t interrupt) {
    if (isIrq(interrupt)) return NVIC_PRI0 + (interrupt - EXC_IRQ0);
    switch (interrupt) {
    case EXC_MEMMANAGE:
    case EXC_BUSFAULT:
    case EXC_USAGEFAULT:
    case EXC_SVCALL:
    case EXC_DEBUGMON:
    case EXC_PENDSV:
    case EXC_SYSTICK: return SHPR1 + (interrupt - EXC_MEMMANAGE);
    default: return 0;
    }
}

}  // namespace

void IntEnable(std::uint32_t interrupt) {
    if (const std::uint32_t enable = faultEnable(interrupt)) {
        reg::setBits(SHCSR, enable);
    } else if (interrupt == FAULT_SYSTICK) {
        reg::setBits(SYSTICK_BASE + STCTRL, STCTRL_INTEN);
    } else if (isIrq(interrupt)) {
        // Writing 1 sets that one enable; the zeros leave the others.
        reg::write(irqWord(NVIC_EN0, interrupt), irqBit(interrupt));
    }
}

void IntDisable(std::uint32_t interrupt) {
    if (const std::uint32_t enable = faultEnable(interrupt)) {
        reg::clearBits(SHCSR, enable);
    } else if (interrupt == FAULT_SYSTICK) {
        reg::clearBits(SYSTICK_BASE + STCTRL, STCTRL_INTEN);
    } else if (isIrq(interrupt)) {
        // Zeros written to the set-enable bank change nothing, so disabling goes through the
        // separate clear-enable bank, where a 1 turns the line off.
        reg::write(irqWord(NVIC_DIS0, interrupt), irqBit(interrupt));
    }
}

void IntPrioritySet(std::uint32_t interrupt, std::uint8_t priority) {
    const std::uint32_t byte = priorityByte(interrupt);
    if (byte == 0) return;
    // The byte is changed through its aligned word, keeping its three neighbours. For IRQ 5 that
    // is the word at NVIC_PRI0 + 4, with shift 8.
    const std::uint32_t word = byte & ~(kBytesPerWord - 1);
    const std::uint32_t shift = kBitsPerByte * (byte % kBytesPerWord);
    reg::write(word, (reg::read(word) & ~(kByteMask << shift)) | std::uint32_t{priority} << shift);
}

std::int32_t IntPriorityGet(std::uint32_t interrupt) {
    const std::uint32_t byte = priorityByte(interrupt);
    // This 0 equals the highest priority level, so callers cannot tell the two apart.
    if (byte == 0) return 0;
    const std::uint32_t shift = kBitsPerByte * (byte % kBytesPerWord);
    return static_cast<std::int32_t>((reg::read(byte & ~(kBytesPerWord - 1)) >> shift) & kByteMask);
}

bool IntMasterEnable() {
    const bool wasOff = core::primask() & PRIMASK_PM;
    core::unmaskInterrupts();
    return wasOff;
}

// PRIMASK is read before it is changed. A caller that may be nested should call IntMasterEnable
// afterwards only if this returned false, or it would unmask interrupts its own caller had masked.
bool IntMasterDisable() {
    const bool wasOff = core::primask() & PRIMASK_PM;
    core::maskInterrupts();
    return wasOff;
}
